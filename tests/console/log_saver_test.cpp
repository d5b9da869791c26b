// Saving the log: the file's text for each kind of console content, its name
// per language, the written bytes, and the failure path.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "capture/LogSaver.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

TEST(LogFileText, DropsOrShortensEachCrLfSoNoDeviceLineIsJoined)
{
    const struct {
        const char* name;
        QString console;
        QString file;
    } cases[] = {
        {"empty console", QString(), QStringLiteral("\r\n")},
        {"CR CR LF inside and CR LF at the end", QStringLiteral("abc\r\r\ndef\r\n"),
         QStringLiteral("abc\rdef\r\n")},
        {"device ending lines in CR LF (console CR CR LF)",
         QStringLiteral("line 1\r\r\nline 2\r\r\n"), QStringLiteral("line 1\rline 2\r\r\n")},
        {"device ending lines in LF alone: lines stay apart",
         QStringLiteral("line 1\r\nline 2\r\nline 3"),
         QStringLiteral("line 1\rline 2\rline 3\r\n")},
        {"LF-only device with an empty line", QStringLiteral("a\r\n\r\nb\r\n"),
         QStringLiteral("a\r\rb\r\n")},
        {"CR LF device with an empty line", QStringLiteral("a\r\r\n\r\r\nb"),
         QStringLiteral("a\r\rb\r\n")},
        {"lone CR and lone LF stay", QStringLiteral("a\rb\nc"), QStringLiteral("a\rb\nc\r\n")},
        {"a CR LF that is the whole text", QStringLiteral("\r\n"), QStringLiteral("\r\n")},
        {"LF before CR is no pair", QStringLiteral("x\n\ry"), QStringLiteral("x\n\ry\r\n")},
    };
    // One loop checks every case, so each failure message carries the case's name.
    for (const auto& c : cases) EXPECT_EQ(LogSaver::fileText(c.console), c.file) << c.name;
}

// Language 2 puts the year first; 1, 3 and the 0 here all give day-month-year. The time follows as
// hour-minute-second, joined by dashes.
TEST(LogFileName, DateFormFollowsTheLanguage)
{
    const QDateTime when(QDate(2026, 12, 5), QTime(7, 30, 0));
    const struct {
        int language;
        QString name;
    } cases[] = {
        {1, QStringLiteral("quillon 05-12-2026 07-30-00.txt")},
        {2, QStringLiteral("quillon 2026-12-05 07-30-00.txt")},
        {3, QStringLiteral("quillon 05-12-2026 07-30-00.txt")},
        {0, QStringLiteral("quillon 05-12-2026 07-30-00.txt")},
    };
    for (const auto& c : cases) EXPECT_EQ(LogSaver::fileName(when, c.language), c.name);
    // 24-hour clock.
    EXPECT_EQ(LogSaver::fileName(QDateTime(QDate(2026, 1, 2), QTime(23, 4, 5)), 2),
              QStringLiteral("quillon 2026-01-02 23-04-05.txt"));
}

