#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>

#include "support/FakePlatform.h"

namespace qv::test {
namespace {

struct ContentCase {
    const char* name;
    QByteArray content;
    int language;
};

class LanguageFileContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(LanguageFileContent, SelectsTheLanguage)
{
    FakeProgram p;
    QFile file(p.program.languageSetting.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
    file.close();
    p.state().languageId = 0;
    p.program.languageSetting.load(p.state());
    EXPECT_EQ(p.state().languageId, GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileContent,
    ::testing::Values(ContentCase{"as_written_spanish", QByteArray(" 3 \r\n"), 3},
                      ContentCase{"digit_alone", QByteArray("3"), 3},
                      ContentCase{"english_trailing_space", QByteArray("2 "), 2},
                      ContentCase{"spaces_anywhere", QByteArray("  2   \r\n"), 2},
                      ContentCase{"leading_zero", QByteArray("03"), 1},
                      ContentCase{"decimal", QByteArray("2.0"), 1},
                      ContentCase{"twenty_two", QByteArray("22"), 1},
                      ContentCase{"tab_after_digit", QByteArray("2\t"), 1},
                      ContentCase{"first_line_only", QByteArray("1\r\n2\r\n"), 1},
                      ContentCase{"lf_is_not_a_line_end", QByteArray("2\n"), 1},
                      ContentCase{"cr_alone_ends_line", QByteArray("2\rjunk"), 2},
                      ContentCase{"zero_bytes", QByteArray(), 1},
                      ContentCase{"explicit_portuguese", QByteArray(" 1 \r\n"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageFile, MissingFileGivesPortugueseAndIsNotCreated)
{
    FakeProgram p;
    p.state().languageId = 3;
    p.program.languageSetting.load(p.state());
    EXPECT_EQ(p.state().languageId, 1);
    EXPECT_FALSE(QFile::exists(p.program.languageSetting.path()));
}

TEST(LanguageFile, UnreadableFileGivesPortuguese)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    FakeProgram p;
    QFile file(p.program.languageSetting.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(" 2 \r\n");
    file.close();
    file.setPermissions(QFileDevice::Permissions());
    p.program.languageSetting.load(p.state());
    EXPECT_EQ(p.state().languageId, 1);
}

TEST(LanguageFile, WritesFiveBytesAndReadsThemBack)
{
    for (int language : {1, 2, 3}) {
        FakeProgram p;
        p.program.languageSetting.save(language);
        QFile file(p.program.languageSetting.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), " " + QByteArray::number(language) + " \r\n");
        p.state().languageId = 0;
        p.program.languageSetting.load(p.state());
        EXPECT_EQ(p.state().languageId, language);
    }
}

TEST(LanguageFile, RewriteReplacesLongerContent)
{
    FakeProgram p;
    QFile file(p.program.languageSetting.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this file was much longer than one line\r\n1\r\n");
    file.close();
    p.program.languageSetting.save(3);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(" 3 \r\n"));
}

TEST(LanguageFile, WriteIntoMissingFolderFailsSilently)
{
    // A folder that cannot be written (missing here, read-only for root too).
    FakeProgram p;
    p.outside.folders.program = p.outside.folders.root.path() + QStringLiteral("/gone/deeper");
    p.state().languageId = 2;
    p.program.languageSetting.save(2);
    EXPECT_FALSE(QFile::exists(p.program.languageSetting.path()));
    EXPECT_EQ(p.state().languageId, 2);
    EXPECT_TRUE(p.outside.dialogs.boxes.isEmpty());
}

}  // namespace
}  // namespace qv::test
