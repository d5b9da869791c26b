#include "faults/FaultMatcher.h"

#include <QHash>
#include <algorithm>
#include <deque>
#include <limits>
#include <optional>

namespace qv {

// ---------------------------------------------------------------------------------
// LiteralSearch

LiteralSearch::LiteralSearch(const std::vector<QString>& literals)
    : m_literalCount(static_cast<int>(literals.size()))
{
    // Code units that occur in some literal get a class of their own (both cases of
    // an ASCII letter share one); every other unit shares class 0, which keeps the
    // transition table small.
    auto fold = [](char16_t unit) -> char16_t {
        if (unit >= u'A' && unit <= u'Z') return static_cast<char16_t>(unit - u'A' + u'a');
        if (unit == u'\u212A') return u'k';  // Kelvin sign
        if (unit == u'\u017F') return u's';  // long s
        return unit;
    };
    std::vector<char16_t> wide;
    for (const QString& literal : literals) {
        for (const QChar ch : literal) {
            const char16_t unit = fold(ch.unicode());
            if (unit < 128) {
                if (m_asciiClass[unit] == 0) m_asciiClass[unit] = m_classCount++;
            } else if (std::find(wide.begin(), wide.end(), unit) == wide.end()) {
                wide.push_back(unit);
            }
        }
    }
    for (char16_t upper = u'A'; upper <= u'Z'; ++upper)
        m_asciiClass[upper] = m_asciiClass[fold(upper)];
    std::sort(wide.begin(), wide.end());
    for (const char16_t unit : wide) m_wideClasses.emplace_back(unit, m_classCount++);
    for (const char16_t odd : {u'\u212A', u'\u017F'}) {
        const std::int32_t cls = m_asciiClass[fold(odd)];
        if (cls != 0) {
            m_wideClasses.emplace_back(odd, cls);
            std::sort(m_wideClasses.begin(), m_wideClasses.end());
        }
    }

    // The trie, as a sparse table while it grows.
    const std::int32_t width = m_classCount;
    std::vector<std::int32_t> trie(static_cast<size_t>(width), -1);
    std::vector<std::vector<std::int32_t>> ending(1);
    std::int32_t states = 1;
    for (size_t index = 0; index < literals.size(); ++index) {
        std::int32_t state = 0;
        for (const QChar ch : literals[index]) {
            const std::int32_t cls = classOf(fold(ch.unicode()));
            std::int32_t& slot = trie[static_cast<size_t>(state * width + cls)];
            if (slot < 0) {
                slot = states++;
                trie.resize(static_cast<size_t>(states * width), -1);
                ending.emplace_back();
            }
            state = trie[static_cast<size_t>(state * width + cls)];
        }
        if (state != 0) ending[static_cast<size_t>(state)].push_back(static_cast<int>(index));
    }

    // Breadth first: failure links, then the full transition table, and each state's
    // outputs merged with those of its failure state.
    m_states = states;
    std::vector<std::int32_t> next;
    next.assign(static_cast<size_t>(states * width), 0);
    std::vector<std::int32_t> failure(static_cast<size_t>(states), 0);
    std::deque<std::int32_t> queue;
    std::vector<std::int32_t> order;
    order.reserve(static_cast<size_t>(states));
    for (std::int32_t cls = 0; cls < width; ++cls) {
        const std::int32_t child = trie[static_cast<size_t>(cls)];
        if (child > 0) {
            next[static_cast<size_t>(cls)] = child;
            failure[static_cast<size_t>(child)] = 0;
            queue.push_back(child);
        }
    }
    order.push_back(0);
    while (!queue.empty()) {
        const std::int32_t state = queue.front();
        queue.pop_front();
        order.push_back(state);
        const std::int32_t fail = failure[static_cast<size_t>(state)];
        for (std::int32_t cls = 0; cls < width; ++cls) {
            const std::int32_t child = trie[static_cast<size_t>(state * width + cls)];
            const std::int32_t viaFailure = next[static_cast<size_t>(fail * width + cls)];
            if (child > 0) {
                failure[static_cast<size_t>(child)] = viaFailure;
                next[static_cast<size_t>(state * width + cls)] = child;
                queue.push_back(child);
            } else {
                next[static_cast<size_t>(state * width + cls)] = viaFailure;
            }
        }
    }
    // A state's failure state comes earlier in breadth-first order, so its merged
    // outputs are complete when the state itself is reached.
    std::vector<std::vector<std::int32_t>> merged(static_cast<size_t>(states));
    for (const std::int32_t state : order) {
        std::vector<std::int32_t>& out = merged[static_cast<size_t>(state)];
        out = ending[static_cast<size_t>(state)];
        if (state != 0) {
            const auto& inherited =
                merged[static_cast<size_t>(failure[static_cast<size_t>(state)])];
            out.insert(out.end(), inherited.begin(), inherited.end());
        }
    }
    m_outputBegin.assign(static_cast<size_t>(states) + 1, 0);
    for (std::int32_t state = 0; state < states; ++state) {
        const auto& out = merged[static_cast<size_t>(state)];
        m_outputBegin[static_cast<size_t>(state) + 1] =
            m_outputBegin[static_cast<size_t>(state)] + static_cast<std::int32_t>(out.size());
        m_outputs.insert(m_outputs.end(), out.begin(), out.end());
    }
    // The search's table: row offsets instead of state numbers, marked where
    // literals end.
    m_jump.resize(next.size());
    for (size_t i = 0; i < next.size(); ++i) {
        const std::int32_t target = next[i];
        const bool ends = m_outputBegin[static_cast<size_t>(target) + 1] !=
                          m_outputBegin[static_cast<size_t>(target)];
        m_jump[i] = target * width | (ends ? ~kOffsetMask : 0);
    }
}

void LiteralSearch::findEnds(QStringView text, std::vector<End>& ends) const
{
    ends.clear();
    if (m_states == 0) return;
    // Each entry of the table is the next state's row offset, its sign bit set when
    // literals end in that state. Nothing but the table walk happens in this loop.
    const std::int32_t* const jump = m_jump.data();
    const std::int32_t* const ascii = m_asciiClass;
    const std::int32_t width = m_classCount;
    const char16_t* const data = text.utf16();
    const qsizetype size = text.size();
    std::int32_t offset = 0;
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t unit = data[at];
        const std::int32_t cls = unit < 128 ? ascii[unit] : classOfWide(unit);
        const std::int32_t step = jump[offset + cls];
        offset = step & kOffsetMask;
        if (step < 0) ends.push_back(End{offset / width, at});
    }
}

