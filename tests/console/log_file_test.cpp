// Saving the log: the line-end rule over the device's bytes (whole and in any
// pieces), the file's name per language, and the save itself: a new name when
// one is taken (also by another program in the same second), a missing Desktop
// made, a failure said with where and why, a journal saved from its file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <memory>
#include <vector>

#include "capture/CaptureLog.h"
#include "capture/LogFile.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// Builds from a C string, which stops at the first NUL, so the case with a NUL byte builds its
// arrays with explicit lengths instead.
QByteArray bytes(const char* text) { return QByteArray(text); }

TEST(LineEndRule, ShortensEachLineEndSoNoDeviceLineIsJoined)
{
    const struct {
        const char* name;
        QByteArray device;
        QByteArray file;
    } cases[] = {
        {"nothing received", {}, bytes("\r\n")},
        {"CR LF inside and LF at the end", bytes("abc\r\ndef\n"), bytes("abc\rdef\r\n")},
        {"device ending lines in CR LF", bytes("line 1\r\nline 2\r\n"),
         bytes("line 1\rline 2\r\r\n")},
        {"device ending lines in LF alone: lines stay apart", bytes("line 1\nline 2\nline 3"),
         bytes("line 1\rline 2\rline 3\r\n")},
        {"LF-only device with an empty line", bytes("a\n\nb\n"), bytes("a\r\rb\r\n")},
        {"CR LF device with an empty line", bytes("a\r\n\r\nb"), bytes("a\r\rb\r\n")},
        {"lone CR stays", bytes("a\rb"), bytes("a\rb\r\n")},
        {"a lone LF that is the whole log", bytes("\n"), bytes("\r\n")},
        {"LF before CR is no pair", bytes("x\n\ry"), bytes("x\r\ry\r\n")},
        {"bytes that are not text pass unchanged", QByteArray("\xff\x80\0\x1b[0m", 7),
         QByteArray("\xff\x80\0\x1b[0m\r\n", 9)},
    };
    for (const auto& c : cases) EXPECT_EQ(LineEndRule::fileBytes(c.device), c.file) << c.name;
}

TEST(LineEndRule, WherePiecesAreCutDoesNotMatter)
{
    const QByteArray device = bytes("boot\r\nrom\n\nx\ry\r\r\nz\n\r\n");
    const QByteArray whole = LineEndRule::fileBytes(device);
    for (int cut = 0; cut <= device.size(); ++cut) {
        // Every pair of cuts is tried, empty pieces included, so a cut between CR and LF is
        // covered. The rule must carry that state from one apply to the next and settle it in
        // finish.
        for (int second = cut; second <= device.size(); ++second) {
            LineEndRule rule;
            QByteArray out;
            rule.apply(QByteArrayView(device).first(cut), out);
            rule.apply(QByteArrayView(device).sliced(cut, second - cut), out);
            rule.apply(QByteArrayView(device).sliced(second), out);
            rule.finish(out);
            EXPECT_EQ(out, whole) << "cut at " << cut << " and " << second;
        }
    }
}

TEST(LineEndRule, EveryByteValueOtherThanLfIsWrittenAsItCame)
{
    QByteArray device;
    // Byte 13, CR, is followed in the list by byte 14, so it is a lone CR and stays; the only
    // change is the closing CR LF.
    for (int b = 0; b < 256; ++b)
        if (b != '\n') device.append(char(b));
    EXPECT_EQ(LineEndRule::fileBytes(device), device + "\r\n");
}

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
    // Language 2 gives year-month-day, while 1, 3 and 0 give day-month-year.
    for (const auto& c : cases) EXPECT_EQ(logFileName(when, c.language), c.name);
    // 24-hour clock.
    EXPECT_EQ(logFileName(QDateTime(QDate(2026, 1, 2), QTime(23, 4, 5)), 2),
              QStringLiteral("quillon 2026-01-02 23-04-05.txt"));
}

