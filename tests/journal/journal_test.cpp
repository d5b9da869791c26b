// The capture journal's writer: bytes in the file exactly as appended, its name,
// its syncs to the disk, reconnection, and every way it can fail without stopping
// anything.

#include <unistd.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <deque>
#include <utility>

#include "JournalPattern.h"
#include "JournalRig.h"

namespace qv {
namespace {

using test::JournalRig;
using test::kStart;

using JournalWriteTest = JournalRig;

// Appends 256 one-byte chunks, one 256-byte run, an empty chunk, 11 control bytes and nine pattern
// runs of 370,410 bytes in total, so the file must end at 370,933 bytes. It also checks the file's
// size after each append, then ends the journal and reads back both the file and its index entry.
TEST_F(JournalWriteTest, TheFileHoldsEveryByteAsAppendedAndEachAppendReachesTheSystemAtOnce)
{
    Journal journal(folder(), clock);
    ASSERT_TRUE(journal.begin(QStringLiteral("/dev/pts/3"), kStart));
    // The name is kStart's time, a space, the port as portFileName makes it ("/dev/pts/3" becomes
    // "dev_pts_3"), and ".raw".
    EXPECT_EQ(journal.fileName(), QStringLiteral("2026-12-05 07-30-00 dev_pts_3.raw"));
    EXPECT_EQ(journal.filePath(), pathOf(journal.fileName()));

    // Every byte value, alone and in runs, and chunks of many sizes, an empty one among them.
    QByteArray everyValue;
    for (int v = 0; v < 256; ++v) everyValue.append(static_cast<char>(v));
    QList<QByteArray> chunks;
    for (int v = 0; v < 256; ++v) chunks.append(QByteArray(1, static_cast<char>(v)));
    chunks.append(everyValue);
    chunks.append(QByteArray());
    // The length is given so that the NUL inside is kept; built from the bare literal, QByteArray
    // would stop at it.
    chunks.append(QByteArray("\r\n\r\r\n\n\0\x1b[0m", 11));
    qint64 offset = 0;
    // The offset moves on by each size, so every run carries on the pattern where the one before
    // it stopped.
    for (const qint64 size : {1, 2, 7, 255, 256, 257, 4096, 65536, 300000}) {
        chunks.append(test::patternBytes(offset, size));
        offset += size;
    }

    QByteArray expected;
    for (const QByteArray& chunk : chunks) {
        journal.append(chunk);
        expected += chunk;
        // Unbuffered: another reader sees the bytes as soon as append returns.
        ASSERT_EQ(QFileInfo(journal.filePath()).size(), expected.size());
    }
    // 256 single bytes + 256 + 0 + 11 + 370,410 = 370,933.
    EXPECT_EQ(journal.bytesWritten(), expected.size());
    EXPECT_EQ(contentsOf(journal.filePath()), expected);

    const QDateTime endTime = kStart.addSecs(95);
    // Ending closes the file and syncs it: afterwards the synced count equals every appended byte.
    journal.end(endTime);
    EXPECT_FALSE(journal.isOpen());
    EXPECT_EQ(journal.syncedBytes(), expected.size());
    // readJournal parses the file as a journal, and gives ok false with a reason when it cannot.
    const JournalContents back = readJournal(journal.filePath());
    ASSERT_TRUE(back.ok) << back.reason.toStdString();
    EXPECT_EQ(back.bytes, expected);
    // No other .raw file was made beside the journal.
    EXPECT_EQ(journalFiles(), QStringList{journal.fileName()});

    // The index keeps one entry for each file name, with start, end, port, byte count and whether
    // it ended cleanly.
    const std::optional<JournalEntry> entry = journal.index().entry(journal.fileName());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->start, kStart);
    EXPECT_EQ(entry->end, endTime);
    EXPECT_EQ(entry->port, QStringLiteral("/dev/pts/3"));
    EXPECT_EQ(entry->bytes, expected.size());
    EXPECT_TRUE(entry->cleanlyEnded);
}

TEST_F(JournalWriteTest, AppendsOutsideAJournalAreIgnored)
{
    Journal journal(folder(), clock);
    // With no journal begun, the append is dropped and creates no file. The append after end is
    // dropped too, so the ended file still holds only "inside".
    journal.append("before any journal");
    EXPECT_TRUE(journalFiles().isEmpty());
    journal.begin(QStringLiteral("ttyUSB0"), kStart);
    journal.append("inside");
    journal.end(kStart.addSecs(1));
    journal.append("after its end");
    EXPECT_EQ(contentsOf(journal.filePath()), QByteArray("inside"));
}

// name labels the case in gtest's output, through PrintTo and the suite's name generator. port is
// the input and inFileName the expected plain form.
struct PortNameCase {
    const char* name;
    friend void PrintTo(const PortNameCase& c, std::ostream* os) { *os << c.name; }
    QString port;
    QString inFileName;
};

class PortFileNameTest : public ::testing::TestWithParam<PortNameCase> {};

TEST_P(PortFileNameTest, OnlyPlainCharactersReachTheFileName)
{
    const PortNameCase& c = GetParam();
    // Going by the cases: '/', blanks, brackets, backslashes and characters beyond ASCII become
    // '_', while letters, digits, '-' and '.' stay. A leading '/' is dropped, but leading
    // backslashes are not.
    EXPECT_EQ(JournalIndex::portFileName(c.port), c.inFileName);
    const QString fileName = JournalIndex::journalFileName(kStart, c.port);
    EXPECT_EQ(fileName,
              QStringLiteral("2026-12-05 07-30-00 ") + c.inFileName + QStringLiteral(".raw"));
    // Parsing the name gives back the plain form of the port, not the port itself, because the
    // mapping cannot be reversed.
    const std::optional<JournalEntry> parsed = JournalIndex::entryFromFileName(fileName);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->start, kStart);
    EXPECT_EQ(parsed->port, c.inFileName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortFileNameTest,
    ::testing::Values(PortNameCase{"system_name", "ttyUSB0", "ttyUSB0"},
                      PortNameCase{"pty_path", "/dev/pts/3", "dev_pts_3"},
                      PortNameCase{"link_by_id", "/dev/serial/by-id/usb-FTDI_FT232R-if00.port0",
                                   "dev_serial_by-id_usb-FTDI_FT232R-if00.port0"},
                      PortNameCase{"windows_name", "COM3", "COM3"},
                      PortNameCase{"blanks_and_brackets", "my port (2)", "my_port__2_"},
                      PortNameCase{"beyond_ascii", QStringLiteral("porta-ção"), "porta-__o"},
                      PortNameCase{"backslashes", "\\\\.\\COM12", "__._COM12"},
                      PortNameCase{"empty", "", "_"}),
    [](const auto& info) { return std::string(info.param.name); });

// The plain name is taken by a foreign file, and the name numbered 2 is a symbolic link. The
// journal passes over both, and its three journals in the same second get (3), (4) and (5).
TEST_F(JournalWriteTest, ConnectionsInTheSameSecondNeverShareOrOverwriteAFile)
{
    const QString taken = JournalIndex::journalFileName(kStart, QStringLiteral("ttyUSB0"));
    ASSERT_TRUE(writeFile(pathOf(taken), "someone else's file"));
    // A link of the second name to a file elsewhere is not followed either.
    const QString outside = root.path() + QStringLiteral("/outside.txt");
    ASSERT_TRUE(writeFile(outside, "outside"));
    const QString linked = JournalIndex::journalFileName(kStart, QStringLiteral("ttyUSB0"), 2);
    // On Unix QFile::link makes a symbolic link, whose target sits outside the captures folder.
    ASSERT_TRUE(QFile::link(outside, pathOf(linked)));

    Journal journal(folder(), clock);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(journal.begin(QStringLiteral("ttyUSB0"), kStart));
        journal.append(QByteArray::number(i));
        names.append(journal.fileName());
        // Each ended file stays in place, so the next begin in the same second must pick the next
        // free number.
        journal.end(kStart);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("2026-12-05 07-30-00 ttyUSB0 (3).raw"),
                                  QStringLiteral("2026-12-05 07-30-00 ttyUSB0 (4).raw"),
                                  QStringLiteral("2026-12-05 07-30-00 ttyUSB0 (5).raw")}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(contentsOf(pathOf(names[i])), QByteArray::number(i));
    // Neither the foreign file nor the link's target was opened for writing.
    EXPECT_EQ(contentsOf(pathOf(taken)), QByteArray("someone else's file"));
    EXPECT_EQ(contentsOf(outside), QByteArray("outside"));
}

