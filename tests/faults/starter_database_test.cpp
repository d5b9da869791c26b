// The starter database built into the program: complete in the three languages,
// every rule's own excerpts as the matcher sees them, and the right events listed
// for log excerpts and for the simulated device's two boots.

#include <gtest/gtest.h>

#include <algorithm>

#include "FaultTestData.h"
#include "SampleBootLog.h"
#include "faults/BootStartMatcher.h"
#include "faults/FaultLineFeed.h"
#include "faults/FaultMatcher.h"

namespace qv {
namespace {

// This is a shorthand for the built-in database that every test below reads.
const FaultDatabase& starter() { return FaultDatabase::builtIn(); }

TEST(StarterDatabaseTest, IsAcceptedAndComplete)
{
    QString error;
    // Parsing the built-in JSON again must succeed and give as many rules as the database built
    // into the program.
    const std::optional<FaultDatabase> parsed =
        FaultDatabase::fromJson(FaultDatabase::builtInJson(), &error);
    ASSERT_TRUE(parsed.has_value()) << error.toStdString();
    EXPECT_EQ(parsed->size(), starter().size());
    EXPECT_TRUE(starter().date().isValid());
    for (const FaultRule& rule : starter().rules()) {
        // Languages are numbered 1 to 3. Language 2 serves as the reference, so equal counts
        // against it make every language list the same number of parts and rails.
        for (int language = 1; language <= 3; ++language) {
            const FaultTexts& texts = rule.textsFor(language);
            EXPECT_FALSE(texts.event.trimmed().isEmpty()) << rule.id.toStdString() << language;
            EXPECT_FALSE(texts.parts.isEmpty()) << rule.id.toStdString() << language;
            // Each language lists as many parts and rails as the others.
            EXPECT_EQ(texts.parts.size(), rule.textsFor(2).parts.size()) << rule.id.toStdString();
            EXPECT_EQ(texts.rails.size(), rule.textsFor(2).rails.size()) << rule.id.toStdString();
        }
        // A rule of Fault severity must name at least one rail. Checking language 2 is enough,
        // since the loop above made the counts equal.
        if (rule.severity == FaultSeverity::Fault) {
            EXPECT_FALSE(rule.textsFor(2).rails.isEmpty()) << rule.id.toStdString();
        }
        // Each model a rule lists must be one the test data knows. A misspelt model would
        // otherwise make the rule silently apply to no device.
        for (const QString& model : rule.models) {
            EXPECT_TRUE(test::modelList().contains(model))
                << rule.id.toStdString() << ": " << model.toStdString();
        }
    }
}

TEST(StarterDatabaseTest, HoldsTheWellKnownCasesAndSaysHowSureItIs)
{
    // These are well-known cases, so each must be present under its exact id. indexOf returns a
    // negative value when the id is missing.
    const char* const ids[] = {
        "missing-sensor-mic1", "missing-sensor-prs0", "missing-sensor-tg0b",
        "missing-sensor-tg0v", "missing-sensor-als",  "smc-panic",
        "aop-panic",           "i2c-bus-held-low",    "storage-timeout",
        "baseband-panic",      "sep-panic",           "watchdog-no-checkins"};
    for (const char* id : ids) EXPECT_GE(starter().indexOf(QLatin1String(id)), 0) << id;
    int established = 0;
    int firstGuesses = 0;
    for (const FaultRule& rule : starter().rules())
        (rule.confidence == FaultConfidence::Established ? established : firstGuesses)++;
    EXPECT_GT(established, 0);
    EXPECT_GT(firstGuesses, 0);
}

// Each rule's "mustMatch" and "mustNotMatch" lines, through the matcher with every
// other rule beside it (its quick search for literals included), for every model.
TEST(StarterDatabaseTest, EveryRuleTakesItsExcerptsAndLeavesItsCounterExamples)
{
    // Each matcher is built from the same list it is checked against, so a position in set.rules
    // is the index the matcher reports.
    const FaultMatcher everyRule(starter(), QString());
    const FaultMatcher everyStart(starter().bootStartRules(), QString());
    struct Set {
        const char* what;
        const std::vector<FaultRule>& rules;
        const FaultMatcher& matcher;
    };
    for (const Set& set : {Set{"rule", starter().rules(), everyRule},
                           Set{"boot start", starter().bootStartRules(), everyStart}}) {
        for (int index = 0; index < static_cast<int>(set.rules.size()); ++index) {
            const FaultRule& rule = set.rules[static_cast<size_t>(index)];
            SCOPED_TRACE(std::string(set.what) + " " + rule.id.toStdString());
            EXPECT_FALSE(rule.mustMatch.isEmpty());
            EXPECT_FALSE(rule.mustNotMatch.isEmpty());
            // A line counts as correctly handled when the rule takes it exactly when it comes from
            // mustMatch. Comparing the list pointers tells the two lists apart.
            for (const QStringList* list : {&rule.mustMatch, &rule.mustNotMatch}) {
                for (const QString& line : *list) {
                    // The full matcher is used rather than the rule alone, so an excerpt must also
                    // pass the matcher's literal search before its regex runs.
                    const std::vector<int> hits = set.matcher.matchLine(line);
                    const bool taken = std::find(hits.begin(), hits.end(), index) != hits.end();
                    EXPECT_EQ(taken, list == &rule.mustMatch) << line.toStdString();
                }
            }
        }
    }
}

// Every built-in regex names words a line must hold, so that a line holding none of
// them runs no regex at all: a device that floods the line costs a literal search.
TEST(StarterDatabaseTest, NoRegexRunsOnEveryLine)
{
    // Zero for both the rules and the boot starts means every built-in regex has a required
    // literal that gates it.
    EXPECT_EQ(FaultMatcher(starter(), QString()).unfilteredRegexCount(), 0);
    EXPECT_EQ(FaultMatcher(starter().bootStartRules(), QString()).unfilteredRegexCount(), 0);
}

TEST(StarterDatabaseTest, ExplainedRulesAreGenericOrNamedAfterACause)
{
    // A rule explained by others is a symptom: the panel lists it below its causes.
    for (int index = 0; index < starter().size(); ++index) {
        // Each rule that explains this one must have a specificity value no greater than the rule
        // it explains.
        for (const int explainer : starter().explainersOf(index)) {
            const FaultRule& cause = starter().rule(explainer);
            const FaultRule& symptom = starter().rule(index);
            EXPECT_LE(static_cast<int>(cause.specificity), static_cast<int>(symptom.specificity))
                << cause.id.toStdString() << " explains " << symptom.id.toStdString();
        }
    }
    // The sample log's test below needs at least two boot-start rules, one per banner.
    EXPECT_GE(starter().bootStartRules().size(), 2u);
}

// --- Log excerpts ------------------------------------------------------------------

struct ExcerptCase {
    // The model is passed as is, so an empty model takes every rule.
    const char* name;
    QString model;
    QString log;
    QStringList raises;     // every one of these is found
    QStringList notRaised;  // none of these is
    friend void PrintTo(const ExcerptCase& c, std::ostream* os) { *os << c.name; }
};

class ExcerptTest : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(ExcerptTest, RaisesItsEventsAndNoOthers)
{
    const ExcerptCase& c = GetParam();
    // The calls go in this order: setDatabase, then feed, then flush, which hands over a last line
    // still held without its end, and finishNow. Only then is events() read. Excerpts that end in
    // a lone \r rely on the flush.
    FaultLineFeed feed;
    feed.setDatabase(starter(), c.model);
    feed.feed(c.log.toUtf8());
    feed.flush();
    feed.finishNow();
    QStringList found;
    // Event rule numbers are indices into the starter database.
    for (const FaultEvent& event : feed.events()) found.append(starter().rule(event.rule).id);
    for (const QString& id : c.raises) {
        // Each id a case names must exist. Otherwise a misspelt id in notRaised would pass without
        // testing anything.
        EXPECT_GE(starter().indexOf(id), 0) << id.toStdString();
        EXPECT_TRUE(found.contains(id))
            << id.toStdString() << " in " << found.join(' ').toStdString();
    }
    for (const QString& id : c.notRaised) {
        EXPECT_GE(starter().indexOf(id), 0) << id.toStdString();
        EXPECT_FALSE(found.contains(id)) << id.toStdString();
    }
}

// The lines end in \r\n, so the rules must match with the \r still present or removed by the feed.
const QString kThermalPanic = QStringLiteral(
    "panic(cpu 2 caller 0xfffffff02a1c4b58): userspace watchdog timeout: no successful checkins "
    "from thermalmonitord in 180 seconds\r\n"
    "service: thermalmonitord, total successful checkins since load (3600 seconds ago): 354\r\n");

// In thermal_watchdog_with_mic1, the explaining chain keeps the watchdog symptoms off the list,
// leaving only the sensor and the kernel panic. Inside-a-word cases fail on word boundaries, as
// mic12 and xTG0B show. Model 8 drops the TG0B rule, while an empty model keeps it. In
// separator_is_not_sep, \bsep\b cannot match inside "separator".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExcerptTest,
    ::testing::Values(
        // The missing sensor explains the thermal monitor's watchdog, which explains
        // the generic watchdog: one cause listed, and the panic it led to.
        ExcerptCase{"thermal_watchdog_with_mic1",
                    "X",
                    kThermalPanic + "Missing sensor(s): mic1\r\n",
                    {"kernel-panic", "missing-sensor-mic1"},
                    {"watchdog-no-checkins", "thermal-monitor-watchdog", "missing-sensor-other",
                     "missing-sensor-prs0", "missing-sensor-tg0b", "smc-panic"}},
        ExcerptCase{"thermal_watchdog_alone",
                    "X",
                    kThermalPanic,
                    {"kernel-panic", "thermal-monitor-watchdog"},
                    {"watchdog-no-checkins"}},
        ExcerptCase{"sensor_name_unknown_to_the_database",
                    "X",
                    "Missing sensor(s): QZ7T\n",
                    {"missing-sensor-other"},
                    {"missing-sensor-tg0b"}},
        ExcerptCase{"several_sensors_one_line",
                    "11 Pro",
                    kThermalPanic + "Missing sensor(s): TG0B TG0V prs0 ALS\n",
                    {"missing-sensor-tg0b", "missing-sensor-tg0v", "missing-sensor-prs0",
                     "missing-sensor-als"},
                    {"missing-sensor-mic1", "missing-sensor-mic2"}},
        ExcerptCase{"battery_sensor_not_for_an_old_model",
                    "8",
                    "Missing sensor(s): TG0B mic1\n",
                    {"missing-sensor-mic1"},
                    {"missing-sensor-tg0b"}},
        ExcerptCase{"battery_sensor_with_no_model_chosen",
                    "",
                    "Missing sensor(s): TG0B\n",
                    {"missing-sensor-tg0b"},
                    {}},
        ExcerptCase{"sensor_name_inside_a_word",
                    "11",
                    "Missing sensor(s): mic12 xTG0B\n",
                    {},
                    {"missing-sensor-mic1", "missing-sensor-tg0b"}},
        ExcerptCase{"sensor_named_outside_the_list",
                    "11",
                    "audio: mic1 gain 12 dB\nbattery TG0B 31.2 C\n",
                    {},
                    {"missing-sensor-mic1", "missing-sensor-tg0b"}},
        ExcerptCase{"smc_panic",
                    "",
                    "panic(cpu 0 caller 0xfffffff0): SMC PANIC - ASSERTION FAILED\n",
                    {"smc-panic", "kernel-panic"},
                    {"aop-panic"}},
        ExcerptCase{"smc_in_lower_case_is_no_panic",
                    "",
                    "smc panic handler installed\n",
                    {},
                    {"smc-panic"}},
        ExcerptCase{
            "aop_panic", "", "AOP PANIC - sensor hub stopped\r", {"aop-panic"}, {"smc-panic"}},
        ExcerptCase{"i2c_held_low",
                    "",
                    "i2c3::_checkBusStatus SDA low by device 0x36\n",
                    {"i2c-bus-held-low"},
                    {}},
        ExcerptCase{
            "i2c_scl_low", "", "I2C bus 1: SCL stuck low after reset\n", {"i2c-bus-held-low"}, {}},
        ExcerptCase{"i2c_fine", "", "i2c0: sda 400 kHz, scl high\n", {}, {"i2c-bus-held-low"}},
        ExcerptCase{
            "nand_timeout", "", "nand: command timeout on die 2\n", {"storage-timeout"}, {}},
        ExcerptCase{"nvme_timeout",
                    "",
                    "AppleNVMe: NVMe controller timed out waiting for ready\n",
                    {"storage-timeout"},
                    {}},
        ExcerptCase{
            "ans_timeout", "", "ANS2 firmware time out, resetting\n", {"storage-timeout"}, {}},
        ExcerptCase{"storage_without_timeout",
                    "",
                    "nand: controller up, 4 dies, 256 GB\n",
                    {},
                    {"storage-timeout"}},
        ExcerptCase{"baseband_panic",
                    "",
                    "Baseband (BB) crashed: assertion in modem firmware\n",
                    {"baseband-panic"},
                    {"sep-panic"}},
        ExcerptCase{
            "baseband_ready", "", "baseband: ready, firmware 5.01\n", {}, {"baseband-panic"}},
        ExcerptCase{
            "sep_panic", "", "SEP Panic: :sepos: assertion failed\n", {"sep-panic"}, {"smc-panic"}},
        ExcerptCase{"sep_panic_lower_case", "", "sep panic reported\n", {"sep-panic"}, {}},
        ExcerptCase{"separator_is_not_sep", "", "separator panic\n", {}, {"sep-panic"}},
        ExcerptCase{"watchdog_fine",
                    "",
                    "watchdog: check-in from thermalmond ok\n",
                    {},
                    {"watchdog-no-checkins", "thermal-monitor-watchdog"}},
        ExcerptCase{"sample_device_watchdog",
                    "",
                    "reason: watchdog expired: thermalmond stopped checking in (180 s)\n",
                    {"thermal-monitor-watchdog"},
                    {"watchdog-no-checkins", "kernel-panic"}},
        ExcerptCase{"wifi_chip_and_its_watchdog",
                    "",
                    "halv,wlan-pcie: firmware trap, not responding\n"
                    "panic(cpu 1 caller 0xfffffff0): userspace watchdog timeout: no successful "
                    "checkins from wifid\n",
                    {"wifi-not-answering", "kernel-panic"},
                    {"watchdog-wifid", "watchdog-no-checkins"}},
        ExcerptCase{"charging_port_short",
                    "",
                    "usb: vbus overcurrent (2.9 A), charger input off\n",
                    {"charging-overcurrent"},
                    {"pmu-fault", "battery-not-detected"}},
        ExcerptCase{"face_id_only_where_there_is_one",
                    "8",
                    "pearl: projector not responding\nmesa: sensor not responding\n",
                    {"touch-id-error"},
                    {"face-id-error"}},
        ExcerptCase{"plain_boot",
                    "X",
                    "lanternboot 4.21.7\ndram: 6144 MB\npmu: battery 3.872 V\nusb: vbus present\n",
                    {},
                    {"kernel-panic", "smc-panic", "i2c-bus-held-low", "missing-sensor-mic1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The boots are found with the database's own boot-start rules for model 11. The same boundaries
// are then given to the feed, and its events are checked rule by rule and in order.
TEST(StarterDatabaseTest, TheSimulatedDevicesTwoBootsListTheirCausesAtTheirLines)
{
    const QString log = QString::fromStdString(devsim::sampleBootLog());
    const QStringList lines = log.split(QLatin1Char('\n'));
    // The boots begin where the database's boot starts say.
    const BootStartMatcher starts(starter(), QStringLiteral("11"));
    QList<qint64> bootStarts;
    for (qsizetype line = 0; line < lines.size(); ++line)
        if (starts.startsBoot(lines[line])) bootStarts.append(line);
    ASSERT_EQ(bootStarts.size(), 2);
    // The first banner is at index 3, the log's fourth line.
    EXPECT_EQ(bootStarts[0], 3);
    EXPECT_TRUE(lines[bootStarts[1]].startsWith(QStringLiteral(":: HBR-7 boot rom")));
    // The second boot's banner is its fourth line, as the first's.
    EXPECT_EQ(QString::fromStdString(devsim::sampleBoots().front()).count(QLatin1Char('\n')),
              bootStarts[1] - 3);

    FaultLineFeed feed;
    feed.setDatabase(starter(), QStringLiteral("11"));
    // The feed gets the boot boundaries so that a cause explains a watchdog only within its own
    // boot, as the expected list below relies on.
    feed.setBootStarts(bootStarts);
    feed.feed(log.toUtf8());
    feed.flush();
    feed.finishNow();
    QStringList listed;
    for (const FaultEvent& event : feed.events()) {
        const FaultRule& rule = starter().rule(event.rule);
        listed.append(rule.id);
        // Each line it names really holds what raised it.
        for (const qint64 line : event.lines) {
            ASSERT_LT(line, lines.size());
            // Each named line is checked with a matcher holding only this rule, with no model and
            // no other rules, so the line must genuinely match the rule's own pattern.
            const FaultMatcher alone(
                test::databaseOf({rule.isRegex ? test::regexRule(rule.id, rule.pattern)
                                               : test::literalRule(rule.id, rule.pattern)}),
                QString());
            EXPECT_EQ(alone.matchLine(lines[line]).size(), 1u)
                << rule.id.toStdString() << " at " << lines[line].toStdString();
        }
    }
    // The causes first, in the order they happened; each watchdog explained by the
    // cause in its boot; the two panics last.
    EXPECT_EQ(listed, (QStringList{"missing-sensor-tg0b", "i2c-bus-held-low", "storage-timeout",
                                   "charging-overcurrent", "wifi-not-answering", "kernel-panic"}))
        << listed.join(' ').toStdString();
    // eventFor looks up the event by rule index. The kernel panic must come once in each boot: one
    // line before the second banner and one after it.
    const FaultEvent* panic = feed.eventFor(starter().indexOf(QStringLiteral("kernel-panic")));
    ASSERT_NE(panic, nullptr);
    EXPECT_EQ(panic->count, 2);
    // value() returns 0 for a missing entry. If the event held only one line, the second check
    // would fail rather than crash.
    EXPECT_LT(panic->lines.value(0), bootStarts[1]);
    EXPECT_GT(panic->lines.value(1), bootStarts[1]);
}

}  // namespace
}  // namespace qv
