// The clock check of the toolbar: the computer's date against the server's day.

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "online/StartupChecks.h"
#include "support/FakePlatform.h"

namespace qv {
namespace {

struct ClockCase {
    const char* name;
    friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
    QDate today;
    QString serverDay;
    bool passes;
};

class ClockCheckTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockCheckTest, EndsTheProgramOnlyWhenTheDateIsOff)
{
    const ClockCase& c = GetParam();
    test::FakeProgram fake;
    fake.outside.clock.current = QDateTime(c.today, QTime(23, 59, 30));
    fake.state().serverDay = c.serverDay;

    EXPECT_EQ(CheckClockDay(fake.program), c.passes);

    const test::FakeDialogs& dialogs = fake.outside.dialogs;
    if (c.passes) {
        EXPECT_TRUE(dialogs.boxes.isEmpty());
        EXPECT_FALSE(fake.outside.terminator.ended());
    } else {
        ASSERT_EQ(dialogs.boxes.size(), 1);
        EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Update!"));
        EXPECT_EQ(dialogs.boxes[0].style, StyleInformation);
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
        ClockCase{"leading_zero", QDate(2026, 12, 20), "08", false}),
    [](const auto& info) { return std::string(info.param.name); });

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
