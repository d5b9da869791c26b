// The readers of the service's answers: status fields, notice texts, link list.

#include <gtest/gtest.h>

#include <map>

#include "QtPrinters.h"
#include "online/AnswerParsers.h"

namespace qv {
namespace {

// Every text that parseServerText finds is expected to start with this pair of line breaks: the
// English block " Hello" comes back as "\r\n\r\nHello".
const QString kGap = QStringLiteral("\r\n\r\n");

// --- Status fields ---------------------------------------------------------------

struct FieldCase {
    const char* name;
    // GoogleTest prints a failing parameter through this, so the case name appears instead of the
    // struct's raw bytes.
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
    QString text;
    QString open;
    QString close;
    bool extracted;
    QString value;  // the target afterwards; it starts as "previous"
};

class ExtractFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ExtractFieldTest, TakesTheValueOrKeepsTheTarget)
{
    const FieldCase& c = GetParam();
    // Starting from "previous" tells an untouched target apart from a read empty value: "[i][/i]"
    // yields "" with true, while "[i]OK" keeps "previous" with false.
    QString target = QStringLiteral("previous");
    EXPECT_EQ(extractField(c.text, c.open, c.close, target), c.extracted);
    EXPECT_EQ(target, c.value);
}

// The tag pairs of the status answer, shared by the cases below.
const QString I = QStringLiteral("[i]"), NotI = QStringLiteral("[/i]");
const QString Dia = QStringLiteral("[dia]"), NotDia = QStringLiteral("[/dia]");
const QString PgU = QStringLiteral("[pg_u]"), NotPgU = QStringLiteral("[/pg_u]");

// Only the first opening and first closing tags count, so "[/i][i]A[/i]" fails because its first
// "[/i]" lies before "[i]". Matching is case-sensitive, and blanks inside a value are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractFieldTest,
    ::testing::Values(FieldCase{"plain", "[i]OK[/i]", I, NotI, true, "OK"},
                      FieldCase{"text_around", "xx[dia]17[/dia]yy", Dia, NotDia, true, "17"},
                      FieldCase{"blanks_kept", "[i] OK [/i]", I, NotI, true, " OK "},
                      FieldCase{"closing_right_after_opening", "[i][/i]", I, NotI, true, ""},
                      FieldCase{"closing_absent", "[i]OK", I, NotI, false, "previous"},
                      FieldCase{"closing_before_opening", "[/i] [i]OK", I, NotI, false, "previous"},
                      FieldCase{"first_occurrences_count", "[i]A[/i][i]B[/i]", I, NotI, true, "A"},
                      FieldCase{"first_closing_counts", "[/i][i]A[/i]", I, NotI, false, "previous"},
                      FieldCase{"case_counts", "[I]OK[/I]", I, NotI, false, "previous"},
                      FieldCase{"both_absent", "nothing here", PgU, NotPgU, false, "previous"},
                      FieldCase{"opening_absent_closing_present", "https://far.example/x[/pg_u]",
                                PgU, NotPgU, false, "previous"},
                      FieldCase{"empty_text", "", Dia, NotDia, false, "previous"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
    const char* name;
    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
    QString answer;
    // The server day held before this answer; serverDay keeps it when the answer has no complete
    // "[dia]" field.
    QString dayBefore;
    bool hasStatusTag;
    QString status;
    QString updatePage;
    QString maintenancePage;
    QString serverDay;
    QString databaseDate = QString();  // "[dt]", taken as it stands
};

class StatusAnswerTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusAnswerTest, ReadsTheFourFields)
{
    const StatusCase& c = GetParam();
    const StatusAnswer a = parseStatusAnswer(c.answer, c.dayBefore);
    EXPECT_EQ(a.hasStatusTag, c.hasStatusTag);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.updatePage, c.updatePage);
    EXPECT_EQ(a.maintenancePage, c.maintenancePage);
    EXPECT_EQ(a.serverDay, c.serverDay);
    EXPECT_EQ(a.databaseDate, c.databaseDate);
}