std::int32_t LiteralSearch::classOfWide(char16_t unit) const
{
    if (m_wideClasses.empty()) return 0;
    const auto it = std::lower_bound(
        m_wideClasses.begin(), m_wideClasses.end(), unit,
        [](const std::pair<char16_t, std::int32_t>& entry, char16_t u) { return entry.first < u; });
    return it != m_wideClasses.end() && it->first == unit ? it->second : 0;
}

// ---------------------------------------------------------------------------------
// Required literals of a regex

namespace {

// Skips a character class starting at `i` (on its '['); returns the index after its
// closing ']', or -1 when it does not close.
qsizetype skipClass(const QString& regex, qsizetype i)
{
    const qsizetype n = regex.size();
    qsizetype j = i + 1;
    if (j < n && regex[j] == QLatin1Char('^')) ++j;
    if (j < n && regex[j] == QLatin1Char(']')) ++j;  // a ']' first is a member
    while (j < n) {
        const QChar c = regex[j];
        if (c == QLatin1Char('\\')) {
            j += 2;
        } else if (c == QLatin1Char('[') && j + 1 < n && regex[j + 1] == QLatin1Char(':')) {
            const qsizetype end = regex.indexOf(QLatin1String(":]"), j + 2);
            if (end < 0) return -1;
            j = end + 2;
        } else if (c == QLatin1Char(']')) {
            return j + 1;
        } else {
            ++j;
        }
    }
    return -1;
}

// Skips a group starting at `i` (on its '('); returns the index after its closing ')',
// or -1 when it does not close.
qsizetype skipGroup(const QString& regex, qsizetype i)
{
    const qsizetype n = regex.size();
    int depth = 0;
    qsizetype j = i;
    while (j < n) {
        const QChar c = regex[j];
        if (c == QLatin1Char('\\')) {
            j += 2;
        } else if (c == QLatin1Char('[')) {
            j = skipClass(regex, j);
            if (j < 0) return -1;
        } else {
            if (c == QLatin1Char('(')) ++depth;
            if (c == QLatin1Char(')') && --depth == 0) return j + 1;
            ++j;
        }
    }
    return -1;
}

// Splits `source` at the '|' outside groups and classes; nothing when a group or a
// class does not close.
std::optional<QStringList> topAlternatives(const QString& source)
{
    QStringList alternatives;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source[i];
        if (c == QLatin1Char('\\')) {
            i += 2;
        } else if (c == QLatin1Char('[')) {
            i = skipClass(source, i);
            if (i < 0) return std::nullopt;
        } else if (c == QLatin1Char('(')) {
            i = skipGroup(source, i);
            if (i < 0) return std::nullopt;
        } else {
            if (c == QLatin1Char('|')) {
                alternatives.append(source.mid(start, i - start));
                start = i + 1;
            }
            ++i;
        }
    }
    alternatives.append(source.mid(start));
    return alternatives;
}