// Calling begin while a journal is open first ends that journal at the new start time, kStart + 60
// s, with its 5 bytes "first".
TEST_F(JournalWriteTest, BeginningAgainEndsTheOpenJournalFirst)
{
    Journal journal(folder(), clock);
    journal.begin(QStringLiteral("ttyUSB0"), kStart);
    journal.append("first");
    const QString first = journal.fileName();
    journal.begin(QStringLiteral("ttyUSB1"), kStart.addSecs(60));
    journal.append("second");
    const std::optional<JournalEntry> ended = journal.index().entry(first);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->cleanlyEnded);
    EXPECT_EQ(ended->end, kStart.addSecs(60));
    EXPECT_EQ(ended->bytes, 5);
    EXPECT_EQ(contentsOf(pathOf(first)), QByteArray("first"));
    EXPECT_EQ(contentsOf(journal.filePath()), QByteArray("second"));
}

// A sync between appends flushes the file without ending the journal. Both parts, 29 and 20 bytes,
// go into one file of 49 bytes.
TEST_F(JournalWriteTest, AReconnectionAppendsToTheSameFile)
{
    Journal journal(folder(), clock);
    journal.begin(QStringLiteral("/dev/ttyUSB0"), kStart);
    journal.append("before the cable was pulled\r\n");
    journal.sync();  // the line failed
    EXPECT_EQ(journal.syncedBytes(), journal.bytesWritten());
    EXPECT_TRUE(journal.isWriting());
    journal.append("after it came back\r\n");
    journal.end(kStart.addSecs(120));

    EXPECT_EQ(journalFiles().size(), 1);
    EXPECT_EQ(contentsOf(journal.filePath()),
              QByteArray("before the cable was pulled\r\nafter it came back\r\n"));
    EXPECT_EQ(journal.index().entry(journal.fileName())->bytes, 49);
}

