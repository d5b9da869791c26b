// The starter database built into the program: complete in the three languages, and
// raising the right events on log excerpts and on the simulated device's boot log.

#include <gtest/gtest.h>

#include "FaultTestData.h"
#include "SampleBootLog.h"
#include "faults/FaultLineFeed.h"
#include "faults/FaultMatcher.h"

namespace qv {
namespace {

const FaultDatabase& starter() { return FaultDatabase::builtIn(); }

TEST(StarterDatabaseTest, IsAcceptedAndComplete)
{
    QString error;
    const std::optional<FaultDatabase> parsed =
        FaultDatabase::fromJson(FaultDatabase::builtInJson(), &error);
    ASSERT_TRUE(parsed.has_value()) << error.toStdString();
    EXPECT_EQ(parsed->size(), starter().size());
    EXPECT_TRUE(starter().date().isValid());
    for (const FaultRule& rule : starter().rules()) {
        for (int language = 1; language <= 3; ++language) {
            const FaultTexts& texts = rule.textsFor(language);
            EXPECT_FALSE(texts.event.trimmed().isEmpty()) << rule.id.toStdString() << language;
            EXPECT_FALSE(texts.parts.isEmpty()) << rule.id.toStdString() << language;
            // Each language lists as many parts and rails as the others.
            EXPECT_EQ(texts.parts.size(), rule.textsFor(2).parts.size()) << rule.id.toStdString();
            EXPECT_EQ(texts.rails.size(), rule.textsFor(2).rails.size()) << rule.id.toStdString();
        }
        if (rule.severity == FaultSeverity::Fault) {
            EXPECT_FALSE(rule.textsFor(2).rails.isEmpty()) << rule.id.toStdString();
        }
        for (const QString& model : rule.models) {
            EXPECT_TRUE(test::modelList().contains(model))
                << rule.id.toStdString() << ": " << model.toStdString();
        }
    }
}

TEST(StarterDatabaseTest, HoldsTheWellKnownCasesAndSaysHowSureItIs)
{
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

// --- Log excerpts ------------------------------------------------------------------

struct ExcerptCase {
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
    FaultLineFeed feed;
    feed.setDatabase(starter(), c.model);
    feed.feed(c.log.toUtf8());
    feed.flush();
    feed.finishNow();
    QStringList found;
    for (const FaultEvent& event : feed.events()) found.append(starter().rule(event.rule).id);
    for (const QString& id : c.raises) {
        EXPECT_GE(starter().indexOf(id), 0) << id.toStdString();
        EXPECT_TRUE(found.contains(id))
            << id.toStdString() << " in " << found.join(' ').toStdString();
    }
    for (const QString& id : c.notRaised) {
        EXPECT_GE(starter().indexOf(id), 0) << id.toStdString();
        EXPECT_FALSE(found.contains(id)) << id.toStdString();
    }
}

const QString kThermalPanic = QStringLiteral(
    "panic(cpu 2 caller 0xfffffff02a1c4b58): userspace watchdog timeout: no successful checkins "
    "from thermalmonitord in 180 seconds\r\n"
    "service: thermalmonitord, total successful checkins since load (3600 seconds ago): 354\r\n");

INSTANTIATE_TEST_SUITE_P(
    Cases, ExcerptTest,
    ::testing::Values(
        ExcerptCase{"thermal_watchdog_with_mic1",
                    "X",
                    kThermalPanic + "Missing sensor(s): mic1\r\n",
                    {"kernel-panic", "watchdog-no-checkins", "thermal-monitor-watchdog",
                     "missing-sensor-mic1"},
                    {"missing-sensor-prs0", "missing-sensor-tg0b", "smc-panic"}},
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
                    {"watchdog-no-checkins", "thermal-monitor-watchdog"},
                    {"kernel-panic"}},
        ExcerptCase{"plain_boot",
                    "X",
                    "lanternboot 4.21.7\ndram: 6144 MB\npmu: battery 3.872 V\nusb: vbus present\n",
                    {},
                    {"kernel-panic", "smc-panic", "i2c-bus-held-low", "missing-sensor-mic1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StarterDatabaseTest, TheSimulatedDevicesLogRaisesSeveralEventsAtTheirLines)
{
    const QString log = QString::fromStdString(devsim::sampleBootLog());
    const QStringList lines = log.split(QLatin1Char('\n'));
    FaultLineFeed feed;
    feed.setDatabase(starter(), QStringLiteral("11"));
    feed.feed(log.toUtf8());
    feed.flush();
    feed.finishNow();
    QStringList found;
    for (const FaultEvent& event : feed.events()) {
        const FaultRule& rule = starter().rule(event.rule);
        found.append(rule.id);
        // Each line it names really holds what raised it.
        for (const qint64 line : event.lines) {
            ASSERT_LT(line, lines.size());
            const FaultMatcher alone(
                test::databaseOf({rule.isRegex ? test::regexRule(rule.id, rule.pattern)
                                               : test::literalRule(rule.id, rule.pattern)}),
                QString());
            EXPECT_EQ(alone.matchLine(lines[line]).size(), 1u)
                << rule.id.toStdString() << " at " << lines[line].toStdString();
        }
    }
    for (const char* id : {"kernel-panic", "watchdog-no-checkins", "thermal-monitor-watchdog",
                           "i2c-bus-held-low", "missing-sensor-tg0b"})
        EXPECT_TRUE(found.contains(QLatin1String(id)))
            << id << " in " << found.join(' ').toStdString();
    EXPECT_FALSE(found.contains(QStringLiteral("smc-panic")));
    EXPECT_FALSE(found.contains(QStringLiteral("baseband-panic")));
}

}  // namespace
}  // namespace qv