// Of several factors, the one that lets the fewest lines through: the one whose
// shortest text is longest, then the one with fewer texts.
FaultMatcher::Factor bestFactor(const QList<FaultMatcher::Factor>& factors)
{
    auto shortest = [](const FaultMatcher::Factor& factor) {
        qsizetype length = std::numeric_limits<qsizetype>::max();
        for (const QString& text : factor) length = std::min(length, text.size());
        return length;
    };
    FaultMatcher::Factor best;
    for (const FaultMatcher::Factor& factor : factors) {
        if (best.isEmpty() || shortest(factor) > shortest(best) ||
            (shortest(factor) == shortest(best) && factor.size() < best.size()))
            best = factor;
    }
    return best;
}

// The factors of one alternative (no '|' at its top): each plain run of at least two
// characters outside groups, classes and optional parts, and each group that must
// appear and whose every alternative has a factor of its own (any of their best
// texts). Nothing when the alternative uses syntax beyond this reading.
std::optional<QList<FaultMatcher::Factor>> factorsOf(const QString& regex)
{
    QList<FaultMatcher::Factor> factors;
    QString run;
    auto finish = [&] {
        if (run.size() >= 2) factors.append(FaultMatcher::Factor{run});
        run.clear();
    };
    // A quantifier that allows zero takes the character before it out of the run.
    auto dropLast = [&] {
        if (run.isEmpty()) return;
        if (run.size() >= 2 && run.back().isLowSurrogate() && run[run.size() - 2].isHighSurrogate())
            run.chop(2);
        else
            run.chop(1);
    };
    static const QString kClassEscapes = QStringLiteral("bBdDsSwWhHvVRAzZGKntrfae");

    const qsizetype n = regex.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = regex[i];
        switch (c.unicode()) {
            case u'\\': {
                if (i + 1 >= n) return std::nullopt;
                const QChar escaped = regex[i + 1];
                i += 2;
                if (escaped.unicode() >= 128) return std::nullopt;
                if (escaped.isLetterOrNumber()) {
                    // A class, an assertion or a control character ends the run; other
                    // escapes (code points, properties, back references, quoting) are
                    // beyond this reading.
                    if (!kClassEscapes.contains(escaped)) return std::nullopt;
                    finish();
                } else {
                    run += escaped;  // escaped punctuation stands for itself
                }
                break;
            }
            case u'(': {
                if (i + 1 < n && regex[i + 1] == QLatin1Char('*')) return std::nullopt;  // verbs
                const bool special = i + 1 < n && regex[i + 1] == QLatin1Char('?');
                if (special && !(i + 2 < n && QStringLiteral(":=!<>").contains(regex[i + 2])))
                    return std::nullopt;  // option settings and other special groups
                const qsizetype end = skipGroup(regex, i);
                if (end < 0) return std::nullopt;
                finish();
                // Only a plain or non-capturing group that cannot be left out stands
                // for text every match holds; lookarounds and named groups are skipped.
                const bool plain = !special || regex[i + 2] == QLatin1Char(':');
                const bool optional = end < n && QStringLiteral("?*{").contains(regex[end]);
                if (plain && !optional) {
                    const qsizetype bodyStart = i + (special ? 3 : 1);
                    const std::optional<QStringList> alternatives =
                        topAlternatives(regex.mid(bodyStart, end - 1 - bodyStart));
                    FaultMatcher::Factor anyOf;
                    bool everyOne = alternatives.has_value();
                    for (const QString& alternative : alternatives.value_or(QStringList{})) {
                        const auto inner = factorsOf(alternative);
                        if (!inner || inner->isEmpty()) {
                            everyOne = false;
                            break;
                        }
                        for (const QString& text : bestFactor(*inner))
                            if (!anyOf.contains(text)) anyOf.append(text);
                    }
                    if (everyOne && !anyOf.isEmpty()) factors.append(anyOf);
                }
                i = end;
                break;
            }
            case u'[': {
                const qsizetype end = skipClass(regex, i);
                if (end < 0) return std::nullopt;
                finish();
                i = end;
                break;
            }
            case u')':
            case u'|':
                return std::nullopt;  // unbalanced, or not split into alternatives
            case u'.':
            case u'^':
            case u'$':
                finish();
                ++i;
                break;
            case u'?':
            case u'*':
                dropLast();
                finish();
                ++i;
                break;
            case u'+':
                finish();
                ++i;
                break;
            case u'{': {
                // A counted repeat may allow zero; a '{' that is no repeat is left out
                // all the same, which only shortens the literal.
                dropLast();
                finish();
                qsizetype j = i + 1;
                while (j < n && (regex[j].isDigit() || regex[j] == QLatin1Char(',') ||
                                 regex[j] == QLatin1Char(' ')))
                    ++j;
                i = (j < n && regex[j] == QLatin1Char('}')) ? j + 1 : i + 1;
                break;
            }
            default:
                run += c;
                ++i;
                break;
        }
    }
    finish();
    return factors;
}

