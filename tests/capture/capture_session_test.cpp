// The capture session without windows: a scripted serial line feeds it bytes;
// what the log holds, what it signals, and what a save writes, byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "capture/CaptureSession.h"
#include "capture/LogFile.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// Test harness: its FakeProgram's session is connected at construction, receive() turns each call
// into exactly one read as the session sees it, and saved() returns the file a CaptureSaver writes
// for the current log.
struct Session {
    Session()
    {
        // Every later receive() relies on this connection; a failed open would leave polls reading
        // nothing.
        EXPECT_EQ(session.connectTo(QStringLiteral("/dev/ttyUSB0")).outcome,
                  SerialOpenResult::Opened);
    }
    void receive(const QByteArray& bytes)
    {
        // Bytes queued on the fake line are only taken when the poll runs, so one receive() is one
        // read, and a character can be split across two calls.
        line.pending += bytes;
        session.onPollTimer();
    }
    // What a save of the session's log writes.
    QByteArray saved()
    {
        // The spy exists before save() is called; the saved signal's first argument is the written
        // file's path, read below.
        QSignalSpy done(&saver, &CaptureSaver::saved);
        EXPECT_TRUE(
            saver.save(session.log(), p.outside.clock.current, p.outside.folders.desktop, 1));
        EXPECT_TRUE(done.wait(10000));
        QFile file(done.value(0).value(0).toString());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file is deleted after reading, so the several Sessions one test builds leave nothing
        // in the fake desktop folder.
        file.remove();
        return bytes;
    }

    // Declared first on purpose: members are built in declaration order, so the references and the
    // saver below bind to an already built FakeProgram.
    FakeProgram p;
    FakeSerialLine& line = p.outside.serial.fakeLine;
    CaptureSession& session = p.session;
    CaptureSaver saver{p.outside.dialogs, p.program.texts};
};

// The log must equal the reads joined, whatever the cuts; only the saved file changes line ends.
// The expected files show a lone LF inside written as CR, CR LF inside as CR, a final LF as CR LF,
// a final CR LF as CR CR LF, and CR LF appended when nothing ends the capture.
TEST(CaptureSession, KeepsAndSavesTheBytesExactlyHoweverTheyArrive)
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) everyByte.append(char(b));
    const struct {
        const char* name;
        QList<QByteArray> reads;
        QByteArray file;
    } cases[] = {
        {"all 256 byte values in one read",
         {everyByte},
         everyByte.left(10) + "\r" + everyByte.mid(11) + "\r\n"},
        {"invalid UTF-8",
         {"\xff\x80 \xc0\xaf \xed\xa0\x80\n"},
         "\xff\x80 \xc0\xaf \xed\xa0\x80\r\n"},
        {"a character split over two reads",
         {"41.5\xc2",
          "\xb0"
          "C\n"},
         "41.5\xc2\xb0"
         "C\r\n"},
        {"CR at a read's end, LF at the next one's start",
         {"line 1\r", "\nline 2\r", "\n"},
         "line 1\rline 2\r\r\n"},
        {"LF alone at a read's start", {"a", "\nb", "\n"}, "a\rb\r\n"},
        {"a half character pending at the disconnect", {"panic \xe2\x82"}, "panic \xe2\x82\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Session per case, so no pending byte or earlier log carries into the next case.
        Session s;
        QByteArray all;
        for (const QByteArray& read : c.reads) {
            s.receive(read);
            all += read;
        }
        // Disconnecting first flushes any held half character before the log and the saved file
        // are compared.
        s.session.disconnectLine();
        EXPECT_EQ(s.session.log().bytes(), all);
        EXPECT_EQ(s.saved(), c.file);
    }
}

TEST(CaptureSession, AHalfCharacterAtADisconnectShowsAndStaysInTheLog)
{
    Session s;
    s.receive("temp 41\xc2");
    // The lone lead byte C2 is held back, waiting for its continuation, so it is not shown yet.
    EXPECT_EQ(s.session.log().text().text(), QStringLiteral("temp 41"));
    s.session.disconnectLine();
    // At the disconnect the held C2 is shown as its single-byte character Â.
    EXPECT_EQ(s.session.log().text().text(), QStringLiteral("temp 41Â"));
    // The next connection starts afresh: the pending byte is not joined to new bytes.
    s.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    s.receive(
        "\xb0"
        "C\n");
    // The raw log joins C2 and B0 across the reconnect, yet the text keeps them apart: B0 arrives
    // alone and shows as °, giving Â°C.
    EXPECT_EQ(s.session.log().bytes(), QByteArray("temp 41\xc2\xb0"
                                                  "C\n"));
    EXPECT_EQ(s.session.log().text().text(), QStringLiteral("temp 41Â°C\n"));
}

