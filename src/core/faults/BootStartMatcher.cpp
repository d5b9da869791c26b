/*
 * Wraps a FaultMatcher over the database's boot start rules for one model. Both queries run the
 * matcher into one hit list kept between calls, which is why the object is used from one thread at
 * a time. m_rules is declared before m_matcher, so it is filled before the matcher is built from
 * it.
 */
#include "faults/BootStartMatcher.h"

namespace qv {

BootStartMatcher::BootStartMatcher(const FaultDatabase& database, const QString& model)
    : m_rules(database.bootStartRules()), m_matcher(m_rules, model)
{
}

bool BootStartMatcher::startsBoot(QStringView line) const
{
    m_matcher.matchLine(line, m_hits);
    return !m_hits.empty();
}

QStringList BootStartMatcher::rulesTaking(QStringView line) const
{
    m_matcher.matchLine(line, m_hits);
    QStringList ids;
    // The hits are indices into m_rules.
    for (const int index : m_hits) ids.append(m_rules[static_cast<size_t>(index)].id);
    return ids;
}

}  // namespace qv