// Case-blind texts with letters beyond ASCII could match forms the search does not
// fold.
bool foldsBeyondAscii(const FaultMatcher::Factor& factor)
{
    for (const QString& text : factor)
        for (const QChar ch : text)
            if (ch.unicode() >= 128 && ch.isLetter()) return true;
    return false;
}

}  // namespace

QStringList FaultMatcher::requiredLiterals(const QString& regex, bool* caseless)
{
    QString source = regex;
    const bool ignoresCase = source.startsWith(QLatin1String("(?i)"));
    if (caseless) *caseless = ignoresCase;
    if (ignoresCase) source.remove(0, 4);
    const std::optional<QStringList> alternatives = topAlternatives(source);
    if (!alternatives) return {};
    QStringList literals;
    for (const QString& alternative : *alternatives) {
        const auto factors = factorsOf(alternative);
        if (!factors || factors->isEmpty()) return {};
        const Factor best = bestFactor(*factors);
        if (ignoresCase && foldsBeyondAscii(best)) return {};
        for (const QString& text : best)
            if (!literals.contains(text)) literals.append(text);
    }
    return literals;
}

QList<FaultMatcher::Factor> FaultMatcher::requiredFactors(const QString& regex)
{
    QString source = regex;
    const bool ignoresCase = source.startsWith(QLatin1String("(?i)"));
    if (ignoresCase) source.remove(0, 4);
    const std::optional<QStringList> alternatives = topAlternatives(source);
    if (!alternatives || alternatives->size() != 1) return {};
    QList<Factor> factors = factorsOf(alternatives->front()).value_or(QList<Factor>{});
    if (ignoresCase)
        factors.removeIf([](const Factor& factor) { return foldsBeyondAscii(factor); });
    return factors;
}

// ---------------------------------------------------------------------------------
// FaultMatcher

FaultMatcher::FaultMatcher() = default;

QString FaultMatcher::limitedPattern(const QString& regex)
{
    // PCRE2 reads settings such as (*UTF) or (*LIMIT_MATCH=9) only at the very start,
    // and of two settings of one limit the last one counts: ours go after the
    // regex's own. The verbs without an argument look the same but are no settings.
    static const QRegularExpression kLeadingSettings(QStringLiteral(
        "^(?:\\(\\*(?!(?:ACCEPT|FAIL|F|COMMIT|PRUNE|SKIP|THEN)\\))[A-Z_0-9]+(?:=\\d+)?\\))*"));
    const qsizetype end = kLeadingSettings.match(regex).capturedEnd();
    return regex.left(end) +
           QStringLiteral("(*LIMIT_MATCH=%1)(*LIMIT_HEAP=%2)").arg(kMatchLimit).arg(kHeapLimitKiB) +
           regex.mid(end);
}

FaultMatcher::FaultMatcher(const FaultDatabase& database, const QString& model)
    : FaultMatcher(database.rules(), model)
{
}

