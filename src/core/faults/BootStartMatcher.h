#pragma once

#include <QString>
#include <QStringView>
#include <vector>

#include "faults/FaultDatabase.h"
#include "faults/FaultMatcher.h"

namespace qv {

// Tells whether a line is the first line of a boot, by the fault database's boot
// start rules for one model: the banner a boot loader prints as it starts. Used
// from one thread at a time, as FaultMatcher is.
class BootStartMatcher {
public:
    // Takes no line.
    BootStartMatcher() = default;
    BootStartMatcher(const FaultDatabase& database, const QString& model);

    // `line` is the line's text without its line end.
    bool startsBoot(QStringView line) const;
    // Ids of the boot start rules that take `line`, in the database's order.
    QStringList rulesTaking(QStringView line) const;
    int ruleCount() const { return m_matcher.ruleCount(); }

private:
    std::vector<FaultRule> m_rules;
    FaultMatcher m_matcher;
    mutable std::vector<int> m_hits;
};

}  // namespace qv