// With no end call, destruction ends the journal at clock.current, the still clock's time, marks
// it clean and clears its in-use mark.
TEST_F(JournalWriteTest, TheDestructorEndsAnOpenJournalCleanlyAtTheClocksTime)
{
    QString name;
    {
        Journal journal(folder(), clock);
        journal.begin(QStringLiteral("ttyACM0"), kStart);
        journal.append("boot");
        name = journal.fileName();
    }
    const std::optional<JournalEntry> entry = JournalIndex(folder()).entry(name);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->cleanlyEnded);
    EXPECT_EQ(entry->end, clock.current);
    EXPECT_EQ(entry->bytes, 4);
    EXPECT_FALSE(JournalIndex(folder()).isInUse(name));
}

TEST_F(JournalWriteTest, SavedAsPathIsRecordedForTheCurrentAndAnEndedJournal)
{
    Journal journal(folder(), clock);
    // The second argument is the count of bytes that the saved copy holds.
    journal.markSaved(QStringLiteral("/nowhere.txt"), 0);  // no journal yet: nothing happens
    journal.begin(QStringLiteral("ttyUSB0"), kStart);
    journal.append("log");
    journal.markSaved(QStringLiteral("/home/t/Desktop/quillon 05-12-2026 07-31-00.txt"), 3);
    EXPECT_EQ(journal.index().entry(journal.fileName())->savedAs,
              QStringLiteral("/home/t/Desktop/quillon 05-12-2026 07-31-00.txt"));
    // Saved while the capture went on: what came after is not in that file.
    journal.append(" and more");
    journal.end(kStart.addSecs(70));
    // With 3 bytes saved and 12 in the journal ("log" plus " and more"), the entry is not counted
    // as saved. Saving all 12 afterwards makes it saved.
    EXPECT_FALSE(journal.index().entry(journal.fileName())->isSaved());
    journal.markSaved(QStringLiteral("/home/t/Desktop/quillon 05-12-2026 07-32-00.txt"), 12);
    const std::optional<JournalEntry> entry = journal.index().entry(journal.fileName());
    EXPECT_EQ(entry->savedAs, QStringLiteral("/home/t/Desktop/quillon 05-12-2026 07-32-00.txt"));
    EXPECT_TRUE(entry->isSaved());
    EXPECT_TRUE(entry->cleanlyEnded);  // saving does not undo the end
}

TEST_F(JournalWriteTest, TheJournalIsInUseWhileOpen)
{
    Journal journal(folder(), clock);
    journal.begin(QStringLiteral("ttyUSB0"), kStart);
    // The index reports the file as in use only between begin and end.
    EXPECT_TRUE(journal.index().isInUse(journal.fileName()));
    journal.end(kStart);
    EXPECT_FALSE(journal.index().isInUse(journal.fileName()));
}

