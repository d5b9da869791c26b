// The capture session with its journal: what reaches the disk and when the
// journal ends; an ending of the program through the terminator closes both.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "capture/CaptureSession.h"
#include "capture/Journal.h"
#include "support/FakePlatform.h"
#include "system/SystemSeams.h"

namespace qv::test {
namespace {

struct JournalledSession {
    JournalledSession()
    {
        p.session.setJournal(&journal, &p.outside.clock);
        p.session.setPortExists([](const QString&) { return false; });
    }
    QByteArray onDisk()
    {
        const std::optional<JournalEntry> entry = journal.index().entry(journal.fileName());
        EXPECT_TRUE(entry.has_value());
        return readJournal(journal.index().pathOf(journal.fileName())).bytes;
    }
    void receive(const QByteArray& bytes)
    {
        line.pending += bytes;
        p.session.onPollTimer();
    }

    QTemporaryDir folder;
    FakeProgram p;
    Journal journal{folder.filePath(QStringLiteral("captures")), p.outside.clock};
    FakeSerialLine& line = p.outside.serial.fakeLine;
};

TEST(JournalledCapture, EveryByteIsOnDiskInThePollThatReadItAndTheJournalEndsWithTheLine)
{
    JournalledSession s;
    ASSERT_EQ(s.p.session.connectTo(QStringLiteral("/dev/ttyUSB0")).outcome,
              SerialOpenResult::Opened);
    ASSERT_TRUE(s.journal.isOpen());
    EXPECT_TRUE(s.journal.fileName().endsWith(QStringLiteral("ttyUSB0.raw")))
        << s.journal.fileName().toStdString();
    QByteArray every;
    for (int b = 0; b < 256; ++b) every.append(char(b));
    s.receive(every);
    // Written straight through: another reader sees it before any sync.
    EXPECT_EQ(s.onDisk(), every);
    s.line.pending = "tail\n";
    s.p.session.disconnectLine();
    EXPECT_FALSE(s.journal.isOpen());
    EXPECT_EQ(s.onDisk(), every + "tail\n");
    const std::optional<JournalEntry> entry = s.journal.index().entry(s.journal.fileName());
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->cleanlyEnded);
    EXPECT_EQ(entry->bytes, every.size() + 5);
}

TEST(JournalledCapture, APulledAdapterKeepsTheJournalOpenUntilTheUserGivesUp)
{
    JournalledSession s;
    s.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    s.receive("before ");
    s.line.fail();
    EXPECT_TRUE(s.journal.isOpen());
    EXPECT_EQ(s.journal.syncedBytes(), 7);  // synced at the failure
    s.p.session.disconnectLine();           // the user gives up
    EXPECT_FALSE(s.journal.isOpen());
    EXPECT_EQ(s.onDisk(), QByteArray("before "));
}

TEST(JournalledCaptureDeathTest, TheProgramsEndClosesTheLineAndTheJournalFirst)
{
    // The real terminator ends the process at once: run it in a child, then read
    // what the child left on disk.
    QTemporaryDir folder;
    const QString captures = folder.filePath(QStringLiteral("captures"));
    EXPECT_EXIT(
        {
            FakeProgram p;
            Journal journal(captures, p.outside.clock);
            p.session.setJournal(&journal, &p.outside.clock);
            p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
            p.outside.serial.fakeLine.pending = "captured";
            p.session.onPollTimer();
            p.outside.serial.fakeLine.pending = " and the rest";
            ExitTerminator terminator;
            terminator.setBeforeEnd([&p] { p.session.disconnectLine(); });
            terminator.endProgram(3);
        },
        ::testing::ExitedWithCode(3), "");
    JournalIndex index(captures);
    const QList<JournalEntry> entries = index.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.first().cleanlyEnded);
    EXPECT_EQ(readJournal(index.pathOf(entries.first().fileName)).bytes,
              QByteArray("captured and the rest"));
}

}  // namespace
}  // namespace qv::test