class SaveLog : public ::testing::Test {
protected:
    // A file that fails to open is reported here, and the caller's comparison of its content then
    // fails as well.
    QByteArray readAll(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    // Lists only regular files, so a folder on the desktop never appears in it; the last test
    // depends on that.
    QStringList desktopFiles() { return QDir(p.outside.folders.desktop).entryList(QDir::Files); }

    FakeProgram p;
};

TEST_F(SaveLog, WritesTheFileOnTheDesktopAndReportsItsPath)
{
    // Language 2 gives the year-first name, and the fake's clock supplies the date and time seen
    // in the expected path.
    p.state().languageId = 2;
    // The text holds a non-ASCII ° and the CR CR LF that a CR LF device leaves in the console. In
    // the file, ° becomes its two UTF-8 bytes, the inner CR CR LF becomes one CR, and the final CR
    // LF stays.
    const QString path = LogSaver::save(p.program, QStringLiteral("boot °C\r\r\nok\r\n"));
    const QString expected =
        p.outside.folders.desktop + QStringLiteral("/quillon 2026-12-05 07-30-00.txt");
    EXPECT_EQ(path, expected);
    // The system's code page here is UTF-8; no byte-order mark.
    EXPECT_EQ(readAll(expected), QByteArray("boot \xc2\xb0"
                                            "C\rok\r\n"));
    // Exactly one box: plain style, titled "Save", reporting success. Its text puts the path after
    // a CR LF, in the platform's own separators.
    ASSERT_EQ(p.outside.dialogs.boxes.size(), 1);
    const ShownBox& box = p.outside.dialogs.boxes[0];
    EXPECT_EQ(box.text, QStringLiteral("File successfully saved to desktop\r\n") +
                            QDir::toNativeSeparators(expected));
    EXPECT_EQ(box.style, StylePlain);
    EXPECT_EQ(box.title, QStringLiteral("Save"));
    EXPECT_EQ(desktopFiles(), QStringList{QStringLiteral("quillon 2026-12-05 07-30-00.txt")});
}

// The fake clock stays on one second, so both saves pick the same name. The file is rewritten
// whole, with no tail of the longer first text left, and gets its closing CR LF.
TEST_F(SaveLog, ASecondSaveInTheSameSecondReplacesTheFirst)
{
    LogSaver::save(p.program, QStringLiteral("first version, longer than the second"));
    const QString path = LogSaver::save(p.program, QStringLiteral("second"));
    EXPECT_EQ(readAll(path), QByteArray("second\r\n"));
    EXPECT_EQ(desktopFiles().size(), 1);
}

TEST_F(SaveLog, AMissingDesktopIsAnErrorAndNothingIsWritten)
{
    ASSERT_TRUE(QDir(p.outside.folders.desktop).removeRecursively());
    const QString path = LogSaver::save(p.program, QStringLiteral("log"));
    // An empty path is how the save reports failure. The single box is then a critical one whose
    // text is the system's error message and whose title is a number as text, different for each
    // failure ("2", "20" and "21" in these tests).
    EXPECT_TRUE(path.isEmpty());
    ASSERT_EQ(p.outside.dialogs.boxes.size(), 1);
    EXPECT_EQ(p.outside.dialogs.boxes[0].text, QStringLiteral("No such file or directory"));
    EXPECT_EQ(p.outside.dialogs.boxes[0].style, StyleCritical);
    EXPECT_EQ(p.outside.dialogs.boxes[0].title, QStringLiteral("2"));
    EXPECT_FALSE(QFileInfo::exists(p.outside.folders.desktop));  // none is created
}

TEST_F(SaveLog, ADesktopThatIsNoFolderIsAnError)
{
    ASSERT_TRUE(QDir(p.outside.folders.desktop).removeRecursively());
    // An empty file now sits at the desktop's path, so the name exists but is not a directory.
    QFile blocker(p.outside.folders.desktop);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(LogSaver::save(p.program, QStringLiteral("log")).isEmpty());
    ASSERT_EQ(p.outside.dialogs.boxes.size(), 1);
    EXPECT_EQ(p.outside.dialogs.boxes[0].text, QStringLiteral("Not a directory"));
    EXPECT_EQ(p.outside.dialogs.boxes[0].style, StyleCritical);
    EXPECT_EQ(p.outside.dialogs.boxes[0].title, QStringLiteral("20"));
}

TEST_F(SaveLog, AFileThatCannotBeReplacedLeavesItAsItWas)
{
    // A folder where the file should go: the write cannot finish, and the
    // failure reaches the user as one box with no success message.
    const QString name = LogSaver::fileName(p.outside.clock.current, 1);
    // A folder with the exact name the save will choose, built from the same clock, so the write
    // meets a directory.
    ASSERT_TRUE(QDir(p.outside.folders.desktop).mkdir(name));
    EXPECT_TRUE(LogSaver::save(p.program, QStringLiteral("log")).isEmpty());
    ASSERT_EQ(p.outside.dialogs.boxes.size(), 1);
    EXPECT_EQ(p.outside.dialogs.boxes[0].style, StyleCritical);
    EXPECT_EQ(p.outside.dialogs.boxes[0].text, QStringLiteral("Is a directory"));
    EXPECT_EQ(p.outside.dialogs.boxes[0].title, QStringLiteral("21"));
    // The folder survives the failed write unchanged.
    EXPECT_TRUE(QFileInfo(p.outside.folders.desktop + QLatin1Char('/') + name).isDir());
    // entryList leaves out folders, so an empty list means no other file was left beside it.
    EXPECT_EQ(desktopFiles(), QStringList());  // no temporary file left behind
}

}  // namespace
}  // namespace qv::test