FaultMatcher::FaultMatcher(const std::vector<FaultRule>& rules, const QString& model)
{
    QHash<QString, int> literalIndex;
    auto literalFor = [&](const QString& text) {
        const auto it = literalIndex.constFind(text);
        if (it != literalIndex.constEnd()) return it.value();
        const int index = static_cast<int>(m_literals.size());
        m_literals.push_back(text);
        literalIndex.insert(text, index);
        m_onLiteral.emplace_back();
        return index;
    };

    for (int index = 0; index < static_cast<int>(rules.size()); ++index) {
        const FaultRule& rule = rules[static_cast<size_t>(index)];
        if (!rule.appliesTo(model)) continue;
        m_ruleIndex.push_back(index);
        Checked checked;
        checked.rule = index;
        if (!rule.isRegex) {
            m_onLiteral[static_cast<size_t>(literalFor(rule.pattern))].push_back(checked);
            continue;
        }
        QRegularExpression regex(limitedPattern(rule.pattern));
        regex.optimize();
        checked.regex = static_cast<int>(m_regexes.size());
        m_regexes.push_back(std::move(regex));
        bool caseless = false;
        const QStringList literals = requiredLiterals(rule.pattern, &caseless);
        checked.exact = !caseless;
        // The factor that triggers the regex is found by then; the others' texts join
        // the literal search without triggering anything, so that one pass over the
        // line tells whether each of them is there.
        std::vector<std::vector<int>> others;
        for (const Factor& factor : requiredFactors(rule.pattern)) {
            if (factor == literals) continue;
            std::vector<int> anyOf;
            for (const QString& text : factor) anyOf.push_back(literalFor(text));
            others.push_back(std::move(anyOf));
        }
        m_factors.push_back(std::move(others));
        if (literals.isEmpty()) m_alwaysRun.push_back(checked);
        for (const QString& literal : literals)
            m_onLiteral[static_cast<size_t>(literalFor(literal))].push_back(checked);
    }
    m_search = LiteralSearch(m_literals);
    m_seen.assign(rules.size(), 0);
    m_regexOff.assign(m_regexes.size(), false);
    m_foundFolded.assign(m_literals.size(), 0);
    m_foundAsWritten.assign(m_literals.size(), 0);
}

bool FaultMatcher::holdsEveryFactor(const Checked& checked, std::uint64_t stamp) const
{
    const std::vector<std::uint64_t>& found = checked.exact ? m_foundAsWritten : m_foundFolded;
    for (const std::vector<int>& factor : m_factors[static_cast<size_t>(checked.regex)]) {
        if (std::none_of(factor.begin(), factor.end(),
                         [&](int literal) { return found[static_cast<size_t>(literal)] == stamp; }))
            return false;
    }
    return true;
}

bool FaultMatcher::runRegex(const Checked& checked, QStringView line) const
{
    const QRegularExpression& regex = m_regexes[static_cast<size_t>(checked.regex)];
    QRegularExpressionMatch match = regex.match(line);
    if (match.isValid()) return match.hasMatch();
    // PCRE2 refuses a text with a stray surrogate as well as a match past a limit;
    // only the limit is the rule's doing.
    if (!line.isValidUtf16()) {
        m_repairedLine = line.toString();
        for (qsizetype i = 0; i < m_repairedLine.size(); ++i) {
            const QChar c = m_repairedLine.at(i);
            if (c.isHighSurrogate() && i + 1 < m_repairedLine.size() &&
                m_repairedLine.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                m_repairedLine[i] = QChar::ReplacementCharacter;
        }
        match = regex.match(m_repairedLine);
        if (match.isValid()) return match.hasMatch();
    }
    m_regexOff[static_cast<size_t>(checked.regex)] = true;
    m_switchedOff.push_back(checked.rule);
    return false;
}

std::vector<int> FaultMatcher::matchLine(QStringView line) const
{
    std::vector<int> out;
    matchLine(line, out);
    return out;
}

void FaultMatcher::matchLine(QStringView line, std::vector<int>& out) const
{
    out.clear();
    if (m_ruleIndex.empty()) return;
    const std::uint64_t stamp = ++m_stamp;
    auto check = [&](const Checked& checked) {
        std::uint64_t& seen = m_seen[static_cast<size_t>(checked.rule)];
        if (seen == stamp) return;
        seen = stamp;
        if (checked.regex < 0) {
            out.push_back(checked.rule);
        } else if (!m_regexOff[static_cast<size_t>(checked.regex)] &&
                   holdsEveryFactor(checked, stamp) && runRegex(checked, line)) {
            out.push_back(checked.rule);
        }
    };
    // First every literal on the line, then what they trigger, so that a regex's
    // other words are known wherever they stand.
    m_search.findEnds(line, m_ends);
    m_found.clear();
    for (const LiteralSearch::End& end : m_ends) {
        m_search.forEachLiteral(end, [&](std::int32_t literal, qsizetype last) {
            const QString& text = m_literals[static_cast<size_t>(literal)];
            // The search ignores the case of ASCII letters; most rules do not.
            const bool asWritten = line.mid(last + 1 - text.size(), text.size()) == text;
            m_foundFolded[static_cast<size_t>(literal)] = stamp;
            if (asWritten) m_foundAsWritten[static_cast<size_t>(literal)] = stamp;
            m_found.push_back({literal, asWritten});
        });
    }
    for (const auto& [literal, asWritten] : m_found)
        for (const Checked& checked : m_onLiteral[static_cast<size_t>(literal)])
            if (asWritten || !checked.exact) check(checked);
    for (const Checked& checked : m_alwaysRun) check(checked);
    std::sort(out.begin(), out.end());
}

}  // namespace qv