class SaveLog : public ::testing::Test {
protected:
    QByteArray readAll(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    QStringList desktopFiles() { return QDir(p.outside.folders.desktop).entryList(QDir::Files); }
    // Saves `log` as the console's save button does and waits for the outcome.
    QString save(const CaptureLog& log)
    {
        QSignalSpy done(&saver, &CaptureSaver::saved);
        if (!saver.save(log, p.outside.clock.current, p.outside.folders.desktop,
                        p.state().languageId))
            return done.isEmpty() ? QStringLiteral("<busy>") : done.first().first().toString();
        EXPECT_TRUE(done.wait(10000));
        // value() gives an empty string, rather than failing, when no signal came.
        return done.value(0).value(0).toString();
    }
    FakeProgram p;
    CaptureSaver saver{p.outside.dialogs, p.program.texts};
};

TEST_F(SaveLog, WritesTheDevicesBytesOnTheDesktopAndReportsThePath)
{
    p.state().languageId = 2;
    CaptureLog log;
    // Includes the UTF-8 bytes of a degree sign and a byte that is not text; both reach the file
    // unchanged.
    log.append(
        "boot \xc2\xb0"
        "C\r\nok \xff\r\n");
    const QString path = save(log);
    const QString expected =
        p.outside.folders.desktop + QStringLiteral("/quillon 2026-12-05 07-30-00.txt");
    EXPECT_EQ(path, expected);
    EXPECT_EQ(readAll(expected), QByteArray("boot \xc2\xb0"
                                            "C\rok \xff\r\r\n"));
    ASSERT_EQ(p.outside.dialogs.boxes.size(), 1);
    const ShownBox& box = p.outside.dialogs.boxes[0];
    // Language 2 gives the English box, with the path in native separators after a CR LF.
    EXPECT_EQ(box.text, QStringLiteral("File successfully saved to desktop\r\n") +
                            QDir::toNativeSeparators(expected));
    EXPECT_EQ(box.style, MessageKind::Plain);
    EXPECT_EQ(box.title, QStringLiteral("Save"));
    EXPECT_EQ(desktopFiles(), QStringList{QStringLiteral("quillon 2026-12-05 07-30-00.txt")});
}

TEST_F(SaveLog, SavesInTheSameSecondGetNumberedNamesAndReplaceNothing)
{
    CaptureLog first;
    first.append("first version\n");
    CaptureLog second;
    second.append("second\n");
    // Both saves read the same fake clock, so both want the same name.
    save(first);
    const QString path = save(second);
    EXPECT_EQ(path,
              p.outside.folders.desktop + QStringLiteral("/quillon 05-12-2026 07-30-00 (2).txt"));
    EXPECT_EQ(
        readAll(p.outside.folders.desktop + QStringLiteral("/quillon 05-12-2026 07-30-00.txt")),
        QByteArray("first version\r\n"));
    EXPECT_EQ(readAll(path), QByteArray("second\r\n"));
    // The confirmation names the file actually written.
    EXPECT_TRUE(p.outside.dialogs.boxes.last().text.endsWith(QDir::toNativeSeparators(path)));
    // A folder in the way of a name is passed over too.
    ASSERT_TRUE(QDir(p.outside.folders.desktop)
                    .mkdir(QStringLiteral("quillon 05-12-2026 07-30-00 (3).txt")));
    // Names (2) and (3) are taken, the latter by the folder, so this save gets (4).
    EXPECT_TRUE(save(second).endsWith(QStringLiteral(" (4).txt")));
}

TEST_F(SaveLog, AMissingDesktopIsMadeAsAFileManagerWould)
{
    // The save makes the Desktop folder again and still shows a single plain confirmation.
    ASSERT_TRUE(QDir(p.outside.folders.desktop).removeRecursively());
    CaptureLog log;
    log.append("log\n");
    const QString path = save(log);
    EXPECT_EQ(readAll(path), QByteArray("log\r\n"));
    EXPECT_EQ(p.outside.dialogs.boxes.size(), 1);
    EXPECT_EQ(p.outside.dialogs.boxes[0].style, MessageKind::Plain);
}

TEST_F(SaveLog, AFailureSaysWhatFailedWhereAndWhyAndKeepsTheCapture)
{
    // The Desktop's place holds a file: no folder can be made there.
    ASSERT_TRUE(QDir(p.outside.folders.desktop).removeRecursively());
    // An empty file left at the Desktop's path keeps the folder from being made.
    QFile blocker(p.outside.folders.desktop);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CaptureLog log;
    log.append("precious\n");
    // A failed save reports an empty path.
    EXPECT_TRUE(save(log).isEmpty());
    ASSERT_EQ(p.outside.dialogs.boxes.size(), 1);
    const ShownBox& box = p.outside.dialogs.boxes[0];
    EXPECT_EQ(box.style, MessageKind::Critical);
    // With no language set here, the box comes in Portuguese.
    EXPECT_EQ(box.title, QStringLiteral("Salvar"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Não foi possível salvar o arquivo de log em:")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(p.outside.folders.desktop)));
    // The reason comes from the platform and its wording varies, so either word is accepted.
    EXPECT_TRUE(box.text.contains(QStringLiteral("exists")) ||
                box.text.contains(QStringLiteral("directory")))
        << box.text.toStdString();
    EXPECT_EQ(log.bytes(), QByteArray("precious\n"));
}

TEST_F(SaveLog, WithNothingCapturedTheConsolesOwnTextIsSaved)
{
    CaptureLog log;
    log.showIntro(QStringLiteral("usage\r\ntext °"));
    const QString path = save(log);
    // CR LF becomes CR, the degree sign is written as its two UTF-8 bytes, and CR LF closes the
    // file.
    EXPECT_EQ(readAll(path), QByteArray("usage\rtext \xc2\xb0\r\n"));
}

TEST_F(SaveLog, ALargeLogIsWrittenWholeWhileTheCaptureGoesOn)
{
    CaptureLog log;
    QByteArray line = "0123456789abcdef0123456789abcdef0123456789abcdef012345678\n";
    QByteArray device;
    // Each line is 58 bytes, so the log holds 5,800,000 bytes.
    for (int i = 0; i < 100000; ++i) device += line;  // 5.8 MB
    log.append(device);
    QSignalSpy done(&saver, &CaptureSaver::saved);
    ASSERT_TRUE(saver.save(log, p.outside.clock.current, p.outside.folders.desktop, 1));
    // Bytes that arrive while the file is written belong to the next save.
    log.append("after the press\n");
    ASSERT_TRUE(done.wait(20000));
    // Every LF becomes CR except the last, which becomes the closing CR LF; chop drops the CR made
    // from that last LF.
    QByteArray expected = device;
    expected.replace('\n', '\r');
    expected.chop(1);
    EXPECT_EQ(readAll(done.first().first().toString()), expected + "\r\n");
}

TEST_F(SaveLog, WritersSavingAtOnceUnderOneNameNeverReplaceEachOthersFile)
{
    // As two programs saving in the same second: each claims the name only once
    // its file is written, and a name taken meanwhile is passed over.
    constexpr int kWriters = 8;
    std::vector<std::unique_ptr<LogWriter>> writers;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int i = 0; i < kWriters; ++i) {
        writers.push_back(std::make_unique<LogWriter>());
        spies.push_back(std::make_unique<QSignalSpy>(writers.back().get(), &LogWriter::finished));
    }
    // All eight writers are started before any is awaited, so they run at once. Each gets 200000
    // copies of its own letter and a newline, as two pieces.
    for (int i = 0; i < kWriters; ++i)
        writers[i]->start(p.outside.folders.desktop, QStringLiteral("quillon same.txt"),
                          {QByteArray(200000, char('a' + i)), QByteArray("\n")});
    QSet<QString> paths;
    for (int i = 0; i < kWriters; ++i) {
        // A writer may have finished while earlier ones were awaited, and wait only counts a new
        // signal, so an outcome already caught is taken as it is.
        ASSERT_TRUE(spies[i]->size() == 1 || spies[i]->wait(20000));
        // The finished signal carries success, the path, an error text and the count of device
        // bytes, here 200000 + 1.
        const QList<QVariant> outcome = spies[i]->first();
        ASSERT_TRUE(outcome[0].toBool()) << outcome[2].toString().toStdString();
        const QString path = outcome[1].toString();
        paths.insert(path);
        EXPECT_EQ(readAll(path), QByteArray(200000, char('a' + i)) + "\r\n");
        EXPECT_EQ(outcome[3].toLongLong(), 200001);
    }
    // Eight distinct paths mean no writer replaced another's file.
    EXPECT_EQ(paths.size(), kWriters);
    // Nothing else is left behind, hidden or not.
    EXPECT_EQ(QDir(p.outside.folders.desktop).entryList(QDir::Files | QDir::Hidden).size(),
              kWriters);
}

TEST_F(SaveLog, AJournalIsSavedStraightFromItsFile)
{
    p.state().languageId = 2;
    // The journal sits beside the Desktop, not in it, so the Desktop count at the end sees only
    // the saved log.
    const QString journal = p.outside.folders.desktop + QStringLiteral("/../journal.raw");
    QByteArray device;
    for (int i = 0; i < 200000; ++i) device += "line " + QByteArray::number(i) + "\r\n";
    {
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(device);
    }
    QSignalSpy done(&saver, &CaptureSaver::saved);
    ASSERT_TRUE(saver.saveJournal(journal, p.outside.clock.current, p.outside.folders.desktop, 2));
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(readAll(done.first().first().toString()), LineEndRule::fileBytes(device));
    // The second argument of saved is the number of device bytes read from the journal.
    EXPECT_EQ(done.first().at(1).toLongLong(), device.size());

    ASSERT_TRUE(QFile::remove(journal));
    done.clear();
    // With the journal gone the save is refused at once, yet saved is still emitted, with an empty
    // path.
    EXPECT_FALSE(saver.saveJournal(journal, p.outside.clock.current, p.outside.folders.desktop, 2));
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done.first().first().toString().isEmpty());
    const ShownBox& box = p.outside.dialogs.boxes.last();
    EXPECT_EQ(box.style, MessageKind::Critical);
    EXPECT_EQ(box.text, QStringLiteral("Could not read the capture from the journal:\r\n") +
                            QDir::toNativeSeparators(journal) +
                            QStringLiteral("\r\n\r\nNo such file or directory"));
    // Only the file from the first journal save is on the Desktop.
    EXPECT_EQ(desktopFiles().size(), 1);
}

}  // namespace
}  // namespace qv::test