// The sync to the disk: nothing tells from outside whether bytes reached the disk,
// so these read the journal's own count of synced bytes.
TEST_F(JournalWriteTest, AppendedBytesAreSyncedWithinTheIntervalWithoutFurtherCalls)
{
    Journal journal(folder(), clock);
    // At 100 ms, the timer alone syncs 10 bytes and then 17 ("another" adds 7), with no sync call.
    journal.setSyncInterval(100);
    journal.begin(QStringLiteral("ttyUSB0"), kStart);
    journal.append("one line\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return journal.syncedBytes() == 10; }, 2000));
    journal.append("another");
    EXPECT_TRUE(QTest::qWaitFor([&] { return journal.syncedBytes() == 17; }, 2000));
}

// Every 20 ms it appends 512 bytes and records the time and the total. dueBytes is the last total
// recorded two seconds or more ago, so at 2,500 ms it is the total near 500 ms: about 25 appends,
// or 12,800 bytes. If the synced count is lower, those bytes waited too long.
TEST_F(JournalWriteTest, AStreamThatNeverPausesIsSyncedAtLeastEveryTwoSeconds)
{
    // At the default interval: bytes appended at any moment are on the disk two
    // seconds later, though new bytes keep coming every 20 ms.
    Journal journal(folder(), clock);
    ASSERT_LE(journal.syncInterval(), 2000);
    journal.begin(QStringLiteral("ttyUSB0"), kStart);
    QElapsedTimer elapsed;
    elapsed.start();
    std::deque<std::pair<qint64, qint64>> history;  // (ms, bytes written then)
    qint64 lateBytes = -1;
    while (elapsed.elapsed() < 3500) {
        // Starting at the current count keeps the pattern unbroken from one append to the next.
        journal.append(test::patternBytes(journal.bytesWritten(), 512));
        history.emplace_back(elapsed.elapsed(), journal.bytesWritten());
        QTest::qWait(20);
        const qint64 now = elapsed.elapsed();
        qint64 dueBytes = 0;  // written two seconds ago or earlier
        for (const auto& [ms, bytes] : history) {
            if (ms <= now - 2000) dueBytes = bytes;
        }
        if (journal.syncedBytes() < dueBytes) {
            lateBytes = dueBytes - journal.syncedBytes();
            break;
        }
    }
    EXPECT_EQ(lateBytes, -1) << lateBytes << " bytes waited more than two seconds";
    EXPECT_GT(journal.syncedBytes(), 0);
}

// Failures: one signal with the system's reason, no stop, later appends ignored.
struct Unwritable {
    // name labels the case in gtest's output and in the parameter names.
    const char* name;
    friend void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }
    // Makes the captures folder unwritable below `root`; returns the folder.
    std::function<QString(const QString& root)> make;
    // The errno whose qt_error_string must be the text of the single failed signal.
    int systemError;
    bool byPermissions = false;  // made by a folder's mode, which root passes by
};

class UnwritableFolderTest : public ::testing::TestWithParam<Unwritable> {
protected:
    // Each case gets a fresh temporary root and a still clock, without JournalRig's folder.
    QTemporaryDir root;
    test::StillClock clock;
};

