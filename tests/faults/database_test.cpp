// Reading and checking fault database documents: what a good one holds, and every
// kind of bad rule refusing the whole document.

#include <gtest/gtest.h>

#include <functional>

#include "FaultTestData.h"
#include "faults/FaultDatabase.h"

namespace qv {
namespace {

using test::documentBytes;
using test::documentJson;
using test::literalRule;
using test::regexRule;

TEST(FaultDatabaseTest, ReadsEveryFieldAndIgnoresUnknownKeys)
{
    // This rule overrides several defaults from the helper and adds keys the reader does not know.
    // The test expects all of these to be read without an error.
    QJsonObject smc = literalRule(QStringLiteral("smc"), QStringLiteral("SMC PANIC"),
                                  {QStringLiteral("X"), QStringLiteral("11")});
    // insert on an existing key replaces it, so this "warning" takes the place of the helper's
    // "fault".
    smc.insert(QStringLiteral("severity"), QStringLiteral("warning"));
    smc.insert(QStringLiteral("confidence"), QStringLiteral("first-guess"));
    // "source" is no rule field, and its presence must not refuse the document.
    smc.insert(QStringLiteral("source"), QStringLiteral("unknown keys are ignored"));
    // This replaces the whole pt block, so the derived "pt smc" texts are gone. The unknown "hint"
    // key holds a number, and rails is an empty list that must read as empty rather than be
    // refused.
    smc.insert(QStringLiteral("pt"),
               QJsonObject{{QStringLiteral("event"), QStringLiteral("Pânico do SMC")},
                           {QStringLiteral("parts"),
                            QJsonArray{QStringLiteral("Bateria"), QStringLiteral("Placa")}},
                           {QStringLiteral("rails"), QJsonArray{}},
                           {QStringLiteral("hint"), 3}});
    // The parentheses are escaped, and \b makes "mic1" match only as a whole word; in the C++
    // literal each backslash is doubled.
    QJsonObject sensor =
        regexRule(QStringLiteral("mic1"), QStringLiteral("Missing sensor\\(s\\):.*\\bmic1\\b"));
    // An explicit empty models list, unlike the helper, which leaves the key out; it must read the
    // same as no list.
    sensor.insert(QStringLiteral("models"), QJsonArray{});
    sensor.insert(QStringLiteral("severity"), QStringLiteral("event"));
    // The date differs from the helper's default, so the date() check proves the value comes from
    // this document.
    QJsonObject document = documentJson({smc, sensor}, QStringLiteral("2026-11-30"));
    // An unknown key at document level is ignored as well.
    document.insert(QStringLiteral("publisher"), QStringLiteral("ignored too"));

    QString error;
    const std::optional<FaultDatabase> database =
        FaultDatabase::fromJson(QJsonDocument(document).toJson(), &error);
    // ASSERT, so the dereferences below never run on an empty optional; fromJson's error is
    // printed if it fails.
    ASSERT_TRUE(database.has_value()) << error.toStdString();
    EXPECT_EQ(database->date(), QDate(2026, 11, 30));
    // Rules keep their document order: index 0 is "smc" and index 1 is "mic1".
    ASSERT_EQ(database->size(), 2);

    const FaultRule& first = database->rule(0);
    EXPECT_EQ(first.id, QStringLiteral("smc"));
    EXPECT_FALSE(first.isRegex);
    EXPECT_EQ(first.pattern, QStringLiteral("SMC PANIC"));
    EXPECT_EQ(first.models, (QStringList{QStringLiteral("X"), QStringLiteral("11")}));
    EXPECT_EQ(first.severity, FaultSeverity::Warning);
    EXPECT_EQ(first.confidence, FaultConfidence::FirstGuess);
    // Language number 1 selects the pt block, so these are the hand-written Portuguese texts, not
    // derived ones.
    EXPECT_EQ(first.textsFor(1).event, QStringLiteral("Pânico do SMC"));
    EXPECT_EQ(first.textsFor(1).parts,
              (QStringList{QStringLiteral("Bateria"), QStringLiteral("Placa")}));
    EXPECT_TRUE(first.textsFor(1).rails.isEmpty());

    const FaultRule& second = database->rule(1);
    EXPECT_TRUE(second.isRegex);
    EXPECT_TRUE(second.models.isEmpty());
    EXPECT_EQ(second.severity, FaultSeverity::Event);
    // The sensor rule keeps the helper's "established" confidence.
    EXPECT_EQ(second.confidence, FaultConfidence::Established);
    // indexOf maps an id to its position in the rule list; an unknown id gives -1.
    EXPECT_EQ(database->indexOf(QStringLiteral("mic1")), 1);
    EXPECT_EQ(database->indexOf(QStringLiteral("none")), -1);
}

// Language numbers 1, 2 and 3 select pt, en and es. Numbers 0 and 4, outside that range, fall back
// to en, which the "en r" event and its derived parts and rails show.
TEST(FaultDatabaseTest, TextsByLanguageNumberWithEnglishForAnyOther)
{
    const FaultDatabase database =
        test::databaseOf({literalRule(QStringLiteral("r"), QStringLiteral("x1"))});
    const FaultRule& rule = database.rule(0);
    const struct {
        int language;
        const char* event;
    } cases[] = {{1, "pt r"}, {2, "en r"}, {3, "es r"}, {0, "en r"}, {4, "en r"}};
    // Parts and rails are checked along with the event, so mixing blocks within one language would
    // also fail.
    for (const auto& c : cases) {
        EXPECT_EQ(rule.textsFor(c.language).event, QLatin1String(c.event)) << c.language;
        EXPECT_EQ(rule.textsFor(c.language).parts,
                  QStringList{QLatin1String(c.event) + QStringLiteral(" part")})
            << c.language;
        EXPECT_EQ(rule.textsFor(c.language).rails,
                  QStringList{QLatin1String(c.event) + QStringLiteral(" rail")})
            << c.language;
    }
}

// appliesTo is checked on hand-built rules without a document. A rule with a list applies only to
// exact, case-sensitive entries ("x" does not match "X"). An empty model name is taken by every
// rule, and a rule without a list applies to any model.
TEST(FaultDatabaseTest, ARuleAppliesToItsModelsOrToAllWithoutAList)
{
    FaultRule listed;
    listed.models = QStringList{QStringLiteral("X"), QStringLiteral("11 Pro")};
    // A default-constructed FaultRule has no models, so it stands for a rule without a list.
    FaultRule everyModel;
    const struct {
        const FaultRule* rule;
        const char* model;
        bool applies;
    } cases[] = {
        {&listed, "X", true},    {&listed, "11 Pro", true}, {&listed, "11", false},
        {&listed, "x", false},   {&listed, "", true},       {&everyModel, "6", true},
        {&everyModel, "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rule->appliesTo(QLatin1String(c.model)), c.applies) << c.model;
}

// Status dates are read as day/month/year, with surrounding spaces ignored: " 01/02/..." gives day
// 1, month 2. Year-first text, an impossible 31st of February, empty text and month 13 all give a
// null QDate.
TEST(FaultDatabaseTest, StatusDatesAreDayMonthYear)
{
    const struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"12/12/2026", QDate(2026, 12, 12)},
        {" 01/02/2027 ", QDate(2027, 2, 1)},
        {"2026-12-12", QDate()},
        {"31/02/2026", QDate()},
        {"", QDate()},
        {"12/13/2026", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(faultDatabaseDateFromStatus(QLatin1String(c.text)), c.date) << c.text;
    // The reverse direction pads day and month to two digits: day 4, month 3 is written as
    // "04/03/" followed by the year.
    EXPECT_EQ(faultDatabaseDateForStatus(QDate(2026, 3, 4)), QStringLiteral("04/03/2026"));
}

// --- Refusals ---------------------------------------------------------------------

struct BadRuleCase {
    const char* name;
    // Changes, in place, a copy of a good literal rule so that exactly one thing about it is
    // wrong.
    std::function<void(QJsonObject&)> spoil;  // applied to a good rule
    // Only a substring of the error is checked, so the full message may carry more words around
    // it.
    const char* reason;                       // part of the error text
    // gtest uses this hook, so a failing case is printed by its name rather than as raw bytes of a
    // struct holding a std::function.
    friend void PrintTo(const BadRuleCase& c, std::ostream* os) { *os << c.name; }
};

void removeKey(QJsonObject& object, const char* key) { object.remove(QLatin1String(key)); }

// Changes one key inside a rule's language block. value() returns a copy, so the block is taken
// out, edited and inserted back; without that last insert the rule would not change.
void setInLanguage(QJsonObject& rule, const char* language, const char* key,
                   const QJsonValue& value)
{
    QJsonObject texts = rule.value(QLatin1String(language)).toObject();
    // An undefined value means "remove the key", so one helper can both drop a field and replace
    // it.
    if (value.isUndefined())
        texts.remove(QLatin1String(key));
    else
        texts.insert(QLatin1String(key), value);
    rule.insert(QLatin1String(language), texts);
}

// Replaces the whole match object, so each case decides exactly which match keys exist.
void setMatch(QJsonObject& rule, const QJsonObject& match)
{
    rule.insert(QStringLiteral("match"), match);
}

// Each case breaks a single thing in a rule that is otherwise complete, and expects its own reason
// in the error text.
const BadRuleCase kBadRules[] = {
    {"no_id", [](QJsonObject& r) { removeKey(r, "id"); }, "no \"id\""},
    {"id_not_text", [](QJsonObject& r) { r.insert(QStringLiteral("id"), 7); },
     "\"id\" is not a text"},
    {"empty_id", [](QJsonObject& r) { r.insert(QStringLiteral("id"), QStringLiteral(" ")); },
     "the id is empty"},
    {"no_match", [](QJsonObject& r) { removeKey(r, "match"); }, "no \"match\""},
    {"match_not_object",
     [](QJsonObject& r) { r.insert(QStringLiteral("match"), QStringLiteral("SMC")); },
     "\"match\" is not an object"},
    {"match_neither",
     [](QJsonObject& r) {
         // "text" is neither "literal" nor "regex", so the match has none of the accepted keys.
         setMatch(r, {{QStringLiteral("text"), QStringLiteral("SMC")}});
     },
     "exactly one of"},
    {"match_both",
     [](QJsonObject& r) {
         // Having both keys is refused with the same "exactly one of" reason as having neither.
         setMatch(r, {{QStringLiteral("literal"), QStringLiteral("a1")},
                      {QStringLiteral("regex"), QStringLiteral("b2")}});
     },
     "exactly one of"},
    {"empty_literal",
     [](QJsonObject& r) {
         setMatch(r, {{QStringLiteral("literal"), QString()}});
     },
     "the match is empty"},
    {"literal_with_line_end",
     [](QJsonObject& r) {
         // A literal containing a newline is refused, with its own reason.
         setMatch(r, {{QStringLiteral("literal"), QStringLiteral("a\nb")}});
     },
     "holds a line end"},
    {"regex_not_compiling",
     [](QJsonObject& r) {
         // An unbalanced parenthesis does not compile as a regular expression.
         setMatch(r, {{QStringLiteral("regex"), QStringLiteral("panic(cpu")}});
     },
     "does not compile"},
    {"regex_bad_class",
     [](QJsonObject& r) {
         // A character class whose range runs backwards, from z down to a.
         setMatch(r, {{QStringLiteral("regex"), QStringLiteral("[z-a]x")}});
     },
     "does not compile"},
    {"regex_matching_every_line",
     [](QJsonObject& r) {
         // The whole group is optional, so the pattern matches an empty line; the document is
         // refused for it.
         setMatch(r, {{QStringLiteral("regex"), QStringLiteral("(SMC)?")}});
     },
     "matches an empty line"},
    {"regex_not_text",
     [](QJsonObject& r) {
         // A number where the pattern text belongs.
         setMatch(r, {{QStringLiteral("regex"), 12}});
     },
     "\"regex\" is not a text"},
    {"no_severity", [](QJsonObject& r) { removeKey(r, "severity"); }, "no \"severity\""},
    {"bad_severity",
     [](QJsonObject& r) { r.insert(QStringLiteral("severity"), QStringLiteral("fatal")); },
     "severity \"fatal\" is not fault, warning or event"},
    {"severity_in_capitals",
     [](QJsonObject& r) { r.insert(QStringLiteral("severity"), QStringLiteral("Fault")); },
     "is not fault, warning or event"},
    {"no_confidence", [](QJsonObject& r) { removeKey(r, "confidence"); }, "no \"confidence\""},
    {"bad_confidence",
     [](QJsonObject& r) { r.insert(QStringLiteral("confidence"), QStringLiteral("sure")); },
     "confidence \"sure\""},
    {"models_not_list",
     [](QJsonObject& r) { r.insert(QStringLiteral("models"), QStringLiteral("X")); },
     "\"models\" is not a list"},
    {"model_not_text",
     [](QJsonObject& r) {
         // One good entry does not save a list that also holds a number.
         r.insert(QStringLiteral("models"), QJsonArray{QStringLiteral("X"), 11});
     },
     "\"models\" holds something"},
    {"no_spanish", [](QJsonObject& r) { removeKey(r, "es"); }, "no \"es\""},
    {"portuguese_not_object", [](QJsonObject& r) { r.insert(QStringLiteral("pt"), QJsonArray{}); },
     "\"pt\" is not an object"},
    {"no_english_event",
     [](QJsonObject& r) { setInLanguage(r, "en", "event", QJsonValue::Undefined); },
     "en: no \"event\""},
    {"empty_event", [](QJsonObject& r) { setInLanguage(r, "pt", "event", QString()); },
     "pt: the event has no name"},
    {"no_parts", [](QJsonObject& r) { setInLanguage(r, "es", "parts", QJsonValue::Undefined); },
     "es: no \"parts\""},
    {"rails_not_list",
     [](QJsonObject& r) { setInLanguage(r, "pt", "rails", QStringLiteral("VCC")); },
     "\"rails\" is not a list"},
    {"part_not_text",
     [](QJsonObject& r) { setInLanguage(r, "en", "parts", QJsonArray{QJsonValue()}); },
     "\"parts\" holds something"},
    {"bad_specificity",
     [](QJsonObject& r) { r.insert(QStringLiteral("specificity"), QStringLiteral("vague")); },
     "specificity \"vague\" is not concrete or generic"},
    {"specificity_not_text", [](QJsonObject& r) { r.insert(QStringLiteral("specificity"), 2); },
     "\"specificity\" is not a text"},
    {"explains_not_list",
     [](QJsonObject& r) { r.insert(QStringLiteral("explains"), QStringLiteral("first-rule")); },
     "\"explains\" is not a list"},
    {"explains_unknown_rule",
     [](QJsonObject& r) {
         // Each "explains" entry must be the id of some rule in the document, and no rule has this
         // one.
         r.insert(QStringLiteral("explains"), QJsonArray{QStringLiteral("no-such-rule")});
     },
     "\"explains\" names no rule \"no-such-rule\""},
    {"explains_itself",
     [](QJsonObject& r) {
         // The spoiled rule is "second-rule", so it would explain itself.
         r.insert(QStringLiteral("explains"), QJsonArray{QStringLiteral("second-rule")});
     },
     "names the rule itself"},
    {"must_match_not_list",
     [](QJsonObject& r) { r.insert(QStringLiteral("mustMatch"), QStringLiteral("SMC PANIC")); },
     "\"mustMatch\" is not a list"},
    {"must_match_missed",
     [](QJsonObject& r) {
         // mustMatch lists excerpts the match must take. The literal "SMC PANIC" does not take
         // lower-case "smc panic", so literal matching is case-sensitive.
         r.insert(QStringLiteral("mustMatch"), QJsonArray{QStringLiteral("smc panic")});
     },
     "the match misses \"smc panic\", which is in \"mustMatch\""},
    {"must_not_match_taken",
     [](QJsonObject& r) {
         // The excerpt contains "SMC PANIC" in the middle, so the literal takes it even though
         // mustNotMatch forbids it.
         r.insert(QStringLiteral("mustNotMatch"), QJsonArray{QStringLiteral("x SMC PANIC x")});
     },
     "the match takes \"x SMC PANIC x\", which is in \"mustNotMatch\""},
    {"excerpt_of_two_lines",
     [](QJsonObject& r) {
         // An excerpt that spans two lines is refused, just like a literal with a line end.
         r.insert(QStringLiteral("mustMatch"), QJsonArray{QStringLiteral("SMC PANIC\nnext")});
     },
     "holds a line end"},
    {"excerpt_not_text",
     [](QJsonObject& r) { r.insert(QStringLiteral("mustNotMatch"), QJsonArray{false}); },
     "\"mustNotMatch\" holds something"},
};

// Runs once for each entry of kBadRules.
class BadRuleTest : public ::testing::TestWithParam<BadRuleCase> {};

TEST_P(BadRuleTest, RefusesTheWholeDocumentNamingTheRule)
{
    const BadRuleCase& c = GetParam();
    // The bad rule starts out complete, with the id "second-rule", before the case spoils it.
    QJsonObject bad = literalRule(QStringLiteral("second-rule"), QStringLiteral("SMC PANIC"));
    c.spoil(bad);
    // Good rules before and after it do not save the document.
    const QJsonArray rules{literalRule(QStringLiteral("first-rule"), QStringLiteral("AOP PANIC")),
                           bad,
                           regexRule(QStringLiteral("third-rule"), QStringLiteral("SEP.*panic"))};
    QString error;
    // A refusal gives no database at all; the reason comes back only through `error`.
    EXPECT_FALSE(FaultDatabase::fromJson(documentBytes(rules), &error).has_value());
    // Rules are numbered from 1 in the error, so the middle rule is "rule 2".
    EXPECT_TRUE(error.startsWith(QLatin1String("rule 2"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    // The quoted id is expected only while it is still a text and the case name lacks "id", which
    // skips the no_id, id_not_text and empty_id cases.
    if (bad.value(QLatin1String("id")).isString() && !QByteArray(c.name).contains("id")) {
        EXPECT_TRUE(error.contains(QLatin1String("\"second-rule\""))) << error.toStdString();
    }
}

// Each case's name becomes the gtest parameter name, so every name must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadRuleTest, ::testing::ValuesIn(kBadRules),
                         [](const auto& info) { return std::string(info.param.name); });

// Ids must be unique across rules. The third rule reuses "smc" from the first, although a good
// rule stands between them.
TEST(FaultDatabaseTest, ADuplicateIdRefusesTheWholeDocument)
{
    const QJsonArray rules{literalRule(QStringLiteral("smc"), QStringLiteral("SMC PANIC")),
                           literalRule(QStringLiteral("aop"), QStringLiteral("AOP PANIC")),
                           regexRule(QStringLiteral("smc"), QStringLiteral("SMC.*assert"))};
    QString error;
    EXPECT_FALSE(FaultDatabase::fromJson(documentBytes(rules), &error).has_value());
    // The whole text is compared: the position counts from 1, and the id is quoted.
    EXPECT_EQ(error, QStringLiteral("rule 3 \"smc\": the id is used by an earlier rule"));
}

struct BadDocumentCase {
    const char* name;
    QByteArray json;
    const char* reason;
    friend void PrintTo(const BadDocumentCase& c, std::ostream* os) { *os << c.name; }
};

class BadDocumentTest : public ::testing::TestWithParam<BadDocumentCase> {};

// Whole-document refusals: each case gives raw bytes, so JSON that cannot be parsed can be tested
// too.
TEST_P(BadDocumentTest, IsRefusedWithItsReason)
{
    const BadDocumentCase& c = GetParam();
    QString error;
    EXPECT_FALSE(FaultDatabase::fromJson(c.json, &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
}

// One complete rule as compact JSON, pasted into the raw documents below as text; it is built
// before any test runs.
const QByteArray kRule = QJsonDocument(literalRule(QStringLiteral("r"), QStringLiteral("SMC")))
                             .toJson(QJsonDocument::Compact);

// An empty, cut-short or HTML body is "not JSON", and a top-level list is not an object. The
// format must be the number 1, and the date must be a real year-first date; the status style is
// refused. The last case follows a good rule with a string, which is reported as rule 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDocumentTest,
    ::testing::Values(
        BadDocumentCase{"empty", "", "not JSON"},
        BadDocumentCase{"cut_short", R"({"format": 1, "date": "2026-12-01", "rules": [)",
                        "not JSON"},
        BadDocumentCase{"html_page", "<html><body>404</body></html>", "not JSON"},
        BadDocumentCase{"a_list", "[1, 2]", "not an object"},
        BadDocumentCase{"no_format", R"({"date": "2026-12-01", "rules": []})", "no \"format\""},
        BadDocumentCase{"format_2", R"({"format": 2, "date": "2026-12-01", "rules": []})",
                        "format 2 is not format 1"},
        BadDocumentCase{"format_as_text", R"({"format": "1", "date": "2026-12-01", "rules": []})",
                        "is not format 1"},
        BadDocumentCase{"no_date", R"({"format": 1, "rules": []})", "no \"date\""},
        BadDocumentCase{"status_style_date", R"({"format": 1, "date": "01/12/2026", "rules": []})",
                        "is not a date"},
        BadDocumentCase{"impossible_date", R"({"format": 1, "date": "2026-02-30", "rules": []})",
                        "is not a date"},
        BadDocumentCase{"no_rules", R"({"format": 1, "date": "2026-12-01"})", "no \"rules\""},
        BadDocumentCase{"rules_not_list", R"({"format": 1, "date": "2026-12-01", "rules": {}})",
                        "\"rules\" is not a list"},
        BadDocumentCase{
            "rule_not_object",
            R"({"format": 1, "date": "2026-12-01", "rules": [)" + kRule + R"(, "SMC"]})",
            "rule 2 is not an object"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the keys read beyond the basic rule fields: specificity, explains, mustMatch,
// mustNotMatch and the document-level bootStarts list.
TEST(FaultDatabaseTest, ReadsSpecificityExplanationsExcerptsAndBootStarts)
{
    QJsonObject sensor =
        regexRule(QStringLiteral("sensor"), QStringLiteral("Missing sensor\\(s\\):.*\\bTG0B\\b"));
    sensor.insert(QStringLiteral("specificity"), QStringLiteral("concrete"));
    // The sensor explains one rule placed before it and one placed after it, so ids are resolved
    // across the whole list.
    sensor.insert(QStringLiteral("explains"),
                  QJsonArray{QStringLiteral("watchdog"), QStringLiteral("panic")});
    sensor.insert(QStringLiteral("mustMatch"),
                  QJsonArray{QStringLiteral("Missing sensor(s): TG0B")});
    // The trailing X removes the word boundary after TG0B, so the regex does not take this excerpt
    // and the document is accepted.
    sensor.insert(QStringLiteral("mustNotMatch"),
                  QJsonArray{QStringLiteral("Missing sensor(s): TG0BX")});
    QJsonObject watchdog = literalRule(QStringLiteral("watchdog"), QStringLiteral("watchdog"));
    watchdog.insert(QStringLiteral("specificity"), QStringLiteral("generic"));
    QJsonObject panic = literalRule(QStringLiteral("panic"), QStringLiteral("panic("));
    panic.insert(QStringLiteral("specificity"), QStringLiteral("generic"));
    // The panic rule also explains watchdog, which gives watchdog two explainers.
    panic.insert(QStringLiteral("explains"), QJsonArray{QStringLiteral("watchdog")});
    // The order watchdog, sensor, panic fixes their indexes at 0, 1 and 2.
    QJsonObject document = documentJson({watchdog, sensor, panic});
    // This boot start has only an id, a match, models and an excerpt: no severity, confidence or
    // language texts, which every rule must have. The excerpt fits "^:: [\w-]+ boot rom" because
    // the hyphenated word is taken by [\w-]+.
    QJsonObject banner{
        {QStringLiteral("id"), QStringLiteral("rom")},
        {QStringLiteral("match"),
         QJsonObject{{QStringLiteral("regex"), QStringLiteral("^:: [\\w-]+ boot rom")}}},
        {QStringLiteral("models"), QJsonArray{QStringLiteral("X")}},
        {QStringLiteral("mustMatch"), QJsonArray{QStringLiteral(":: HBR-7 boot rom, build 2")}}};
    // bootStarts is a document-level key beside "rules".
    document.insert(QStringLiteral("bootStarts"), QJsonArray{banner});

    QString error;
    const std::optional<FaultDatabase> database =
        FaultDatabase::fromJson(QJsonDocument(document).toJson(), &error);
    ASSERT_TRUE(database.has_value()) << error.toStdString();
    EXPECT_EQ(database->rule(0).specificity, FaultSpecificity::Generic);
    EXPECT_EQ(database->rule(1).specificity, FaultSpecificity::Concrete);
    EXPECT_EQ(database->rule(1).explains,
              (QStringList{QStringLiteral("watchdog"), QStringLiteral("panic")}));
    EXPECT_EQ(database->rule(1).mustMatch.size(), 1);
    EXPECT_EQ(database->rule(1).mustNotMatch.size(), 1);
    // Who explains whom, by index: the watchdog by the sensor and the panic.
    EXPECT_EQ(database->explainersOf(0), (std::vector<int>{1, 2}));
    // No rule names the sensor.
    EXPECT_TRUE(database->explainersOf(1).empty());
    EXPECT_EQ(database->explainersOf(2), (std::vector<int>{1}));
    // Boot starts are no rules: they raise no event.
    EXPECT_EQ(database->size(), 3);
    // The entry did not count in size(); 1u matches the container's unsigned size type.
    ASSERT_EQ(database->bootStartRules().size(), 1u);
    const FaultRule& start = database->bootStartRules().front();
    EXPECT_EQ(start.id, QStringLiteral("rom"));
    EXPECT_TRUE(start.isRegex);
    EXPECT_EQ(start.models, QStringList{QStringLiteral("X")});
}

// A document with only the basic keys: specificity defaults to concrete, explains and excerpts are
// empty, and there are no boot starts.
TEST(FaultDatabaseTest, ADocumentWithoutTheNewerKeysReadsAsBefore)
{
    const FaultDatabase database =
        test::databaseOf({literalRule(QStringLiteral("smc"), QStringLiteral("SMC PANIC")),
                          regexRule(QStringLiteral("sep"), QStringLiteral("SEP.*panic"))});
    ASSERT_EQ(database.size(), 2);
    for (int i = 0; i < database.size(); ++i) {
        EXPECT_EQ(database.rule(i).specificity, FaultSpecificity::Concrete);
        EXPECT_TRUE(database.rule(i).explains.isEmpty());
        EXPECT_TRUE(database.explainersOf(i).empty());
        EXPECT_TRUE(database.rule(i).mustMatch.isEmpty());
    }
    EXPECT_TRUE(database.bootStartRules().empty());
}

TEST(FaultDatabaseTest, RulesThatExplainEachOtherInACircleAreRefused)
{
    auto explaining = [](const char* id, const char* literal, const char* explained) {
        QJsonObject rule = literalRule(QLatin1String(id), QLatin1String(literal));
        rule.insert(QStringLiteral("explains"), QJsonArray{QLatin1String(explained)});
        return rule;
    };
    // a explains b, b explains c and c explains a, so following explains from any of them comes
    // back to it. The "free" rule is outside the circle.
    const QJsonArray rules{literalRule(QStringLiteral("free"), QStringLiteral("x1")),
                           explaining("a", "a1", "b"), explaining("b", "b1", "c"),
                           explaining("c", "c1", "a")};
    QString error;
    EXPECT_FALSE(FaultDatabase::fromJson(documentBytes(rules), &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("\"explains\" leads back to it")))
        << error.toStdString();
}

struct BadBootStartCase {
    const char* name;
    const char* bootStarts;  // the document's "bootStarts" value
    const char* reason;
    friend void PrintTo(const BadBootStartCase& c, std::ostream* os) { *os << c.name; }
};

class BadBootStartTest : public ::testing::TestWithParam<BadBootStartCase> {};

TEST_P(BadBootStartTest, RefusesTheWholeDocument)
{
    const BadBootStartCase& c = GetParam();
    // Raw JSON is built around one good rule, so only the bootStarts value can cause the refusal.
    const QByteArray json = R"({"format": 1, "date": "2026-12-01", "rules": [)" + kRule +
                            R"(], "bootStarts": )" + c.bootStarts + "}";
    QString error;
    EXPECT_FALSE(FaultDatabase::fromJson(json, &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
}

// Boot starts are numbered from 1 in the error, with the quoted id after the number once it is
// known. A duplicate is reported against "an earlier one", not "an earlier rule", and excerpts are
// checked as they are for rules.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBootStartTest,
    ::testing::Values(
        BadBootStartCase{"not_a_list", R"({"id": "a"})", "\"bootStarts\" is not a list"},
        BadBootStartCase{"entry_not_object", R"(["boot"])", "boot start 1 is not an object"},
        BadBootStartCase{"no_id", R"([{"match": {"literal": "ROM"}}])", "boot start 1: no \"id\""},
        BadBootStartCase{"no_match", R"([{"id": "rom"}])", "boot start 1 \"rom\": no \"match\""},
        BadBootStartCase{"regex_not_compiling",
                         R"([{"id": "rom", "match": {"regex": "boot (rom"}}])", "does not compile"},
        BadBootStartCase{"matching_every_line", R"([{"id": "rom", "match": {"regex": "x*"}}])",
                         "matches an empty line"},
        BadBootStartCase{"duplicate_id",
                         R"([{"id": "rom", "match": {"literal": "A1"}},
                             {"id": "rom", "match": {"literal": "B1"}}])",
                         "boot start 2 \"rom\": the id is used by an earlier one"},
        BadBootStartCase{
            "excerpt_missed",
            R"([{"id": "rom", "match": {"literal": "boot rom"}, "mustMatch": ["BOOT ROM"]}])",
            "the match misses \"BOOT ROM\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultDatabaseTest, NoRulesIsAGoodDocument)
{
    const std::optional<FaultDatabase> database =
        FaultDatabase::fromJson(R"({"format": 1, "date": "2026-12-01", "rules": []})");
    ASSERT_TRUE(database.has_value());
    // An empty rules list is a good document, and its date is still read.
    EXPECT_TRUE(database->isEmpty());
    EXPECT_EQ(database->date(), QDate(2026, 12, 1));
}

}  // namespace
}  // namespace qv
