/*
 * Tests the checks that decide whether the serial library is up to date. A ComponentRule either
 * requires a date text to mention a year (the rule on Windows) or a version at least the one built
 * against (everywhere else), and isUpToDate looks only at the field its kind uses.
 * libraryVersionFromFileName takes a version from the end of a library's file name, and on systems
 * other than Windows the real SystemComponentFiles is run against the library actually loaded:
 * candidates, then exists, then facts, then the rule for this system.
 */
#include <QtSerialPort/qtserialportversion.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QVersionNumber>

#include "dialogs/ComponentCheck.h"

namespace qv {
namespace {

// --- The up-to-date rules ---------------------------------------------------------------

struct RuleCase {
    ComponentRule::Kind kind;
    const char* reference;
    const char* dateText;
    const char* version;
    bool upToDate;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.reference << ": date '" << c.dateText << "', version '" << c.version << "'";
}

// Versions compare part by part as numbers: 6.4.10 passes against 6.4.2 even though it sorts lower
// as text, the shorter 6.4 fails, and empty or non-numeric versions fail.
const RuleCase kRuleCases[] = {
    // Windows: the general date text must mention the year.
    {ComponentRule::DateMentions, "2022", "05/12/2022 10:31", "", true},
    {ComponentRule::DateMentions, "2022", "2022-12-05 10:31", "", true},
    {ComponentRule::DateMentions, "2022", "05/12/2023 10:31", "", false},
    // A short date with a two-digit year never mentions it, whatever the date.
    {ComponentRule::DateMentions, "2022", "05/12/22 10:31", "", false},
    {ComponentRule::DateMentions, "2022", "", "", false},
    // Elsewhere: at least the version built against.
    {ComponentRule::VersionAtLeast, "6.4.2", "", "6.4.2", true},
    {ComponentRule::VersionAtLeast, "6.4.2", "", "6.4.10", true},
    {ComponentRule::VersionAtLeast, "6.4.2", "", "6.5", true},
    {ComponentRule::VersionAtLeast, "6.4.2", "", "7", true},
    {ComponentRule::VersionAtLeast, "6.4.2", "", "6.4.1", false},
    {ComponentRule::VersionAtLeast, "6.4.2", "", "6.4", false},
    {ComponentRule::VersionAtLeast, "6.4.2", "", "5.15.8", false},
    {ComponentRule::VersionAtLeast, "6.4.2", "", "", false},
    {ComponentRule::VersionAtLeast, "6.4.2", "", "x.y", false},
    // The version rule ignores dates and the date rule ignores versions.
    {ComponentRule::VersionAtLeast, "6.4.2", "05/12/2022 10:31", "6.0", false},
    {ComponentRule::DateMentions, "2022", "05/12/2021 10:31", "9.9.9", false},
};

class RuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, DecidesUpToDate)
{
    const RuleCase& c = GetParam();
    ComponentFacts facts;
    // Facts are marked readable so that only the date text and the version decide.
    facts.readable = true;
    facts.dateText = QString::fromUtf8(c.dateText);
    facts.version = QString::fromUtf8(c.version);
    // Built directly from a kind and a reference, so every rule can be tested on any system.
    const ComponentRule rule{c.kind, QString::fromUtf8(c.reference)};
    EXPECT_EQ(rule.isUpToDate(facts), c.upToDate) << c.dateText << " / " << c.version;
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleTest, ::testing::ValuesIn(kRuleCases));

TEST(ComponentRuleTest, ThisSystemsRuleIsTheOneThatFitsItsSerialBackEnd)
{
    const ComponentRule rule = ComponentRule::forThisSystem();
#if defined(Q_OS_WIN)
    EXPECT_EQ(rule.kind, ComponentRule::DateMentions);
    EXPECT_EQ(rule.reference, QStringLiteral("2022"));
#else
    EXPECT_EQ(rule.kind, ComponentRule::VersionAtLeast);
    // The reference is the serial port module's version the program was compiled against.
    EXPECT_EQ(rule.reference, QStringLiteral(QTSERIALPORT_VERSION_STR));
#endif
}

// --- Reading a library's version from its file name --------------------------------------

struct FileNameCase {
    const char* fileName;
    const char* version;
};

void PrintTo(const FileNameCase& c, std::ostream* os) { *os << "'" << c.fileName << "'"; }

class FileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(FileNameTest, TakesTheTrailingVersion)
{
    // The version is the run of numbers after ".so." or before ".dylib"; a name with no version,
    // or one ending in a suffix such as ".debug", gives an empty string.
    EXPECT_EQ(libraryVersionFromFileName(QString::fromUtf8(GetParam().fileName)),
              QString::fromUtf8(GetParam().version))
        << GetParam().fileName;
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameTest,
                         ::testing::Values(FileNameCase{"libQt6SerialPort.so.6.4.2", "6.4.2"},
                                           FileNameCase{"libQt6SerialPort.so.6", "6"},
                                           FileNameCase{"libQt6SerialPort.so", ""},
                                           FileNameCase{"libQt6SerialPort.6.4.2.dylib", "6.4.2"},
                                           FileNameCase{"libQt6SerialPort.so.6.4.2.debug", ""},
                                           FileNameCase{"quillon", ""}, FileNameCase{"", ""}));

// --- The real file system ---------------------------------------------------------------

#if !defined(Q_OS_WIN)
TEST(SystemComponentFilesTest, FindsTheSerialLibraryThisProgramRunsWith)
{
    const SystemComponentFiles files;
    QStringList candidates = files.candidates();
    ASSERT_FALSE(candidates.isEmpty());
    // removeDuplicates returns how many it removed, so 0 means no path is listed twice.
    EXPECT_EQ(candidates.removeDuplicates(), 0);
    // The first candidate is taken to be the library this process has loaded.
    const QString loaded = candidates.first();
    EXPECT_TRUE(QFileInfo(loaded).isAbsolute()) << qPrintable(loaded);
    ASSERT_TRUE(files.exists(loaded)) << qPrintable(loaded);
    EXPECT_TRUE(QFileInfo(loaded).fileName().contains(QStringLiteral("Qt6SerialPort")))
        << qPrintable(loaded);
    const ComponentFacts facts = files.facts(loaded);
    ASSERT_TRUE(facts.readable);
    // The major version must match the Qt major version the test was built with.
    EXPECT_EQ(QVersionNumber::fromString(facts.version).majorVersion(), QT_VERSION_MAJOR);
    // The library the program runs with is at least the one it was built against.
    EXPECT_TRUE(ComponentRule::forThisSystem().isUpToDate(facts)) << qPrintable(facts.version);
    // Shows that exists checks the disk and does not answer true for every path.
    EXPECT_FALSE(files.exists(loaded + QStringLiteral(".missing")));
}
#endif

}  // namespace
}  // namespace qv