TEST(CaptureSession, SignalsItsStateAndTheBytesItAppends)
{
    FakeProgram p;
    CaptureSession& session = p.session;
    QSignalSpy states(&session, &CaptureSession::stateChanged);
    QSignalSpy appended(&session.log(), &CaptureLog::bytesAppended);
    QSignalSpy failures(&session, &CaptureSession::lineFailed);
    session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    p.outside.serial.fakeLine.pending = "abc";
    session.onPollTimer();
    session.onPollTimer();  // nothing new: nothing signalled
    p.outside.serial.fakeLine.pending = "de";
    p.outside.serial.fakeLine.fail();
    p.outside.serial.fakeLine.fail();  // the port keeps reporting: once is enough

    // Two state changes: true at connect, false at the first failure; the second fail() signals
    // nothing more.
    ASSERT_EQ(states.count(), 2);
    EXPECT_TRUE(states.at(0).at(0).toBool());
    EXPECT_FALSE(states.at(1).at(0).toBool());
    ASSERT_EQ(appended.count(), 2);
    // Each append reports its start offset and length: three bytes at 0, then two at 3; "de" was
    // taken from the line at the failure.
    EXPECT_EQ(appended.at(0), (QVariantList{qint64(0), qint64(3)}));
    EXPECT_EQ(appended.at(1), (QVariantList{qint64(3), qint64(2)}));
    EXPECT_EQ(failures.count(), 1);
    EXPECT_FALSE(session.isConnected());
    EXPECT_FALSE(session.pollTimer().isActive());
    EXPECT_EQ(session.log().bytes(), QByteArray("abcde"));
}

// The introduction shows only while the log holds no device bytes: the first append replaces it
// and signals once, later introductions are refused, and clear() empties text and count alike.
TEST(CaptureSession, TheIntroductionGivesWayToTheFirstDeviceBytesOnly)
{
    FakeProgram p;
    CaptureLog& log = p.session.log();
    QSignalSpy replaced(&log, &CaptureLog::introReplaced);
    log.showIntro(QStringLiteral("usage"));
    EXPECT_TRUE(log.appendToIntro(QStringLiteral(" + waiting")));
    EXPECT_EQ(log.text().text(), QStringLiteral("usage + waiting"));
    EXPECT_EQ(log.byteCount(), 0);
    log.append("boot\n");
    EXPECT_EQ(log.text().text(), QStringLiteral("boot\n"));
    EXPECT_EQ(replaced.count(), 1);
    // Once the log holds device bytes, no introduction replaces them.
    log.showIntro(QStringLiteral("usage"));
    EXPECT_FALSE(log.appendToIntro(QStringLiteral("more")));
    EXPECT_EQ(log.text().text(), QStringLiteral("boot\n"));
    log.clear();
    EXPECT_EQ(log.text().text(), QString());
    EXPECT_EQ(log.byteCount(), 0);
}

TEST(CaptureSession, BytesReadPastABlocksEndStayInOrder)
{
    FakeProgram p;
    CaptureLog& log = p.session.log();
    QByteArray big;
    // Built until longer than three blocks plus five bytes, so a short fourth block holds the
    // tail.
    for (int i = 0; big.size() < 3 * CaptureLog::kBlockBytes + 5; ++i)
        big += QByteArray::number(i) + ",";
    log.append(big.left(CaptureLog::kBlockBytes - 3));
    // The first append stops three bytes before the first block's end, so this one must fill that
    // block and then open new ones.
    log.append(big.mid(CaptureLog::kBlockBytes - 3));
    log.finishShowing();
    EXPECT_EQ(log.bytes(), big);
    // A range across the block edge: two bytes from block 0, eight from block 1.
    EXPECT_EQ(log.bytes(CaptureLog::kBlockBytes - 2, 10), big.mid(CaptureLog::kBlockBytes - 2, 10));
    EXPECT_EQ(log.text().text(), QString::fromLatin1(big));
    // A whole block is handed out shared: a reader that lags (the fault checks)
    // holds no second copy. Any other range is a copy of its own.
    const QByteArray second = log.bytes(CaptureLog::kBlockBytes, CaptureLog::kBlockBytes);
    EXPECT_EQ(second, big.mid(CaptureLog::kBlockBytes, CaptureLog::kBlockBytes));
    EXPECT_TRUE(second.isSharedWith(log.blocks().at(1)));
    EXPECT_FALSE(log.bytes(CaptureLog::kBlockBytes + 1, CaptureLog::kBlockBytes)
                     .isSharedWith(log.blocks().at(1)));
    // A range reaching past the last byte yields only the bytes that exist, here the short fourth
    // block.
    EXPECT_EQ(log.bytes(3 * CaptureLog::kBlockBytes, CaptureLog::kBlockBytes),
              big.mid(3 * CaptureLog::kBlockBytes));
}

}  // namespace
}  // namespace qv::test
