// The journal of a program that is killed, or that cannot grow its file: the
// writer runs as a process of its own (journal_writer).

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <cerrno>
#include <utility>

#include "JournalPattern.h"
#include "JournalRig.h"

namespace qv {
namespace {

using JournalProcessTest = test::JournalRig;

// A line the writer printed, and when it was read (ms since the writer started).
struct Report {
    qint64 at = 0;
    QByteArray kind;
    qint64 value = 0;
};

void readReports(QProcess& writer, const QElapsedTimer& clock, QByteArray& pending,
                 QList<Report>& reports)
{
    pending += writer.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QList<QByteArray> words = pending.left(end).split(' ');
        pending.remove(0, end + 1);
        if (words.size() == 2)
            reports.append(Report{clock.elapsed(), words[0], words[1].toLongLong()});
    }
}

TEST_F(JournalProcessTest, AKilledWriterLeavesEveryByteItAppended)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(QV_JOURNAL_WRITER), {folder(), QStringLiteral("flood")});
    ASSERT_TRUE(writer.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();

    // Let it write for three seconds after its first append, then kill it.
    QByteArray pending;
    QList<Report> reports;
    qint64 firstAppend = -1;
    while (firstAppend < 0 || clock.elapsed() - firstAppend < 3000) {
        ASSERT_LT(clock.elapsed(), 60000) << "the writer never wrote";
        ASSERT_EQ(writer.state(), QProcess::Running);
        writer.waitForReadyRead(100);
        readReports(writer, clock, pending, reports);
        if (firstAppend < 0 && !reports.isEmpty()) firstAppend = reports.first().at;
    }
    const qint64 killedAt = clock.elapsed();
    writer.kill();  // SIGKILL
    ASSERT_TRUE(writer.waitForFinished(10000));
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    readReports(writer, clock, pending, reports);  // what it printed before the kill

    qint64 appended = 0;         // the last count of appended bytes it printed
    qint64 synced = 0;           // the last count of synced bytes it printed
    qint64 appendedLongAgo = 0;  // appended two seconds or more before the kill
    for (const Report& r : reports) {
        if (r.kind == "a") {
            appended = r.value;
            if (r.at <= killedAt - 2000) appendedLongAgo = r.value;
        } else if (r.kind == "s") {
            synced = r.value;
        }
    }
    ASSERT_GT(appendedLongAgo, 0);

    const QStringList files = journalFiles();
    ASSERT_EQ(files.size(), 1);
    const JournalContents contents = readJournal(pathOf(files[0]));
    ASSERT_TRUE(contents.ok) << contents.reason.toStdString();
    // Each append went to the system at once: a kill loses none of it.
    EXPECT_GE(contents.bytes.size(), appended);
    EXPECT_TRUE(contents.bytes == test::patternBytes(0, contents.bytes.size()))
        << "the file is not the bytes appended";
    // And what was appended two seconds before the kill was on the disk by then.
    EXPECT_GE(synced, appendedLongAgo);

    // The next start-up finds it left by an unclean end and offers it once.
    JournalIndex index(folder());
    const QList<JournalEntry> unclean = index.uncleanEntries();
    ASSERT_EQ(unclean.size(), 1);
    EXPECT_EQ(unclean[0].fileName, files[0]);
    EXPECT_EQ(unclean[0].port, QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(unclean[0].bytes, contents.bytes.size());
    index.markOffered(files[0]);
    EXPECT_TRUE(index.uncleanEntries().isEmpty());
}

TEST_F(JournalProcessTest, AFileThatCannotGrowStopsTheJournalOnceAndNothingElse)
{
    // RLIMIT_FSIZE refuses a write past the limit with EFBIG, for root too, as a
    // full disk refuses it with ENOSPC.
    constexpr qint64 kLimit = 25500;
    constexpr qint64 kTotal = 100000;
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(
        QStringLiteral(QV_JOURNAL_WRITER),
        {folder(), QStringLiteral("limit"), QString::number(kLimit), QString::number(kTotal)});
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 0);

    const QList<QByteArray> lines = writer.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << lines.join(" | ").toStdString();
    EXPECT_EQ(lines[0], "failed " + qt_error_string(EFBIG).toLocal8Bit());
    ASSERT_TRUE(lines[1].startsWith("written "));
    const qint64 written = lines[1].mid(8).toLongLong();
    EXPECT_LE(written, kLimit);
    EXPECT_GE(written, kLimit - 1000);

    const QStringList files = journalFiles();
    ASSERT_EQ(files.size(), 1);
    const QByteArray bytes = contentsOf(pathOf(files[0]));
    EXPECT_EQ(bytes.size(), written);
    EXPECT_TRUE(bytes == test::patternBytes(0, bytes.size()));
}

}  // namespace
}  // namespace qv
