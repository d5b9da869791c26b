// Matching one line against many rules: the literals told from regexes, the matcher's
// answers by hand for a small database, and its answers against checking every rule
// one by one for a large one.

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "FaultTestData.h"
#include "SampleBootLog.h"
#include "faults/BootStartMatcher.h"
#include "faults/FaultMatcher.h"

namespace qv {
namespace {

using test::idsOf;
using test::literalRule;
using test::regexRule;

// --- Required literals ------------------------------------------------------------

struct LiteralCase {
    // The name is both what PrintTo shows and the test's suffix through the instantiation's name
    // generator, so it must be a unique identifier.
    const char* name;
    QString regex;
    QStringList literals;
    // This is the value requiredLiterals is expected to write back. It is true only in the cases
    // whose regex begins with (?i).
    bool caseless = false;
    friend void PrintTo(const LiteralCase& c, std::ostream* os) { *os << c.name; }
};

class RequiredLiteralsTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(RequiredLiteralsTest, AreTheLongestCertainRuns)
{
    const LiteralCase& c = GetParam();
    // The flag starts as the opposite of the expected value, so the check below fails unless
    // requiredLiterals writes it, whichever way the case needs.
    bool caseless = !c.caseless;
    // The result is the longest run of text every match must contain. For example, in abc?defg the
    // optional c breaks abc into ab and defg, and only defg, the longest run, is expected. An
    // empty list means the regex gets no literal to search for.
    EXPECT_EQ(FaultMatcher::requiredLiterals(c.regex, &caseless), c.literals);
    EXPECT_EQ(caseless, c.caseless);
}

// The cases that expect an empty list fall into three groups. Some have a top-level alternative
// without a usable run. Some are built only of single characters. The rest use syntax whose text
// is not read literally here: options after the start, code-point escapes, \Q quoting,
// back-references, verbs and unbalanced brackets.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredLiteralsTest,
    ::testing::Values(
        LiteralCase{
            "escaped_brackets", "Missing sensor\\(s\\):.*\\bmic1\\b", {"Missing sensor(s):"}},
        LiteralCase{"optional_character_is_left_out", "abc?defg", {"defg"}},
        LiteralCase{"star_leaves_out_its_character", "abcd*ef", {"abc"}},
        LiteralCase{"plus_keeps_its_character", "ab+cd", {"ab"}},
        LiteralCase{"counted_repeat_may_be_zero", "hello{0,3}x", {"hell"}},
        LiteralCase{"counted_repeat_of_group", "(ab){2}cde", {"cde"}},
        LiteralCase{"alternatives_at_the_top", "foo|barbaz", {"foo", "barbaz"}},
        LiteralCase{"an_alternative_without_literal", "foo|\\d+", {}},
        LiteralCase{"a_short_alternative", "foo|x", {}},
        LiteralCase{"same_literal_twice", "panic.*a|panic.*b", {"panic"}},
        LiteralCase{"required_group_stands_for_its_texts", "x(foo|bar)yz", {"foo", "bar"}},
        LiteralCase{"optional_group_is_skipped", "x(foo|bar)?yz", {"yz"}},
        LiteralCase{"group_with_a_short_alternative", "x(foo|b)yz", {"yz"}},
        LiteralCase{"nested_groups", "(?:ab(?:cde|fgh)|ijkl)", {"cde", "fgh", "ijkl"}},
        LiteralCase{"lookahead_is_no_text", "(?=foobar)yz", {"yz"}},
        LiteralCase{"caseless_groups",
                    "(?i)\\b(?:vbus|usb|charger)\\b.*\\b(?:ocp|ovp)\\b",
                    {"ocp", "ovp"},
                    true},
        LiteralCase{"bar_in_class_is_no_alternative", "[a|b]cd|ef", {"cd", "ef"}},
        LiteralCase{"bar_in_group_is_no_alternative", "(a|b)cdef", {"cdef"}},
        LiteralCase{"class_with_bracket", "[]x]abc", {"abc"}},
        LiteralCase{"posix_class", "[[:digit:]]+ caller", {" caller"}},
        LiteralCase{"escaped_punctuation", "panic\\.\\d\\+", {"panic."}},
        LiteralCase{"class_escapes_end_runs", "ab\\dcd\\sefg", {"efg"}},
        LiteralCase{"dot_ends_runs", "a.b", {}}, LiteralCase{"anchors", "^KERNEL$", {"KERNEL"}},
        LiteralCase{"optional_blank_before_run", "^\\d+ ?ms$", {"ms"}},
        LiteralCase{"only_single_characters", "^\\d+ ?m?s$", {}},
        LiteralCase{"lookahead_group", "(?=x)abc", {"abc"}},
        LiteralCase{"non_capturing_only", "(?:abc)", {"abc"}},
        LiteralCase{"caseless_at_start", "(?i)\\bsep\\b.{0,40}\\bpanic\\b", {"panic"}, true},
        LiteralCase{"caseless_with_letter_beyond_ascii", "(?i)pânico", {}, true},
        LiteralCase{"other_options", "(?x)panic here", {}},
        LiteralCase{"options_later", "abc(?i)def", {}},
        LiteralCase{"code_point_escape", "abc\\x41def", {}},
        LiteralCase{"quoting", "ab\\Qcd.\\E", {}}, LiteralCase{"back_reference", "(ab)cd\\1", {}},
        LiteralCase{"verb", "(*UTF)panic", {}}, LiteralCase{"unbalanced_group", "abc)", {}},
        LiteralCase{"open_class", "abc[de", {}}, LiteralCase{"lazy_quantifier", "abc*?de", {"ab"}},
        LiteralCase{"brace_without_count_is_itself", "a{b}cd", {"b}cd"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every line a regex matches holds one of its literals (case aside for caseless ones).
TEST(RequiredLiteralsTest, EveryMatchHoldsOneOfThem)
{
    // The loop below asserts that each of these regexes yields at least one literal. A regex that
    // yields none cannot be added here.
    const QStringList regexes{
        "Missing sensor\\(s\\):.*\\bmic1\\b",
        "abc?defg",
        "ab+cd",
        "hello{0,3}x",
        "foo|barbaz",
        "x(foo|bar)yz",
        "[a|b]cd|ef",
        "(?i)\\bsep\\b.{0,40}\\bpanic\\b",
        "(?i)kelvin",
        "panic\\.\\d\\+",
        "abc*?de",
        "a{b}cd",
        "(?i)ab|cd",
        "x(foo|bar)yz",
        "(?:ab(?:cde|fgh)|ijkl)",
        "(?i)\\b(?:vbus|usb)\\b.*\\b(?:ocp|ovp)\\b",
    };
    // The lines include case variants and the Kelvin sign U+212A, which a caseless regex may match
    // as k.
    const QStringList lines{
        "Missing sensor(s): mic1 prs0",
        "abdefg",
        "abcdefg",
        "abbbcd",
        "hellx",
        "hellooox",
        "barbaz",
        "xfooyz",
        "|cd",
        "ef",
        "SEP: PANIC",
        "sep  Panic",
        "\u212Aelvin",
        "KELVIN",
        "panic.7+",
        "abde",
        "abcccde",
        "a{b}cd",
        "AB",
        "cD",
        "xbaryz",
        "abfgh",
        "ijkl",
        "VBUS OCP",
        "usb: ovp",
    };
    // This test checks soundness rather than exact output: whatever requiredLiterals returns must
    // never rule out a line the compiled regex matches.
    for (const QString& regex : regexes) {
        bool caseless = false;
        const QStringList literals = FaultMatcher::requiredLiterals(regex, &caseless);
        ASSERT_FALSE(literals.isEmpty()) << regex.toStdString();
        const QRegularExpression compiled(regex);
        ASSERT_TRUE(compiled.isValid()) << regex.toStdString();
        for (const QString& line : lines) {
            // Only lines the regex actually matches are checked. A miss says nothing about the
            // literals.
            if (!compiled.match(line).hasMatch()) continue;
            QString folded = line;
            folded.replace(QChar(0x212A), QLatin1Char('k'));
            bool holds = false;
            // One literal present is enough, because with top-level alternatives the list holds
            // one literal per alternative. Caseless regexes are checked on the folded line
            // ignoring case, and the others on the original line exactly.
            for (const QString& literal : literals)
                holds = holds || (caseless ? folded.contains(literal, Qt::CaseInsensitive)
                                           : line.contains(literal));
            EXPECT_TRUE(holds) << regex.toStdString() << " on " << line.toStdString();
        }
    }
}

// A factor is a list of texts of which a match must contain at least one. The result lists every
// such factor. For example, the vbus/usb … ocp/ovp regex gives two factors, so a line must hold
// one of vbus or usb and also one of ocp or ovp.
TEST(RequiredFactorsTest, AreEveryTextAMatchMustHold)
{
    using Factors = QList<FaultMatcher::Factor>;
    // The factors in a(?:bc|d)?ef come down to ef alone: the group is optional and the a is a
    // single character. The non-ASCII case shows that a caseless word beyond ASCII is dropped
    // while its ASCII neighbour panic is kept.
    const struct {
        const char* regex;
        Factors factors;
    } cases[] = {
        {"(?i)\\bsep\\b.{0,40}\\bpanic\\b", {{"sep"}, {"panic"}}},
        {"(?i)\\b(?:vbus|usb)\\b.*\\b(?:ocp|ovp)\\b", {{"vbus", "usb"}, {"ocp", "ovp"}}},
        {"Missing sensor\\(s\\):.*\\bmic1\\b", {{"Missing sensor(s):"}, {"mic1"}}},
        {"a(?:bc|d)?ef", {{"ef"}}},
        {"foo|bar", {}},  // alternatives at the top: each needs only its own
        {"(?i)p\u00e2nico.*panic", {{"panic"}}},  // case-blind beyond ASCII is left out
        {"ab\\1cd", {}},
    };
    // fromUtf8 is needed because one regex holds â as UTF-8 bytes.
    for (const auto& c : cases)
        EXPECT_EQ(FaultMatcher::requiredFactors(QString::fromUtf8(c.regex)), c.factors) << c.regex;
}

// --- Matching by hand -----------------------------------------------------------

FaultDatabase smallDatabase()
{
    // Rule indices follow this order, from smc at 0 to panic-word at 7. Only aop and prs0 name
    // models: aop is for X only, and prs0 for 11 and X. no-literal is the one regex without a
    // required literal, because it is built only of single characters.
    return test::databaseOf({
        literalRule(QStringLiteral("smc"), QStringLiteral("SMC PANIC")),
        literalRule(QStringLiteral("aop"), QStringLiteral("AOP PANIC"), {QStringLiteral("X")}),
        regexRule(QStringLiteral("mic1"), QStringLiteral("Missing sensor\\(s\\):.*\\bmic1\\b")),
        regexRule(QStringLiteral("prs0"), QStringLiteral("Missing sensor\\(s\\):.*\\bprs0\\b"),
                  {QStringLiteral("11"), QStringLiteral("X")}),
        regexRule(QStringLiteral("sep"), QStringLiteral("(?i)\\bsep\\b.{0,40}\\bpanic\\b")),
        regexRule(QStringLiteral("line-end"), QStringLiteral("halting\\.$")),
        regexRule(QStringLiteral("no-literal"), QStringLiteral("^\\d+ ?m?s$")),
        literalRule(QStringLiteral("panic-word"), QStringLiteral("panic")),
    });
}

struct LineCase {
    const char* name;
    // An empty model takes every rule. Otherwise, rules that list models are kept only if one of
    // their names equals this model exactly.
    QString model;
    QString line;
    // The expected ids are written in sorted order so that they compare directly with idsOf's
    // list.
    QStringList ids;  // sorted
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class MatchLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MatchLineTest, FindsTheRulesOfTheModel)
{
    const LineCase& c = GetParam();
    const FaultDatabase database = smallDatabase();
    // A new matcher is built for each case, so switched-off rules or other state cannot carry over
    // between cases.
    const FaultMatcher matcher(database, c.model);
    EXPECT_EQ(idsOf(database, matcher.matchLine(c.line)), c.ids);
}

// Some worked examples. "smc panic" hits only panic-word, because literals are case-sensitive. In
// the too-far case, 42 characters (a blank, 40 dots, a blank) lie between sep and panic, more than
// .{0,40} allows, so only the literal panic-word remains. "mic10" has the sep rule's literal but
// fails \bmic1\b. Model 8 drops prs0, whose models are 11 and X.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchLineTest,
    ::testing::Values(
        LineCase{"literal_anywhere", "", "x SMC PANIC - assertion", {"smc"}},
        LineCase{"literal_case_counts", "", "smc panic", {"panic-word"}},
        LineCase{"literal_in_capitals_is_not_the_lower_case_one", "", "KERNEL PANIC", {}},
        LineCase{"literal_for_its_model", "X", "AOP PANIC", {"aop"}},
        LineCase{"literal_of_another_model", "11", "AOP PANIC", {}},
        LineCase{"no_model_takes_every_rule", "", "AOP PANIC", {"aop"}},
        LineCase{"model_names_compare_exactly", "x", "AOP PANIC", {}},
        LineCase{"two_sensors_on_one_line", "", "Missing sensor(s): prs0 mic1", {"mic1", "prs0"}},
        LineCase{"sensor_of_another_model", "8", "Missing sensor(s): prs0 mic1", {"mic1"}},
        LineCase{"literal_found_but_regex_fails", "", "Missing sensor(s): mic10", {}},
        LineCase{"regex_literal_in_other_case", "", "missing sensor(s): mic1", {}},
        LineCase{"caseless_regex", "", "SEP: Panic at 0x1", {"sep"}},
        LineCase{"caseless_regex_in_capitals", "", "SEP PANIC", {"sep"}},
        LineCase{"caseless_regex_too_far",
                 "",
                 "sep " + QString(40, QLatin1Char('.')) + " panic",
                 {"panic-word"}},
        LineCase{"regex_at_line_end", "", "panic-wait=1: halting.", {"line-end", "panic-word"}},
        LineCase{"regex_not_at_line_end", "", "halting. now", {}},
        LineCase{"regex_without_literal", "", "42 ms", {"no-literal"}},
        LineCase{"regex_without_literal_no_match", "", "42 sec", {}},
        LineCase{"same_literal_twice_counts_once",
                 "",
                 "SMC PANIC SMC PANIC panic panic",
                 {"panic-word", "smc"}},
        LineCase{"overlapping_literals", "", "AOP PANICSMC PANIC", {"aop", "smc"}},
        LineCase{"text_beyond_latin", "", "Pânico — SMC PANIC ✓", {"smc"}},
        LineCase{"empty_line", "", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultMatcherTest, CountsItsRulesAndThoseWithoutLiteral)
{
    const FaultDatabase database = smallDatabase();
    const struct {
        const char* model;
        int rules;
        int unfiltered;
    } cases[] = {{"", 8, 1}, {"X", 8, 1}, {"11", 7, 1}, {"6", 6, 1}};
    for (const auto& c : cases) {
        const FaultMatcher matcher(database, QLatin1String(c.model));
        EXPECT_EQ(matcher.ruleCount(), c.rules) << c.model;
        EXPECT_EQ(matcher.unfilteredRegexCount(), c.unfiltered) << c.model;
    }
    // A default-constructed matcher has no rules and matches nothing.
    EXPECT_TRUE(FaultMatcher().matchLine(u"SMC PANIC").empty());
}

TEST(FaultMatcherTest, KeepsWorkingWhenItsDatabaseIsGone)
{
    auto database = std::make_unique<FaultDatabase>(smallDatabase());
    const FaultMatcher matcher(*database, QString());
    // The database is destroyed before matching, which shows the matcher holds what it needs
    // itself rather than referring back to the database.
    database.reset();
    EXPECT_EQ(matcher.matchLine(u"x SMC PANIC"), std::vector<int>{0});
}

// --- Match limits -------------------------------------------------------------------

struct LimitCase {
    const char* name;
    QString regex;
    QString line;
    bool matches;      // the rule matched the line
    bool switchedOff;  // it reached a limit there instead
    friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class MatchLimitTest : public ::testing::TestWithParam<LimitCase> {};

// This builds text by repetition and cuts it to exactly size characters. For example,
// repeated("ab", 5) grows to "ababab" and returns "ababa".
QString repeated(const QString& text, int size)
{
    QString out;
    while (out.size() < size) out += text;
    return out.left(size);
}

// The case's regex beside a rule that behaves: a regex that backtracks without end
// is switched off where it reaches the limit, and neither it nor that line stops the
// other rule.
TEST_P(MatchLimitTest, SwitchesOffOnlyARuleThatReachesTheLimit)
{
    const LimitCase& c = GetParam();
    // The well-behaved literal sits at index 0 and the case's regex at index 1. That is why a
    // switched-off rule is expected as {1}.
    const FaultDatabase database = test::databaseOf({
        literalRule(QStringLiteral("smc"), QStringLiteral("SMC PANIC")),
        regexRule(QStringLiteral("case"), c.regex),
    });
    const FaultMatcher matcher(database, QString());
    EXPECT_EQ(idsOf(database, matcher.matchLine(c.line)),
              c.matches ? QStringList{QStringLiteral("case")} : QStringList{});
    // switchedOffRules is read after the troublesome line. The smc line is matched afterwards to
    // show the other rule still works.
    EXPECT_EQ(matcher.switchedOffRules(), c.switchedOff ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(idsOf(database, matcher.matchLine(u"x: SMC PANIC -")),
              QStringList{QStringLiteral("smc")});
}

// Unlike the parameterised cases, this test runs the same lines again after the switch-off, so it
// shows the off state persists and is reported once.
TEST(FaultMatcherTest, ARuleSwitchedOffStaysOff)
{
    const FaultDatabase database = test::databaseOf({
        regexRule(QStringLiteral("words"), QStringLiteral("^(\\w+\\s?)+$")),
        regexRule(QStringLiteral("digits"), QStringLiteral("^\\d+!")),
    });
    const FaultMatcher matcher(database, QString());
    EXPECT_EQ(matcher.matchLine(u"boot ok"), std::vector<int>{0});
    // The line is 400 digits and then '!'. ^(\w+\s?)+$ can split the digit run in very many ways
    // before failing at '!', so it reaches the limit. ^\d+! matches straight away.
    const QString hex = QString(400, QLatin1Char('4')) + QLatin1Char('!');
    EXPECT_EQ(matcher.matchLine(hex), std::vector<int>{1});
    EXPECT_EQ(matcher.switchedOffRules(), std::vector<int>{0});
    // Rule 0 no longer runs at all, so a line it matched before now yields nothing.
    EXPECT_TRUE(matcher.matchLine(u"boot ok").empty());
    EXPECT_EQ(matcher.matchLine(hex), std::vector<int>{1});
    EXPECT_EQ(matcher.switchedOffRules(), std::vector<int>{0});  // named once
}

// All 6400 characters before the '!' are word characters. Like the digit line, this makes
// ^(\w+\s?)+$ try every split before failing at the final '!'.
const QString kHexLine = repeated(QStringLiteral("0123456789abcdef"), 400) + QLatin1Char('!');

// Reading the fields: matches is the expected match result, and switchedOff says whether the rule
// hits the limit on that line. (*FAIL) is a verb rather than a setting, so the added limits go
// before it and the rule still matches through its panic alternative.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchLimitTest,
    ::testing::Values(
        // Catastrophic backtracking.
        LimitCase{"words_then_spaces_on_hex", "^(\\w+\\s?)+$", kHexLine, false, true},
        LimitCase{"words_then_spaces_on_words", "^(\\w+\\s?)+$", "boot ok", true, false},
        LimitCase{"alternatives_overlap", "(a|aa)+$", QString(400, QLatin1Char('a')) + "b", false,
                  true},
        LimitCase{"nested_repeats", "^(a+)+$", QString(400, QLatin1Char('a')) + "b", false, true},
        // Its own settings cannot raise the limit.
        LimitCase{"own_limit_raised", "(*LIMIT_MATCH=10000000)^(\\w+\\s?)+$", kHexLine, false,
                  true},
        LimitCase{"own_settings_raised",
                  "(*UTF)(*NO_JIT)(*LIMIT_HEAP=99999999)(*LIMIT_MATCH=9999999)^(a+)+$",
                  QString(400, QLatin1Char('a')) + "b", false, true},
        LimitCase{"own_lower_limit", "(*LIMIT_MATCH=100)^(\\w+\\s?)+$", "boot ok", true, false},
        LimitCase{"verb_first_is_no_setting", "(*FAIL)|panic", "kernel panic", true, false},
        // Deep nesting: a long line that every repeat of a group must take apart.
        LimitCase{"group_repeated_per_character", "^(?:(a)|b)+$", QString(100000, QLatin1Char('a')),
                  false, true},
        LimitCase{"nested_groups", "((((((((((a*)*)*)*)*)*)*)*)*)*)b",
                  QString(400, QLatin1Char('a')), false, false},
        // Rules that behave stay on, on long lines too.
        LimitCase{
            "dot_star_twice_on_a_long_line",
            "(?i)\\bwatchdog\\b.*\\b(?:expired|time ?out|timed out)\\b.*\\bthermalmon(?:itor)?d\\b",
            repeated(QStringLiteral("watchdog expired "), 4000), false, false},
        LimitCase{"bounded_gap_on_a_long_line", "(?i)\\bsep\\b.{0,40}\\bpanic\\b",
                  repeated(QStringLiteral("sep sep sep "), 4000) + "sep panic", true, false},
        // A stray surrogate in the text is no limit.
        LimitCase{"stray_surrogate", "panic\\b",
                  QStringLiteral("x") + QChar(0xD800) + QStringLiteral(" panic"), true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The limits go after the settings that may open a pattern, such as (*UTF), (*CRLF) or a rule's
// own (*LIMIT_MATCH=…). They go before other verbs like (*COMMIT) or (*MARK:x). A setting that
// appears after ordinary text, as in a(*LIMIT_MATCH=9), does not move them: they still go first.
TEST(FaultMatcherTest, PutsItsLimitsAfterTheSettingsARegexStartsWith)
{
    const QString limits = QStringLiteral("(*LIMIT_MATCH=%1)(*LIMIT_HEAP=%2)")
                               .arg(FaultMatcher::kMatchLimit)
                               .arg(FaultMatcher::kHeapLimitKiB);
    const struct {
        QString regex;
        QString limited;
    } cases[] = {
        {"panic", limits + "panic"},
        {"(*LIMIT_MATCH=9)panic", "(*LIMIT_MATCH=9)" + limits + "panic"},
        {"(*UTF)(*CRLF)(?i)panic", "(*UTF)(*CRLF)" + limits + "(?i)panic"},
        {"(*COMMIT)panic", limits + "(*COMMIT)panic"},
        {"(*MARK:x)panic", limits + "(*MARK:x)panic"},
        {"a(*LIMIT_MATCH=9)", limits + "a(*LIMIT_MATCH=9)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FaultMatcher::limitedPattern(c.regex), c.limited) << c.regex.toStdString();
        // Inserting the limits must never turn a pattern that compiled into one that doesn't.
        EXPECT_TRUE(QRegularExpression(c.limited).isValid() ||
                    !QRegularExpression(c.regex).isValid())
            << c.regex.toStdString();
    }
}

// --- Against checking every rule one by one ----------------------------------------

// Many rules of the shapes real ones take, and lines that hit and miss them.
QJsonArray manyRules(QRandomGenerator& random)
{
    static const char* const words[] = {"panic", "SMC",   "AOP",     "sensor",   "i2c",
                                        "nand",  "NVMe",  "timeout", "watchdog", "SEP",
                                        "mic1",  "prs0",  "TG0B",    "baseband", "assert",
                                        "ANS2",  "fault", "rail",    "PMU"};
    // Each call picks one of the words at random. Two calls may return the same word.
    auto word = [&] { return QString::fromLatin1(words[random.bounded(int(std::size(words)))]); };
    QJsonArray rules;
    // This builds 300 rules. bounded(7) gives 0 to 6, so each of the seven shapes is equally
    // likely, with 6 falling to the default branch.
    for (int i = 0; i < 300; ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        const QString a = word();
        const QString b = word();
        switch (random.bounded(7)) {
            case 0:
                rules.append(literalRule(id, a + QLatin1Char(' ') + b));
                break;
            case 1:
                rules.append(literalRule(id, a));
                break;
            case 2:
                rules.append(
                    regexRule(id, a + QStringLiteral(".*\\b") + b + QStringLiteral("\\b")));
                break;
            case 3:
                rules.append(
                    regexRule(id, QStringLiteral("(?i)") + a + QStringLiteral("\\s+\\d+")));
                break;
            case 4:
                // The bar is at the top level, so this matches a anywhere, or b followed by a
                // colon.
                rules.append(regexRule(id, a + QLatin1Char('|') + b + QStringLiteral(":")));
                break;
            case 5:
                // This shape is a word boundary, the word's first letter, word characters, a blank
                // and one random digit.
                rules.append(regexRule(id, QStringLiteral("\\b") + a.left(1) +
                                               QStringLiteral("\\w+ ") +
                                               QString::number(random.bounded(10))));
                break;
            default:
                // This shape matches a bracketed word anchored at the line start.
                rules.append(regexRule(id, QStringLiteral("^\\[") + a + QStringLiteral("\\]")));
                break;
        }
    }
    return rules;
}

TEST(FaultMatcherTest, AgreesWithCheckingEveryRuleOneByOne)
{
    // The fixed seed gives the same rules and lines on every run, so a failing line can be
    // reproduced.
    QRandomGenerator random(20261212);
    const FaultDatabase database = test::databaseOf(manyRules(random));
    // The lines are the sample boot log's lines plus 3000 random ones.
    QStringList lines = QString::fromStdString(devsim::sampleBootLog()).split(QLatin1Char('\n'));
    // The pieces mix case variants, blanks, punctuation, the Kelvin sign and é, so both case
    // folding beyond ASCII and the literal search get exercised.
    static const char* const pieces[] = {
        "panic",   "SMC ",     "aop",    "Sensor", "I2C",   "nand ",  "NVMe",
        "TIMEOUT", "watchdog", "sep",    "mic1",   " ",     "7",      "[",
        "]",       ":",        "\u212A", "é",      "fault", "rail 3", "Panic 12"};
    for (int i = 0; i < 3000; ++i) {
        QString line;
        // bounded(1, 8) excludes the upper bound, so each line has 1 to 7 pieces.
        const int count = random.bounded(1, 8);
        for (int p = 0; p < count; ++p)
            line += QString::fromUtf8(pieces[random.bounded(int(std::size(pieces)))]);
        lines.append(line);
    }

    const FaultMatcher matcher(database, QString());
    std::vector<QRegularExpression> regexes;
    for (const FaultRule& rule : database.rules())
        regexes.emplace_back(rule.isRegex ? rule.pattern : QString());
    int matchedLines = 0;
    std::vector<int> found;
    for (const QString& line : lines) {
        std::vector<int> expected;
        for (int r = 0; r < database.size(); ++r) {
            const FaultRule& rule = database.rule(r);
            // This is the reference answer: a full regex match, or a case-sensitive contains for a
            // literal. It is collected in ascending rule order.
            if (rule.isRegex ? regexes[size_t(r)].match(line).hasMatch()
                             : line.contains(rule.pattern))
                expected.push_back(r);
        }
        // This overload fills found in place. Comparing the whole vector means the matcher must
        // report the same indices, ascending and without duplicates.
        matcher.matchLine(line, found);
        ASSERT_EQ(found, expected) << line.toStdString();
        if (!expected.empty()) ++matchedLines;
    }
    // The corpus exercises the matcher: a good share of its lines raise something.
    EXPECT_GT(matchedLines, 300);
}

TEST(BootStartMatcherTest, TakesTheBannersOfItsModelOnly)
{
    // The rom banner regex is anchored to the line start and applies to every model. The iBoot
    // literal applies only to model X.
    const QByteArray json = R"({"format": 1, "date": "2026-12-01", "rules": [],
        "bootStarts": [
          {"id": "rom", "match": {"regex": "^:: [\\w-]+ boot rom"}},
          {"id": "iboot", "match": {"literal": "iBoot for"}, "models": ["X"]}]})";
    QString error;
    const std::optional<FaultDatabase> database = FaultDatabase::fromJson(json, &error);
    ASSERT_TRUE(database.has_value()) << error.toStdString();
    // forX holds both boot-start rules and for8 only the rom rule. The default-constructed matcher
    // holds none, so it never reports a boot start.
    const BootStartMatcher forX(*database, QStringLiteral("X"));
    const BootStartMatcher for8(*database, QStringLiteral("8"));
    const BootStartMatcher none;
    EXPECT_EQ(forX.ruleCount(), 2);
    EXPECT_EQ(for8.ruleCount(), 1);
    const struct {
        const char* line;
        bool forX;
        bool for8;
    } cases[] = {
        {":: HBR-7 boot rom, build 2.14.0-release", true, true},
        {"  :: HBR-7 boot rom", false, false},  // not at the start of the line
        {"iBoot for d10, Copyright 2007-2017", true, false},
        {"=======================================", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(forX.startsBoot(QString::fromUtf8(c.line)), c.forX) << c.line;
        EXPECT_EQ(for8.startsBoot(QString::fromUtf8(c.line)), c.for8) << c.line;
        EXPECT_FALSE(none.startsBoot(QString::fromUtf8(c.line))) << c.line;
    }
    // rulesTaking names the ids of the rules matching a line, here only the X-only iBoot rule.
    EXPECT_EQ(forX.rulesTaking(u"iBoot for d10"), QStringList{QStringLiteral("iboot")});
}

}  // namespace
}  // namespace qv
