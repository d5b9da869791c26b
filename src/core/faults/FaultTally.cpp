/*
 * Counts rule matches in a capture and turns them into events. setRules makes one Hits per rule
 * and picks how many lines each keeps. record raises a rule's count and stores its first lines.
 * setBootStarts sets the boot division. events() works out again, from the kept lines, which
 * matches fall in a boot where an explaining rule matched, drops them, and sorts what is left with
 * listedBefore.
 */
#include "faults/FaultTally.h"

#include <algorithm>

namespace qv {

void FaultTally::setRules(const FaultDatabase& database)
{
    m_database = database;
    m_hits.assign(static_cast<size_t>(database.size()), Hits());
    for (int rule = 0; rule < database.size(); ++rule) {
        // Rules that explain or are explained keep many lines, because events() needs them to find
        // boots; others keep only what an event shows.
        const bool related =
            !database.rule(rule).explains.isEmpty() || !database.explainersOf(rule).empty();
        m_hits[static_cast<size_t>(rule)].keep =
            related ? kKeptLines : FaultLineFeed::kMaxLinesPerEvent;
    }
}

void FaultTally::clearMatches()
{
    for (Hits& hits : m_hits) {
        hits.count = 0;
        hits.lines.clear();
    }
}

void FaultTally::record(int rule, qint64 line)
{
    Hits& hits = m_hits[static_cast<size_t>(rule)];
    ++hits.count;
    // The count always grows, but a line past `keep` is counted without being stored.
    if (static_cast<qsizetype>(hits.lines.size()) < hits.keep) hits.lines.push_back(line);
}

void FaultTally::setBootStarts(std::vector<qint64> starts)
{
    // Sorted and deduplicated so that bootOf can binary search.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    m_bootStarts = std::move(starts);
}

qsizetype FaultTally::bootOf(qint64 line) const
{
    return std::upper_bound(m_bootStarts.begin(), m_bootStarts.end(), line) - m_bootStarts.begin();
}

bool FaultTally::listedBefore(const FaultDatabase& database, const FaultEvent& a,
                              const FaultEvent& b)
{
    const FaultRule& ra = database.rule(a.rule);
    const FaultRule& rb = database.rule(b.rule);
    // Severity comes first (lower value first), then specificity, then the first line, then the
    // rule index, so no two events compare equal.
    if (ra.severity != rb.severity) return ra.severity < rb.severity;
    if (ra.specificity != rb.specificity) return ra.specificity < rb.specificity;
    if (a.firstLine() != b.firstLine()) return a.firstLine() < b.firstLine();
    return a.rule < b.rule;
}

std::vector<FaultEvent> FaultTally::events() const
{
    std::vector<FaultEvent> events;
    std::vector<qsizetype> explainedBoots;
    for (int rule = 0; rule < static_cast<int>(m_hits.size()); ++rule) {
        const Hits& hits = m_hits[static_cast<size_t>(rule)];
        if (hits.count == 0) continue;
        explainedBoots.clear();
        // These are the boots in which any explainer of this rule has a kept line. An explainer's
        // lines past its `keep` are not considered.
        for (const int explainer : m_database.explainersOf(rule))
            for (const qint64 line : m_hits[static_cast<size_t>(explainer)].lines)
                explainedBoots.push_back(bootOf(line));
        std::sort(explainedBoots.begin(), explainedBoots.end());
        FaultEvent event;
        event.rule = rule;
        event.count = hits.count;
        for (const qint64 line : hits.lines) {
            // Each kept line in an explained boot takes one from the count. Lines that were never
            // stored stay counted, as unexplained.
            if (!explainedBoots.empty() &&
                std::binary_search(explainedBoots.begin(), explainedBoots.end(), bootOf(line))) {
                --event.count;
            } else if (event.lines.size() < FaultLineFeed::kMaxLinesPerEvent) {
                event.lines.append(line);
            }
        }
        // A rule whose every counted match was explained gives no event.
        if (event.count > 0) events.push_back(std::move(event));
    }
    std::sort(events.begin(), events.end(), [this](const FaultEvent& a, const FaultEvent& b) {
        return listedBefore(m_database, a, b);
    });
    return events;
}

}  // namespace qv
