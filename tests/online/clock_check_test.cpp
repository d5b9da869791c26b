// The clock check of the toolbar: the computer's date against the server's day.

#include <gtest/gtest.h>

#include <QTest>

#include "QtPrinters.h"
#include "ServiceFixture.h"
#include "online/StartupChecks.h"
#include "support/FakePlatform.h"
#include "system/SystemSeams.h"

namespace qv {
namespace {

constexpr qint64 kHourMs = qint64(60) * 60 * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;

struct ClockCase {
    const char* name;
    friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
    QDate today;
    QString serverDay;
    bool passes;
    // Time since the start-up check took the server's day, on the monotonic clock.
    qint64 runningMs = 0;
};

class ClockCheckTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockCheckTest, EndsTheProgramOnlyWhenTheDateIsOff)
{
    const ClockCase& c = GetParam();
    test::FakeProgram fake;
    fake.outside.clock.current = QDateTime(c.today, QTime(23, 59, 30));
    fake.state().serverDay = c.serverDay;
    fake.state().serverDayTakenMs = 5000;
    fake.outside.clock.monotonic = 5000 + c.runningMs;

    EXPECT_EQ(CheckClockDay(fake.program), c.passes);

    const test::FakeDialogs& dialogs = fake.outside.dialogs;
    if (c.passes) {
        EXPECT_TRUE(dialogs.boxes.isEmpty());
        EXPECT_FALSE(fake.outside.terminator.ended());
    } else {
        ASSERT_EQ(dialogs.boxes.size(), 1);
        EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Update!"));
        EXPECT_EQ(dialogs.boxes[0].style, MessageKind::Information);
        EXPECT_EQ(dialogs.boxes[0].text,
                  QStringLiteral("Banco de dados atualizado!\r\nVerifique a data de seu "
                                 "computador!\r\nE inicie novamente o sistema."));
        EXPECT_EQ(fake.outside.terminator.statuses, QList<int>{1});
    }
    EXPECT_TRUE(fake.outside.shell.opened.isEmpty());
    EXPECT_EQ(fake.state().serverDay, c.serverDay);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockCheckTest,
    ::testing::Values(
        ClockCase{"same_day", QDate(2026, 12, 10), "10", true},
        ClockCase{"three_days_later_passes", QDate(2026, 12, 13), "10", true},
        ClockCase{"four_days_later_ends", QDate(2026, 12, 14), "10", false},
        ClockCase{"three_days_earlier_passes", QDate(2026, 12, 7), "10", true},
        ClockCase{"four_days_earlier_ends", QDate(2026, 12, 6), "10", false},
        ClockCase{"far_off_ends", QDate(2026, 12, 25), "3", false},
        // The first two days of a month are never checked.
        ClockCase{"day_1_is_not_checked", QDate(2026, 12, 1), "15", true},
        ClockCase{"day_2_is_not_checked", QDate(2026, 12, 2), "16", true},
        ClockCase{"day_3_is_checked", QDate(2026, 12, 3), "17", false},
        // Across the turn of a month the distance is in days.
        ClockCase{"server_day_1_local_day_31", QDate(2026, 12, 31), "1", true},
        ClockCase{"server_day_1_three_days_before_the_turn", QDate(2026, 12, 29), "1", true},
        ClockCase{"server_day_1_four_days_before_the_turn", QDate(2026, 12, 28), "1", false},
        ClockCase{"server_day_31_across_the_new_year", QDate(2026, 1, 3), "31", true},
        ClockCase{"server_day_28_after_a_short_february", QDate(2026, 3, 3), "28", true},
        ClockCase{"server_day_28_four_days_after_february", QDate(2026, 3, 4), "28", false},
        // A day that a month lacks is skipped for that month.
        ClockCase{"no_30_february", QDate(2026, 3, 3), "30", false},
        ClockCase{"no_29_february_in_2026", QDate(2026, 3, 3), "29", false},
        ClockCase{"29_february_in_a_leap_year", QDate(2028, 3, 3), "29", true},
        ClockCase{"no_31_in_the_previous_month", QDate(2026, 5, 3), "31", false},
        ClockCase{"31_of_the_previous_month", QDate(2026, 4, 3), "31", true},
        // A server day that is no day of the month passes.
        ClockCase{"empty_server_day", QDate(2026, 12, 20), "", true},
        ClockCase{"text_server_day", QDate(2026, 12, 20), "dez", true},
        ClockCase{"letter_among_digits", QDate(2026, 12, 20), "1O", true},
        ClockCase{"negative_server_day", QDate(2026, 12, 20), "-5", true},
        ClockCase{"server_day_zero", QDate(2026, 12, 20), "0", true},
        ClockCase{"server_day_32", QDate(2026, 12, 20), "32", true},
        ClockCase{"huge_number", QDate(2026, 12, 20), "99999999999999999999", true},
        // Blanks around a number do not make it text.
        ClockCase{"blanks_around_a_near_day", QDate(2026, 12, 13), " 10 ", true},
        ClockCase{"blanks_around_a_far_day", QDate(2026, 12, 20), " 10 ", false},
        ClockCase{"leading_zero", QDate(2026, 12, 20), "08", false},
        // A program left running: the server's day is carried forward by the time
        // since the start-up check, so a right clock keeps passing ...
        ClockCase{"started_on_the_10th_running_4_days", QDate(2026, 12, 14), "10", true,
                  4 * kDayMs},
        ClockCase{"started_on_the_10th_running_20_days", QDate(2026, 12, 30), "10", true,
                  20 * kDayMs},
        ClockCase{"running_a_whole_month", QDate(2026, 12, 11), "10", true, 31 * kDayMs},
        ClockCase{"running_3_days_clock_3_days_ahead", QDate(2026, 12, 16), "10", true, 3 * kDayMs},
        ClockCase{"running_4_days_clock_3_days_behind", QDate(2026, 12, 11), "10", true,
                  4 * kDayMs},
        // ... while a clock changed by hand meanwhile is still caught.
        ClockCase{"running_4_days_clock_set_back_4_days", QDate(2026, 12, 10), "10", false,
                  4 * kDayMs},
        ClockCase{"running_4_days_clock_set_forward_4_days", QDate(2026, 12, 18), "10", false,
                  4 * kDayMs},
        ClockCase{"running_an_hour_clock_set_a_week_ahead", QDate(2026, 12, 17), "10", false,
                  kHourMs},
        // The turn of a month, carried forward.
        ClockCase{"running_across_the_turn_of_a_month", QDate(2026, 12, 4), "29", true, 5 * kDayMs},
        ClockCase{"running_across_the_turn_clock_set_back", QDate(2026, 11, 30), "29", false,
                  5 * kDayMs},
        ClockCase{"running_across_the_new_year", QDate(2027, 1, 5), "30", true, 6 * kDayMs},
        ClockCase{"running_past_a_short_february", QDate(2026, 3, 4), "27", true, 5 * kDayMs},
        ClockCase{"running_past_a_short_february_clock_behind", QDate(2026, 3, 4), "27", false,
                  kDayMs},
        // Days 1 and 2 of the computer's month stay unchecked after a long run too.
        ClockCase{"day_1_after_a_long_run", QDate(2026, 12, 1), "10", true, 4 * kDayMs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClockCheckLongRun, TheStartUpCheckStartsTheCount)
{
    test::FakeProgram fake;
    fake.allowStartup();  // the server's day is the fake clock's: the 5th
    ASSERT_EQ(test::checkNow([&](QObject* context, CheckDone done) {
                  CheckService(fake.program, context, std::move(done));
              }),
              true);
    test::FakeClock& clock = fake.outside.clock;

    clock.advance(4 * kDayMs + 3 * kHourMs);
    EXPECT_TRUE(CheckClockDay(fake.program));
    clock.advance(25 * kDayMs);
    EXPECT_TRUE(CheckClockDay(fake.program));
    EXPECT_FALSE(fake.outside.terminator.ended());

    clock.current = clock.current.addDays(-5);  // set back by hand
    EXPECT_FALSE(CheckClockDay(fake.program));
    EXPECT_EQ(fake.outside.terminator.statuses, QList<int>{1});
}

TEST(ClockCheckLongRun, TheSystemsMonotonicClockRuns)
{
    const SystemClock clock;
    const qint64 before = clock.monotonicMs();
    QTest::qSleep(120);
    const qint64 after = clock.monotonicMs();
    EXPECT_GE(after - before, 100);
    EXPECT_LT(after - before, 60000);
}

TEST(ClockCheckLanguage, TheMessageFollowsTheLanguage)
{
    test::FakeProgram fake;
    fake.state().languageId = 2;
    fake.outside.clock.current = QDateTime(QDate(2026, 12, 20), QTime(8, 0));
    fake.state().serverDay = QStringLiteral("10");
    EXPECT_FALSE(CheckClockDay(fake.program));
    ASSERT_EQ(fake.outside.dialogs.boxes.size(), 1);
    EXPECT_EQ(fake.outside.dialogs.boxes[0].text,
              QStringLiteral("Updated database!\r\nCheck the date of your computer!\r\nAnd "
                             "restart the system."));
}

}  // namespace
}  // namespace qv