// Order of fields does not matter. An opening "[i]" without its end still sets hasStatusTag but
// leaves status empty, "[dt]" fills databaseDate and never serverDay, and an empty answer keeps
// the earlier day "5".
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusAnswerTest,
    ::testing::Values(
        StatusCase{"all_fields_any_order",
                   "<p>[dia]9[/dia][dt]2026-12-09[/dt][pg_m]https://m.example/[/pg_m]"
                   "[i]OPCIONAL[/i][pg_u]https://u.example/new[/pg_u]</p>",
                   "", true, "OPCIONAL", "https://u.example/new", "https://m.example/", "9",
                   "2026-12-09"},
        StatusCase{"status_only_keeps_the_day", "[i]OK[/i]", "", true, "OK", "", "", ""},
        StatusCase{"status_only_keeps_an_earlier_day", "[i]OK[/i]", "21", true, "OK", "", "", "21"},
        StatusCase{"open_status_counts_as_empty", "[i]OK", "", true, "", "", "", ""},
        StatusCase{"no_status_tag", "[pg_u]https://u.example/[/pg_u][dia]3[/dia]", "", false, "",
                   "https://u.example/", "", "3"},
        StatusCase{"date_field_is_not_the_day", "[i]OK[/i][dt]14[/dt]", "", true, "OK", "", "", "",
                   "14"},
        StatusCase{"database_date", "[i]OK[/i][dt]01/12/2026[/dt][dia]5[/dia]", "", true, "OK", "",
                   "", "5", "01/12/2026"},
        StatusCase{"database_date_without_its_end_is_not_read", "[i]OK[/i][dt]01/12/2026", "", true,
                   "OK", "", "", ""},
        StatusCase{"day_with_text_is_kept_as_text", "[i]OK[/i][dia]x1[/dia]", "", true, "OK", "",
                   "", "x1"},
        StatusCase{"empty_answer", "", "5", false, "", "", "", "5"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Notice texts ---------------------------------------------------------------

struct TextCase {
    const char* name;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
    QString answer;
    int language;
    // std::nullopt and an empty QString are different outcomes here: the first is for bounds that
    // enclose nothing, the second for a missing block or a "404".
    std::optional<QString> expected;
};

class ServerTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ServerTextTest, TakesTheLanguageBlock)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(parseServerText(c.answer, c.language), c.expected);
}

// The cases map language 1 to the BR block, 2 to EN and 3 to ES.
const QString kThree = QStringLiteral("[EN] Hello[/EN]\n[ES] Hola[/ES]\n[BR] Olá[/BR]");