TEST_P(UnwritableFolderTest, SaysSoOnceAndTheCaptureGoesOn)
{
    const Unwritable& c = GetParam();
    const QString folder = c.make(root.path());
    // The probe goes into the folder if it exists, or else into its parent, as with
    // read_only_parent. If a file can be made there, modes are not enforced for this user, so the
    // probe is removed and the case skipped.
    if (c.byPermissions) {
        // Root writes into a folder whatever its mode says: such a run cannot
        // make this case.
        const QString closest = QFileInfo(folder).isDir() ? folder : QFileInfo(folder).path();
        QFile probe(closest + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            GTEST_SKIP() << "this user can write into a read-only folder";
        }
    }

    Journal journal(folder, clock);
    QSignalSpy failed(&journal, &Journal::failed);
    // begin returns false and emits failed once. The journal stays open for the capture but does
    // not write, and hasFailed reports the failure.
    EXPECT_FALSE(journal.begin(QStringLiteral("ttyUSB0"), kStart));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), qt_error_string(c.systemError));
    EXPECT_TRUE(journal.isOpen());
    EXPECT_FALSE(journal.isWriting());
    EXPECT_TRUE(journal.hasFailed());

    // Every later call is quiet: no second signal, no bytes counted, and no .raw file anywhere in
    // the folder.
    for (int i = 0; i < 50; ++i) journal.append("more bytes\r\n");
    journal.sync();
    journal.markSaved(QStringLiteral("/tmp/x.txt"), 600);
    journal.end(kStart.addSecs(10));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(journal.bytesWritten(), 0);
    EXPECT_TRUE(QDir(folder).entryList(QStringList{QStringLiteral("*.raw")}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableFolderTest,
    ::testing::Values(
        Unwritable{"read_only_folder",
                   [](const QString& root) {
                       const QString folder = root + QStringLiteral("/captures");
                       QDir().mkpath(folder);
                       // An owner mode of read and execute lets the folder be listed and entered,
                       // but nothing can be created in it.
                       QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
                       return folder;
                   },
                   EACCES, true},
        Unwritable{"read_only_parent",
                   [](const QString& root) {
                       const QString parent = root + QStringLiteral("/data");
                       QDir().mkpath(parent);
                       // The parent refuses new entries, so the captures folder below it can never
                       // be made.
                       QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner);
                       return parent + QStringLiteral("/captures");
                   },
                   EACCES, true},
        // These hold even for root.
        Unwritable{"parent_is_a_file",
                   [](const QString& root) {
                       // A plain file named "data" makes the path's middle part not a folder,
                       // which gives ENOTDIR; the QFile closes when the lambda returns.
                       QFile file(root + QStringLiteral("/data"));
                       file.open(QIODevice::WriteOnly);
                       return root + QStringLiteral("/data/captures");
                   },
                   ENOTDIR},
        Unwritable{"folder_in_proc",
                   [](const QString&) { return QStringLiteral("/proc/self/captures"); }, ENOENT}),
    [](const auto& info) { return std::string(info.param.name); });

// The failed begin emits once. Once the blocking file is gone, the next begin makes the folders
// and writes, and no new signal is emitted.
TEST_F(JournalWriteTest, AFailureLastsForOneCaptureOnly)
{
    const QString blocker = root.path() + QStringLiteral("/data");
    ASSERT_TRUE(writeFile(blocker, "a file where the folder should be"));
    Journal journal(blocker + QStringLiteral("/captures"), clock);
    QSignalSpy failed(&journal, &Journal::failed);
    journal.begin(QStringLiteral("ttyUSB0"), kStart);
    ASSERT_EQ(failed.size(), 1);

    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(journal.begin(QStringLiteral("ttyUSB0"), kStart.addSecs(5)));
    journal.append("now it works");
    journal.end(kStart.addSecs(6));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(contentsOf(journal.filePath()), QByteArray("now it works"));
}

// On Unix the open file outlives its removal, so the append after removal reports nothing. The
// next sync finds the path gone, reports ENOENT once and stops writing; the count stays put, no
// file is left, and the index drops the entry.
TEST_F(JournalWriteTest, AFileRemovedWhileWrittenIsNoticedAtTheNextSync)
{
    Journal journal(folder(), clock);
    QSignalSpy failed(&journal, &Journal::failed);
    journal.begin(QStringLiteral("ttyUSB0"), kStart);
    journal.append("first part");
    journal.sync();
    ASSERT_TRUE(failed.isEmpty());

    ASSERT_TRUE(QFile::remove(journal.filePath()));
    journal.append("written into a file nobody can find");
    journal.sync();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), qt_error_string(ENOENT));
    EXPECT_FALSE(journal.isWriting());

    const qint64 written = journal.bytesWritten();
    journal.append("ignored");
    journal.sync();
    journal.end(kStart.addSecs(3));
    EXPECT_EQ(journal.bytesWritten(), written);
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(journalFiles().isEmpty());
    EXPECT_FALSE(journal.index().entry(journal.fileName()));
}

TEST_F(JournalWriteTest, AFileRemovedWhileWrittenIsNoticedByTheTimerAlone)
{
    Journal journal(folder(), clock);
    // A 50 ms interval lets the timer find the removed file with no sync call; the wait allows two
    // seconds for the one signal.
    journal.setSyncInterval(50);
    QSignalSpy failed(&journal, &Journal::failed);
    journal.begin(QStringLiteral("ttyUSB0"), kStart);
    ASSERT_TRUE(QFile::remove(journal.filePath()));
    journal.append("bytes");
    EXPECT_TRUE(failed.wait(2000));
    EXPECT_EQ(failed.size(), 1);
}

}  // namespace
}  // namespace qv
