// The events of a capture as the panel lists them: by severity, concrete before
// generic, then by first line; a generic rule's lines add nothing in a boot where a
// rule that explains it matched, with boots given before or after their lines.

#include <gtest/gtest.h>

#include "FaultTestData.h"
#include "faults/FaultLineFeed.h"

namespace qv {
namespace {

QJsonObject rule(const char* id, const char* literal, const char* severity, const char* specificity,
                 const QStringList& explains = {})
{
    QJsonObject r = test::ruleJson(QLatin1String(id), "literal", QLatin1String(literal), {},
                                   QLatin1String(severity));
    r.insert(QStringLiteral("specificity"), QLatin1String(specificity));
    if (!explains.isEmpty())
        r.insert(QStringLiteral("explains"), QJsonArray::fromStringList(explains));
    return r;
}

// Listed in an order unlike the one expected, so that the database's order shows
// nowhere but as the last tie-breaker.
FaultDatabase orderDatabase()
{
    return test::databaseOf({
        rule("panic", "PANIC", "event", "generic"),
        rule("watchdog", "watchdog", "fault", "generic"),
        rule("battery-low", "battery low", "warning", "concrete"),
        rule("thermal", "thermalmond", "fault", "concrete", {QStringLiteral("watchdog")}),
        rule("tg0b", "Missing sensor(s): TG0B", "fault", "concrete", {QStringLiteral("thermal")}),
        rule("i2c", "sda held low", "fault", "concrete"),
    });
}

// "id count [lines]" per event, in the feed's order.
QStringList listed(const FaultLineFeed& feed)
{
    QStringList out;
    for (const FaultEvent& event : feed.events()) {
        QStringList lines;
        for (const qint64 line : event.lines) lines.append(QString::number(line));
        out.append(QStringLiteral("%1 %2 [%3]")
                       .arg(feed.database().rule(event.rule).id)
                       .arg(event.count)
                       .arg(lines.join(QLatin1Char(','))));
    }
    return out;
}

struct OrderCase {
    const char* name;
    const char* log;
    QList<qint64> bootStarts;  // none: the whole capture is one boot
    QStringList expected;
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class EventOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EventOrderTest, ListsAndExplainsWhicheverWayTheBootsCome)
{
    const OrderCase& c = GetParam();
    // Boots known before the lines, pushed after them, and pushed one at a time
    // half-way: the same events.
    for (int when = 0; when < 3; ++when) {
        SCOPED_TRACE(when);
        FaultLineFeed feed;
        feed.setDatabase(orderDatabase(), QString());
        if (when == 0) feed.setBootStarts(c.bootStarts);
        const QByteArray log(c.log);
        const qsizetype half = log.size() / 2;
        feed.feed(log.left(half));
        if (when == 2)
            for (const qint64 line : c.bootStarts) feed.addBootStart(line);
        feed.feed(log.mid(half));
        if (when == 1) feed.setBootStarts(c.bootStarts);
        feed.finishNow();
        EXPECT_EQ(listed(feed), c.expected)
            << listed(feed).join(QLatin1String(" | ")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventOrderTest,
    ::testing::Values(
        OrderCase{
            "severity_then_concrete_then_first_line",
            "PANIC at boot\nbattery low\nwatchdog expired\nsda held low\n"
            "Missing sensor(s): TG0B\n",
            {},
            {"i2c 1 [3]", "tg0b 1 [4]", "watchdog 1 [2]", "battery-low 1 [1]", "panic 1 [0]"}},
        OrderCase{"one_line_raising_a_cause_and_its_symptom",
                  "watchdog: no check-ins from thermalmond\n",
                  {},
                  {"thermal 1 [0]"}},
        OrderCase{"symptom_before_and_after_its_cause_in_one_boot",
                  "watchdog expired\nthermalmond stalled\nwatchdog expired\n",
                  {},
                  {"thermal 1 [1]"}},
        OrderCase{"symptom_in_a_boot_of_its_own",
                  "watchdog expired\nthermalmond stalled\nwatchdog expired\nwatchdog again\n",
                  {2},
                  {"thermal 1 [1]", "watchdog 2 [2,3]"}},
        OrderCase{"boot_starting_at_line_zero_changes_nothing",
                  "thermalmond stalled\nwatchdog expired\n",
                  {0},
                  {"thermal 1 [0]"}},
        OrderCase{"explaining_is_not_passed_on",
                  "Missing sensor(s): TG0B\nwatchdog expired\nthermalmond stalled\n",
                  {2},
                  // The sensor explains the thermal monitor, the thermal monitor the
                  // watchdog; the sensor alone does not explain the watchdog, and the
                  // thermal monitor's match in the next boot explains nothing in this one.
                  {"tg0b 1 [0]", "thermal 1 [2]", "watchdog 1 [1]"}},
        OrderCase{"same_rank_in_order_of_first_line",
                  "sda held low\nMissing sensor(s): TG0B\nsda held low\n",
                  {},
                  {"i2c 2 [0,2]", "tg0b 1 [1]"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventOrderTest, AResetForgetsTheBootsAndARecheckKeepsThem)
{
    const QByteArray log = "watchdog expired\nthermalmond stalled\nwatchdog expired\n";
    FaultLineFeed feed;
    feed.setDatabase(orderDatabase(), QString());
    feed.setBootStarts({2});
    feed.feed(log);
    feed.finishNow();
    EXPECT_EQ(listed(feed), (QStringList{"thermal 1 [1]", "watchdog 1 [2]"}));

    feed.recheck({log});
    feed.finishNow();
    EXPECT_EQ(feed.bootStarts(), (QList<qint64>{2}));
    EXPECT_EQ(listed(feed), (QStringList{"thermal 1 [1]", "watchdog 1 [2]"}));

    feed.reset();
    EXPECT_TRUE(feed.bootStarts().isEmpty());
    feed.feed(log);
    feed.finishNow();
    EXPECT_EQ(listed(feed), (QStringList{"thermal 1 [1]"}));
}

TEST(EventOrderTest, ADatabaseWithoutTheNewerKeysListsBySeverityThenFirstLine)
{
    const FaultDatabase database = test::databaseOf({
        test::ruleJson(QStringLiteral("late-event"), "literal", QStringLiteral("E1"), {},
                       QStringLiteral("event")),
        test::ruleJson(QStringLiteral("warn"), "literal", QStringLiteral("W1"), {},
                       QStringLiteral("warning")),
        test::literalRule(QStringLiteral("fault-b"), QStringLiteral("F2")),
        test::literalRule(QStringLiteral("fault-a"), QStringLiteral("F1")),
    });
    FaultLineFeed feed;
    feed.setDatabase(database, QString());
    feed.feed("E1\nW1\nF1\nF2 F1\n");
    feed.finishNow();
    EXPECT_EQ(listed(feed),
              (QStringList{"fault-a 2 [2,3]", "fault-b 1 [3]", "warn 1 [1]", "late-event 1 [0]"}));
}

}  // namespace
}  // namespace qv