// One character after the opening tag is always skipped: "[BR]XOlá" gives "Olá". A "404" anywhere
// in the answer gives an empty QString, and is checked before the bounds, since "404[BR][/BR]"
// gives an empty QString, not std::nullopt. Languages 0 and 4 give an empty QString too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerTextTest,
    ::testing::Values(
        TextCase{"portuguese", kThree, 1, kGap + "Olá"},
        TextCase{"english", kThree, 2, kGap + "Hello"},
        TextCase{"spanish", kThree, 3, kGap + "Hola"},
        TextCase{"the_character_after_the_tag_is_skipped", "[BR]XOlá[/BR]", 1, kGap + "Olá"},
        TextCase{"line_break_after_the_tag_is_skipped", "[EN]\nTwo\r\nlines[/EN]", 2,
                 kGap + "Two\r\nlines"},
        TextCase{"only_the_skipped_character", "[BR] [/BR]", 1, kGap},
        TextCase{"closing_right_after_opening_fails", "[BR][/BR]", 1, std::nullopt},
        TextCase{"closing_before_opening_fails", "[/ES] [ES] Hola", 3, std::nullopt},
        TextCase{"404_in_another_block", "[BR] Olá[/BR][EN] Error 404[/EN]", 1, QString()},
        TextCase{"404_outside_the_blocks", "HTTP 404 [BR] Olá[/BR]", 1, QString()},
        TextCase{"404_before_impossible_bounds", "404[BR][/BR]", 1, QString()},
        TextCase{"language_block_missing", "[EN] Hello[/EN]", 1, QString()},
        TextCase{"closing_tag_missing", "[BR] Olá", 1, QString()},
        TextCase{"opening_tag_missing", "Olá[/BR]", 1, QString()},
        TextCase{"tags_in_other_case", "[br] Olá[/br]", 1, QString()},
        TextCase{"first_block_counts", "[BR] A[/BR][BR] B[/BR]", 1, kGap + "A"},
        TextCase{"language_zero", kThree, 0, QString()},
        TextCase{"language_four", kThree, 4, QString()},
        TextCase{"empty_answer", "", 2, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Link list ------------------------------------------------------------------

struct LinkCase {
    const char* name;
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
    QString answer;
    std::map<int, QString> before;    // entries set before the load
    std::map<int, QString> expected;  // entries afterwards; all others empty
};

class LinkListTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkListTest, SetsEveryEntryAgain)
{
    const LinkCase& c = GetParam();
    // Value-initialised, so every entry not set from c.before starts empty.
    LinkList before{};
    for (const auto& [n, value] : c.before) before[n] = value;
    const LinkList after = parseLinks(c.answer, before);
    // All twenty entries are compared, so an entry that should have been emptied but kept an old
    // value fails as well.
    for (int n = 1; n <= 20; ++n) {
        const auto it = c.expected.find(n);
        EXPECT_EQ(after[n], it == c.expected.end() ? QString() : it->second) << "entry " << n;
    }
}

QString allTwenty()
{
    QString text;
    for (int n = 20; n >= 1; --n)
        text += QStringLiteral("[PG%1]https://l.example/%1[/PG%1]").arg(n);
    return text;
}

std::map<int, QString> allTwentyValues()
{
    std::map<int, QString> values;
    for (int n = 1; n <= 20; ++n) values[n] = QStringLiteral("https://l.example/%1").arg(n);
    return values;
}

// Each load sets every entry again, so entries absent from the answer become empty; only a closing
// tag before its opening keeps the old value, as entry 5 stays "kept" while entry 6 is emptied.
// "[PG01]", "[PG0]", "[PG21]" and lower-case tags are not entries at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkListTest,
    ::testing::Values(
        LinkCase{"all_twenty_in_reverse_order", allTwenty(), {}, allTwentyValues()},
        LinkCase{
            "one_digit_entry", "[PG2]https://a.example/[/PG2]", {}, {{2, "https://a.example/"}}},
        LinkCase{
            "two_digit_entry_starts_after_its_longer_tag", "[PG15]abc[/PG15]", {}, {{15, "abc"}}},
        LinkCase{"entry_10_without_entry_1", "[PG10]ten[/PG10]", {{1, "old one"}}, {{10, "ten"}}},
        LinkCase{"entry_1_beside_entry_10",
                 "[PG10]ten[/PG10][PG1]one[/PG1]",
                 {},
                 {{1, "one"}, {10, "ten"}}},
        LinkCase{"blanks_are_kept",
                 "[PG3]  https://v.example/ \t[/PG3]",
                 {},
                 {{3, "  https://v.example/ \t"}}},
        LinkCase{"empty_value", "[PG4][/PG4][PG12][/PG12]", {{4, "x"}, {12, "y"}}, {}},
        LinkCase{"absent_entries_become_empty",
                 "[PG2]two[/PG2]",
                 {{3, "three"}, {20, "twenty"}},
                 {{2, "two"}}},
        LinkCase{"closing_before_opening_keeps_the_entry",
                 "[/PG5][PG5]new",
                 {{5, "kept"}, {6, "gone"}},
                 {{5, "kept"}}},
        LinkCase{"two_digit_closing_before_opening_keeps_the_entry",
                 "[/PG11]x[PG11]new",
                 {{11, "kept"}},
                 {{11, "kept"}}},
        LinkCase{"opening_without_closing", "[PG7]seven", {{7, "old"}}, {}},
        LinkCase{"closing_without_opening", "seven[/PG7]", {{7, "old"}}, {}},
        LinkCase{"first_occurrence_counts", "[PG8]a[/PG8][PG8]b[/PG8]", {}, {{8, "a"}}},
        LinkCase{"leading_zero_is_another_tag", "[PG01]x[/PG01]", {}, {}},
        LinkCase{"numbers_beyond_20_are_ignored", "[PG21]x[/PG21][PG0]y[/PG0]", {}, {}},
        LinkCase{"lower_case_tags_are_not_tags", "[pg2]x[/pg2]", {}, {}},
        LinkCase{"empty_answer_empties_all", "", allTwentyValues(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
