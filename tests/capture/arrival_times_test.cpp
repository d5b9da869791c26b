// When each read of a capture arrived: the compact record and its queries (a
// byte's time, a line's time), the session that records it, the sidecar file
// that keeps it beside a journal, and a journal opened again with its times.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <map>

#include "capture/ArrivalTimes.h"
#include "capture/CaptureSession.h"
#include "capture/Journal.h"
#include "capture/JournalLoader.h"
#include "capture/LineIndex.h"
#include "capture/TimesSidecar.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

using Read = ArrivalTimes::Read;
using Kind = ArrivalTimes::ConnectionKind;

// Each case records its clock readings in order and compares the reads that are kept. Times become
// ms since the first reading. A read is kept only when its byte is past the last kept byte and its
// time is past the last kept time. In the third case, 350 lies before 400 and is dropped, and 401
// becomes 301.
TEST(ArrivalTimes, KeepsAReadOnlyWhenItMovesTheTimeAndAnswersForEveryByte)
{
    const struct {
        const char* name;
        std::vector<Read> recorded;  // byte, clock reading
        std::vector<Read> kept;      // byte, ms since the first
    } cases[] = {
        {"the first read is time 0 whatever the clock says",
         {{0, 500000}, {10, 500300}},
         {{0, 0}, {10, 300}}},
        {"a read in the same millisecond adds nothing", {{0, 7}, {4, 7}, {9, 8}}, {{0, 0}, {9, 1}}},
        {"a clock that went back counts as standing still",
         {{0, 100}, {5, 400}, {8, 350}, {12, 401}},
         {{0, 0}, {5, 300}, {12, 301}}},
        {"a read that does not start after the last adds nothing",
         {{0, 0}, {6, 10}, {6, 20}, {3, 30}},
         {{0, 0}, {6, 10}}},
        {"the capture may start past byte 0 (earlier bytes have no time)",
         {{40, 1000}, {50, 1300}},
         {{40, 0}, {50, 300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArrivalTimes times;
        for (const Read& r : c.recorded) times.record(r.byte, r.ms);
        EXPECT_EQ(times.reads(), c.kept);
        EXPECT_EQ(times.count(), qint64(c.kept.size()));
        // Every byte from a kept read up to the next has that read's time.
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            // The last kept read has no successor, so its time is checked over the 100 bytes after
            // it.
            const qint64 end = i + 1 < c.kept.size() ? c.kept[i + 1].byte : c.kept[i].byte + 100;
            for (qint64 b = c.kept[i].byte; b < end; ++b)
                EXPECT_EQ(times.timeOfByte(b), c.kept[i].ms);
        }
        // A byte before the first kept read has no time. In the fifth case byte 39 gives -1.
        EXPECT_EQ(times.timeOfByte(c.kept.front().byte - 1), -1);
    }
}

// Checks against a std::map from byte to ms, whose upper neighbour marks where each read's bytes
// stop.
TEST(ArrivalTimes, FarApartReadsAcrossManySegmentsAnswerAsAPlainList)
{
    // Gaps beyond 32 bits in bytes and in milliseconds, and more reads than a
    // segment holds, against a plain map of the same reads.
    ArrivalTimes times;
    std::map<qint64, qint64> reference;
    qint64 byte = 0;
    qint64 ms = 0;
    // At i == 0 and every 997th read the byte jumps by more than 2^33. At i == 0 and every 1499th
    // read the time jumps by more than 2^32. Between jumps the steps of 1 to 13 bytes and 1 to 7
    // ms always move forward, so every read is kept.
    for (int i = 0; i < 20000; ++i) {
        // The 1000 added to each clock reading cancels out because kept times count from the first
        // reading, so reference stores ms without it.
        times.record(byte, 1000 + ms);
        reference[byte] = ms;
        byte += i % 997 == 0 ? (qint64(1) << 33) + i : 1 + i % 13;
        ms += i % 1499 == 0 ? (qint64(1) << 32) + 5 : 1 + i % 7;
    }
    ASSERT_EQ(times.count(), qint64(reference.size()));
    for (auto at = reference.begin(); at != reference.end(); ++at) {
        const auto next = std::next(at);
        // Probes each read's first byte, its last byte before the next read and one in between.
        // The final read is probed up to 5 bytes past its start.
        const qint64 last = next == reference.end() ? at->first + 5 : next->first - 1;
        for (const qint64 probe : {at->first, (at->first + last) / 2, last})
            ASSERT_EQ(times.timeOfByte(probe), at->second) << "byte " << probe;
    }
}

TEST(ArrivalTimes, AMillionReadsStaySmall)
{
    ArrivalTimes times;
    const qint64 reads = 1000000;
    // One read every 40 bytes, 300 ms apart. Byte 40*765432+39 is the last byte of read 765432, so
    // its time is 300*765432.
    for (qint64 i = 0; i < reads; ++i) times.record(i * 40, i * 300);
    EXPECT_EQ(times.count(), reads);
    // Two 32-bit numbers a read, and a little per segment.
    EXPECT_LE(times.memoryUsed(), std::size_t(reads) * 9);
    EXPECT_EQ(times.timeOfByte(40 * 765432 + 39), 300 * 765432);
}

TEST(ArrivalTimes, ALineTakesTheTimeOfItsFirstByte)
{
    const struct {
        const char* name;
        std::vector<std::pair<QByteArray, qint64>> reads;  // bytes, arrival (ms)
        std::vector<qint64> lineTimes;
    } cases[] = {
        {"lines within one read", {{"a\r\nb\r\n", 0}}, {0, 0, 0}},
        {"a line cut between reads has its first part's time",
         {{"boot", 0}, {"loader\r\nnext", 450}},
         {0, 450}},
        {"a line end cut between reads: the next line starts with the next text",
         {{"abc\r", 0}, {"\nxyz", 500}},
         {0, 500}},
        {"a lone CR at a read's end", {{"a\r", 0}, {"b", 700}}, {0, 700}},
        {"empty lines take the time of their line end",
         {{"x\n", 0}, {"\n", 1200}, {"\ny", 2500}},
         {0, 1200, 2500, 2500}},
        {"LF CR is one line end", {{"x\n", 0}, {"\ry", 90}}, {0, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArrivalTimes times;
        LineIndex lines;
        qint64 at = 0;
        for (const auto& [bytes, ms] : c.reads) {
            // The clock starts at 10000, which relative times drop, so the expected times are the
            // listed offsets.
            times.record(at, 10000 + ms);
            lines.append(bytes, false);
            at += bytes.size();
        }
        // An empty chunk with true ends the input, so a last line without a line end, such as b in
        // the lone CR case, still counts.
        lines.append({}, true);
        ASSERT_EQ(lines.lineCount(), qint64(c.lineTimes.size()));
        for (qint64 l = 0; l < lines.lineCount(); ++l)
            EXPECT_EQ(times.timeOfLine(lines, l), c.lineTimes[std::size_t(l)]) << "line " << l;
        // One past the last line has no time.
        EXPECT_EQ(times.timeOfLine(lines, lines.lineCount()), -1);
    }
}

// restore takes times that are already relative. The next record goes on from the last restored
// time: 987654 counts as 5000, so the read at byte 200 adds nothing, and 988654, 1000 ms later,
// becomes 6000. After clear, the next record is time 0 whatever the clock says.
TEST(ArrivalTimes, ReadsAfterRestoredOnesGoOnFromTheLastRestoredTime)
{
    ArrivalTimes times;
    times.restore(0, 0);
    times.restore(100, 5000);
    // A new connection appends to a capture read back: its clock starts anew.
    times.record(200, 987654);
    times.record(300, 988654);
    EXPECT_EQ(times.reads(), (std::vector<Read>{{0, 0}, {100, 5000}, {300, 6000}}));
    times.clear();
    times.record(0, 42);
    EXPECT_EQ(times.reads(), (std::vector<Read>{{0, 0}}));
}

// A mark at the same byte as the previous mark replaces it, so a connection that brought no bytes
// leaves only the one after it. Here the marks 0 Connect and 80 Reconnect give way.
TEST(ArrivalTimes, AConnectionThatBroughtNothingGivesWayToTheNext)
{
    ArrivalTimes times;
    times.markConnection(0, Kind::Connect);
    times.markConnection(0, Kind::Reconnect);
    times.markConnection(50, Kind::Connect);
    times.markConnection(80, Kind::Reconnect);
    times.markConnection(80, Kind::Connect);
    EXPECT_EQ(times.connectionStarts(),
              (std::vector<ArrivalTimes::ConnectionStart>{
                  {0, Kind::Reconnect}, {50, Kind::Connect}, {80, Kind::Connect}}));
}

// A session with a journal, its reads timed by the fake clock.
struct TimedSession {
    // The session writes into journal and takes its times from the program's clock. portExists
    // answers portBack, so the test decides when a lost port is back.
    TimedSession()
    {
        p.session.setJournal(&journal, &p.outside.clock);
        p.session.setPortExists([this](const QString&) { return portBack; });
    }
    // Moves the clock before the poll, so the bytes arrive afterMs after the previous call even
    // when bytes is empty.
    void receive(const QByteArray& bytes, qint64 afterMs)
    {
        p.outside.clock.advance(afterMs);
        line.pending += bytes;
        p.session.onPollTimer();
    }
    QString journalPath() const { return journal.filePath(); }

    QTemporaryDir folder;
    FakeProgram p;
    // Declared after folder and p, so both are built before the journal's constructor uses them.
    Journal journal{folder.filePath(QStringLiteral("captures")), p.outside.clock};
    FakeSerialLine& line = p.outside.serial.fakeLine;
    bool portBack = false;
};

// The first byte, at clock 2000, is time 0. The empty receive still moves the clock 300, so byte
// 13 comes 600 ms in and byte 26 at 2100. Byte 41 comes in the same millisecond and adds no read.
// After the reconnection, byte 47 comes 4000 later, at 6100.
TEST(TimedCapture, TheLogAndTheJournalKeepTheSameTimesAndAReopenedJournalHasThemToo)
{
    TimedSession s;
    ASSERT_EQ(s.p.session.connectTo(QStringLiteral("/dev/ttyUSB0")).outcome,
              SerialOpenResult::Opened);
    s.receive("U-Boot 2020\r\n", 2000);  // the capture's first byte: time 0
    s.receive("", 300);                  // a poll that read nothing
    s.receive("DRAM: 2 GiB\r\n", 300);
    s.receive("Starting kernel", 1500);
    s.receive(" ...\r\n", 0);  // the same millisecond: no new time
    // The adapter is pulled and comes back; the capture goes on in the same journal.
    s.line.fail();
    ASSERT_EQ(s.p.session.state(), CaptureSession::State::Reconnecting);
    s.portBack = true;
    QSignalSpy reopened(&s.p.session, &CaptureSession::reopened);
    ASSERT_TRUE(reopened.wait(5000));
    s.receive("U-Boot 2020\r\n", 4000);

    const std::vector<Read> expected{{0, 0}, {13, 600}, {26, 2100}, {47, 6100}};
    const CaptureLog& log = s.p.session.log();
    EXPECT_EQ(log.times().reads(), expected);
    const std::vector<ArrivalTimes::ConnectionStart> connections{{0, Kind::Connect},
                                                                 {47, Kind::Reconnect}};
    EXPECT_EQ(log.times().connectionStarts(), connections);
    EXPECT_EQ(log.times().timeOfLine(log.text().store().index(), 3), 6100);

    s.p.session.disconnectLine();
    // The sidecar is found from the journal path through timesSidecarPath. It must give back the
    // same reads and connection starts as the live log.
    const TimesSidecarContents sidecar = readTimesSidecar(s.journalPath());
    ASSERT_EQ(sidecar.status, TimesSidecarContents::Status::Read) << sidecar.reason.toStdString();
    EXPECT_EQ(sidecar.times.reads(), expected);
    EXPECT_EQ(sidecar.times.connectionStarts(), connections);
    // The journal itself holds the device's bytes and nothing else.
    EXPECT_EQ(readJournal(s.journalPath()).bytes, log.bytes());

    // Opened again from the captures: the same bytes with the same times.
    CaptureLog reopenedLog;
    // The loader fills reopenedLog and reports through finished, so the spy waits for that signal.
    JournalLoader loader(reopenedLog);
    QSignalSpy finished(&loader, &JournalLoader::finished);
    ASSERT_TRUE(loader.start(s.journalPath()));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(reopenedLog.bytes(), log.bytes());
    EXPECT_EQ(reopenedLog.times().reads(), expected);
    EXPECT_EQ(reopenedLog.times().connectionStarts(), connections);

    // Removing the journal takes its times along.
    const QString name = s.journal.fileName();
    // Removing the journal through its index also deletes its sidecar.
    ASSERT_TRUE(s.journal.index().remove(name));
    EXPECT_FALSE(QFile::exists(timesSidecarPath(s.journalPath())));
}

// After clear, the next byte is byte 0 at time 0, even though 5000 ms passed. The read 250 ms
// later is at byte 4, the length of "new\n".
TEST(TimedCapture, AClearedLogStartsItsTimesAnewAtItsNextByte)
{
    TimedSession s;
    s.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    s.receive("old\n", 100);
    s.p.session.clear();
    EXPECT_TRUE(s.p.session.log().times().isEmpty());
    s.receive("new\n", 5000);
    s.receive("more\n", 250);
    EXPECT_EQ(s.p.session.log().times().reads(), (std::vector<Read>{{0, 0}, {4, 250}}));
}

// Each test works on a journal path inside a fresh temporary folder. writeSidecar puts raw bytes
// exactly where timesSidecarPath places that journal's times.
class Sidecar : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void writeSidecar(const QByteArray& bytes)
    {
        QFile file(timesSidecarPath(journal));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QTemporaryDir folder;
    const QString journal = folder.filePath(QStringLiteral("2026-12-05 07-30-00 ttyUSB0.raw"));
};

// The writer puts down a header, then a "byte ms" line for each kept read, with ms counted from
// the first read, and an "R byte" line for each reconnection. 77300 becomes 300 and 93000 becomes
// 16000. The first connection is never written, yet it reads back as a Connect at 0.
TEST_F(Sidecar, WhatTheWriterWritesTheReaderReadsBack)
{
    TimesSidecarWriter writer;
    ASSERT_TRUE(writer.begin(journal));
    writer.read(0, 77000);
    writer.read(512, 77000);  // same millisecond: no record
    writer.read(1024, 77300);
    writer.reconnect(2048);
    writer.read(2048, 93000);
    writer.end();
    QFile file(timesSidecarPath(journal));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("quillon-times 1\n0 0\n1024 300\nR 2048\n2048 16000\n"));

    const TimesSidecarContents read = readTimesSidecar(journal);
    ASSERT_EQ(read.status, TimesSidecarContents::Status::Read);
    EXPECT_EQ(read.times.reads(), (std::vector<Read>{{0, 0}, {1024, 300}, {2048, 16000}}));
    EXPECT_EQ(read.times.connectionStarts(), (std::vector<ArrivalTimes::ConnectionStart>{
                                                 {0, Kind::Connect}, {2048, Kind::Reconnect}}));

    // A new journal of the same name (the old one removed by hand) starts its
    // own times: the old ones are not its.
    TimesSidecarWriter second;
    ASSERT_TRUE(second.begin(journal));
    second.read(0, 5);
    second.end();
    // Only the second writer's read remains, so begin drops whatever the file held before.
    EXPECT_EQ(readTimesSidecar(journal).times.reads(), (std::vector<Read>{{0, 0}}));
}

// A record cut at the end of the file, with no newline, is left out and the rest is read. A bad
// header, a malformed or out-of-order record, or CR LF ends refuse the whole file, with a reason
// and neither reads nor connection starts.
TEST_F(Sidecar, DamagedOrForeignContentsGiveNoTimesAndACutRecordIsLeftOut)
{
    using Status = TimesSidecarContents::Status;
    const struct {
        const char* name;
        QByteArray contents;
        Status status;
        std::vector<Read> reads;
    } cases[] = {
        {"only the header", "quillon-times 1\n", Status::Read, {}},
        {"the last record cut short by a crash",
         "quillon-times 1\n0 0\n40 300\n80 6",
         Status::Read,
         {{0, 0}, {40, 300}}},
        {"a cut reconnection", "quillon-times 1\n0 0\nR 4", Status::Read, {{0, 0}}},
        {"nothing at all", "", Status::Refused, {}},
        {"another format", "quillon-times 2\n0 0\n", Status::Refused, {}},
        {"a header cut short", "quillon-ti", Status::Refused, {}},
        {"not starting at the first byte", "quillon-times 1\n5 0\n", Status::Refused, {}},
        {"bytes going back", "quillon-times 1\n0 0\n50 10\n40 20\n", Status::Refused, {}},
        {"time going back", "quillon-times 1\n0 0\n50 10\n60 5\n", Status::Refused, {}},
        {"a number too long for any capture",
         "quillon-times 1\n0 0\n99999999999999999999 5\n",
         Status::Refused,
         {}},
        {"a negative number", "quillon-times 1\n0 0\n-4 5\n", Status::Refused, {}},
        {"a record of one field", "quillon-times 1\n0 0\n17\n", Status::Refused, {}},
        {"a record of three fields", "quillon-times 1\n0 0\n17 3 4\n", Status::Refused, {}},
        {"CR LF line ends", "quillon-times 1\r\n0 0\r\n", Status::Refused, {}},
        {"reconnections out of order", "quillon-times 1\n0 0\nR 90\nR 80\n", Status::Refused, {}},
        {"zeros where the end should be",
         QByteArray("quillon-times 1\n0 0\n\0\0\0\0", 24),
         Status::Read,
         {{0, 0}}},
    };
    // The zeros case passes the length 24, which is the 20 text bytes plus four NULs. A QByteArray
    // built from the bare literal would stop at the first NUL.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSidecar(c.contents);
        const TimesSidecarContents read = readTimesSidecar(journal);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.times.reads(), c.reads);
        if (c.status == Status::Refused) {
            EXPECT_FALSE(read.reason.isEmpty());
            EXPECT_TRUE(read.times.connectionStarts().empty());
        }
    }
    // With no sidecar at all the status is Missing, not Refused, so an absent file can be told
    // apart from a damaged one.
    QFile::remove(timesSidecarPath(journal));
    EXPECT_EQ(readTimesSidecar(journal).status, Status::Missing);
}

// A directory created at the sidecar's path keeps the times from being written. The journal must
// still begin, keep its bytes and report no failure, while the sidecar reads back as Refused.
TEST_F(Sidecar, AJournalWhoseTimesCannotBeWrittenKeepsItsBytes)
{
    // Something already lies where the sidecar would go: the journal goes on without.
    FakeClock clock;
    const QString captures = folder.filePath(QStringLiteral("captures"));
    Journal journal(captures, clock);
    const QDateTime start(QDate(2026, 12, 5), QTime(7, 30, 0));
    QDir().mkpath(captures);
    // Built with journalFileName from the same start and port, so it is the path begin uses, as
    // the filePath check confirms.
    const QString raw = captures + QStringLiteral("/") +
                        JournalIndex::journalFileName(start, QStringLiteral("/dev/ttyUSB0"));
    ASSERT_TRUE(QDir().mkdir(timesSidecarPath(raw)));
    ASSERT_TRUE(journal.begin(QStringLiteral("/dev/ttyUSB0"), start));
    ASSERT_EQ(journal.filePath(), raw);
    journal.append("bytes\n");
    journal.end(start);
    EXPECT_FALSE(journal.hasFailed());
    EXPECT_EQ(readJournal(raw).bytes, QByteArray("bytes\n"));
    EXPECT_EQ(readTimesSidecar(raw).status, TimesSidecarContents::Status::Refused);
}

}  // namespace
}  // namespace qv::test
