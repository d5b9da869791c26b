#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "faults/FaultDatabase.h"

namespace qv {

// Finds every literal of a fixed set in a text in one pass (Aho-Corasick), whatever
// the number of literals. ASCII letters are compared without regard to case (with the
// Kelvin sign and the long s, which a caseless regex takes for k and s); every other
// code unit must be equal. Callers that need case to count check the hit themselves.
class LiteralSearch {
public:
    LiteralSearch() = default;
    explicit LiteralSearch(const std::vector<QString>& literals);

    // Where a literal ends: the search's state there and the index of that code unit.
    struct End {
        std::int32_t state;
        qsizetype at;
    };

    // Appends to `ends` (cleared first) every place in `text` where literals end.
    void findEnds(QStringView text, std::vector<End>& ends) const;

    // Calls found(literalIndex, lastPosition) for every literal ending at `end`.
    template <typename Found>
    void forEachLiteral(const End& end, Found&& found) const
    {
        for (std::int32_t i = m_outputBegin[static_cast<size_t>(end.state)];
             i < m_outputBegin[static_cast<size_t>(end.state) + 1]; ++i)
            found(m_outputs[static_cast<size_t>(i)], end.at);
    }

    // Calls found(literalIndex, lastPosition) for every occurrence of every literal in
    // `text`, lastPosition being the index of its last code unit (a literal that occurs
    // twice is reported twice).
    template <typename Found>
    void search(QStringView text, Found&& found) const
    {
        std::vector<End> ends;
        findEnds(text, ends);
        for (const End& end : ends) forEachLiteral(end, found);
    }

    int literalCount() const { return m_literalCount; }

private:
    std::int32_t classOfWide(char16_t unit) const;
    std::int32_t classOf(char16_t unit) const
    {
        return unit < 128 ? m_asciiClass[unit] : classOfWide(unit);
    }

    int m_literalCount = 0;
    std::int32_t m_states = 0;
    std::int32_t m_classCount = 1;  // class 0: a code unit no literal holds
    std::int32_t m_asciiClass[128] = {};
    std::vector<std::pair<char16_t, std::int32_t>> m_wideClasses;  // sorted by unit
    static constexpr std::int32_t kOffsetMask = 0x7fffffff;
    std::vector<std::int32_t> m_jump;         // full transition table, states x classes
    std::vector<std::int32_t> m_outputBegin;  // per state, into m_outputs; one more entry
    std::vector<std::int32_t> m_outputs;      // literal indexes ending at each state
};

// Checks lines against the rules of a fault database that apply to one model.
// Literals, and for each regex the literals one of which every match must contain,
// are found in a single pass over the line; a regex runs only when one of its
// literals was found there, or on every line when none can be told from its source.
// Each regex runs under PCRE2's limits, so that no rule can freeze the checks: a
// regex that reaches one is switched off for good and no longer checked.
// One matcher is used from one thread at a time.
class FaultMatcher {
public:
    // The most backtracking steps one regex may take on one line. The rules of the
    // built-in database need a few thousand on a 4000-character line; a regex that
    // backtracks without end gives up at this count within a few milliseconds.
    static constexpr int kMatchLimit = 500000;
    // The most memory (KiB) the interpreter may take for one match, should a regex
    // run without the JIT compiler.
    static constexpr int kHeapLimitKiB = 32768;

    // Matches nothing.
    FaultMatcher();
    // The rules of `database` for `model` (every rule when `model` is empty). The
    // matcher keeps its own copy of what it needs; `database` may go away.
    FaultMatcher(const FaultDatabase& database, const QString& model);
    // The same over a list of rules (the database's boot starts, say); indexes are
    // into that list.
    FaultMatcher(const std::vector<FaultRule>& rules, const QString& model);

    // Indexes (into the database's rules) of the rules that match `line`, ascending.
    // `line` is the line's text without its line end.
    std::vector<int> matchLine(QStringView line) const;
    // The same into `out` (cleared first), for callers that reuse one vector.
    void matchLine(QStringView line, std::vector<int>& out) const;

    // How many rules are checked, and how many of them are regexes that run on every
    // line because they name no literal.
    int ruleCount() const { return static_cast<int>(m_ruleIndex.size()); }
    int unfilteredRegexCount() const { return static_cast<int>(m_alwaysRun.size()); }

    // Indexes (into the database's rules) of the regexes switched off for reaching a
    // limit, in the order that happened.
    const std::vector<int>& switchedOffRules() const { return m_switchedOff; }

    // `regex` as it is compiled: with this matcher's limits after any settings it
    // starts with, so that its own settings cannot raise them.
    static QString limitedPattern(const QString& regex);

    // Texts one of which every match of `regex` contains, as far as they can be told
    // from the source alone: for each alternative at the top, its most telling factor
    // (below): a plain run of at least two characters outside classes and optional
    // parts, or a group that must appear, standing for any of its alternatives' texts.
    // Empty when some alternative has no factor. Conservative: anything it does not
    // understand gives the empty list. `caseless` tells whether the regex starts with
    // (?i), so that its texts match whatever their case.
    static QStringList requiredLiterals(const QString& regex, bool* caseless = nullptr);

    // Texts one of which every match holds.
    using Factor = QStringList;
    // Every factor of a regex without '|' at its top, as far as the source tells: each
    // plain run as above, and each group that cannot be left out whose alternatives
    // all have one (any of their texts). A regex runs only on a line that holds every
    // factor, so that a rule's commonest word alone does not run it. Empty for a regex
    // with alternatives at its top or beyond this reading.
    static QList<Factor> requiredFactors(const QString& regex);

private:
    struct Checked {
        int rule = -1;      // index into the database
        int regex = -1;     // index into m_regexes, -1 for a literal rule
        bool exact = true;  // the literal must be found with its case as written
    };

    // The line holds one text of each of the regex rule's factors.
    bool holdsEveryFactor(const Checked& checked, std::uint64_t stamp) const;
    // Runs a regex rule on `line`; switches it off when it reaches a limit.
    bool runRegex(const Checked& checked, QStringView line) const;

    std::vector<int> m_ruleIndex;               // checked rules, database indexes
    std::vector<QRegularExpression> m_regexes;  // compiled, one per regex rule
    // Per regex: the factors besides its literal, each as indexes of its texts
    // into m_literals.
    std::vector<std::vector<std::vector<int>>> m_factors;
    std::vector<QString> m_literals;
    std::vector<std::vector<Checked>> m_onLiteral;  // per literal: what it triggers
    std::vector<Checked> m_alwaysRun;               // regexes without a literal
    LiteralSearch m_search;
    mutable std::vector<LiteralSearch::End> m_ends;  // scratch for the search
    // Per checked rule in the database's numbering: the stamp of the last line that
    // raised or ran it, so that each rule is looked at once per line.
    mutable std::vector<std::uint64_t> m_seen;
    mutable std::uint64_t m_stamp = 0;
    mutable std::vector<bool> m_regexOff;  // per regex: it reached a limit
    // Per literal: the stamp of the last line that held it, whatever the case of its
    // ASCII letters, and as written; and the literals of the line being checked.
    mutable std::vector<std::uint64_t> m_foundFolded;
    mutable std::vector<std::uint64_t> m_foundAsWritten;
    mutable std::vector<std::pair<std::int32_t, bool>> m_found;
    mutable std::vector<int> m_switchedOff;
    mutable QString m_repairedLine;  // scratch: a line with stray surrogates replaced
};

}  // namespace qv
