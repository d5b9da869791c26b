#pragma once

#include <QtGlobal>
#include <vector>

#include "faults/FaultDatabase.h"
#include "faults/FaultLineFeed.h"

namespace qv {

// What the matches in a capture add up to: one event per rule, listed by severity,
// then concrete before generic, then by the first line. A rule's lines in a boot
// where a rule that explains it matched add nothing to its event, so one cause
// shows once and not again as each of its symptoms.
//
// Boots are given as the numbers of their first lines; until then the whole
// capture is one boot. They may come late, after their lines were recorded: the
// lines of rules in an "explains" relation are kept (up to kKeptLines each) so that
// the events can be worked out again for any division.
class FaultTally {
public:
    // Lines kept per rule that explains or is explained. A rule matching more lines
    // counts its later ones as unexplained.
    static constexpr qsizetype kKeptLines = qsizetype(1) << 20;

    // The rules to count; forgets every match.
    void setRules(const FaultDatabase& database);
    // Forgets every match; the rules and boots stay.
    void clearMatches();
    // Rule `rule` matched line `line`; lines come in ascending order.
    void record(int rule, qint64 line);
    // The first lines of the boots, in any order; line 0 always starts one.
    void setBootStarts(std::vector<qint64> starts);
    const std::vector<qint64>& bootStarts() const { return m_bootStarts; }

    // The events as described above; each keeps its first kMaxLinesPerEvent lines.
    std::vector<FaultEvent> events() const;
    int ruleCount() const { return static_cast<int>(m_hits.size()); }

    // Whether event `a` is listed before event `b`.
    static bool listedBefore(const FaultDatabase& database, const FaultEvent& a,
                             const FaultEvent& b);

private:
    struct Hits {
        qint64 count = 0;
        std::vector<qint64> lines;  // the first ones
        qsizetype keep = 0;         // how many lines are kept
    };
    // Index of the boot that holds `line`.
    qsizetype bootOf(qint64 line) const;

    FaultDatabase m_database;
    std::vector<Hits> m_hits;  // per rule
    std::vector<qint64> m_bootStarts;
};

}  // namespace qv
