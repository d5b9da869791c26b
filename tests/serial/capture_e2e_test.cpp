// The capture path end to end on a real pseudo-terminal: quillon-devsim plays a
// log, the real serial back end reads it through the receive loop into the
// console window, and the save button writes the file.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <ostream>

#include "CaptureRig.h"
#include "console/ConsoleWindow.h"

namespace qv::test {
namespace {

// A log of numbered lines; each holds a two-byte character, so reads that cut
// one in half are likely.
QStringList deviceLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("line %1: soc %2.5°C ok")
                         .arg(i, 3, 10, QLatin1Char('0'))
                         .arg(30 + i % 60));
    return lines;
}

// One device line-end mode with what the console and the saved file should contain. In the three
// listed modes the console shows CR LF only for crlf, while the file separates lines with CR in
// each.
struct LineEndCase {
    const char* mode;           // --line-end
    const char* consoleEnd;     // each line's end as the device sent it
    const char* fileSeparator;  // between lines in the saved file
    const char* fileEnd;        // after the last line, before the final CR LF
};

// Names each parameterised case by its mode in test output.
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.mode; }

class CaptureLineEnds : public Capture, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(CaptureLineEnds, ReceivesOverSeveralPollsAndSavesTheExactFile)
{
    const LineEndCase& c = GetParam();
    const QStringList lines = deviceLines(150);
    // The log ends with a newline so every line, the last included, gets the mode's line end.
    const QString log = writeLog((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // The delay and limited rate make the text arrive over time rather than at once, and the long
    // hold keeps the device from hanging up before the save.
    const QString port = startDevice(
        {QStringLiteral("--file"), log, QStringLiteral("--delay"), QStringLiteral("300"),
         QStringLiteral("--rate"), QStringLiteral("4000"), QStringLiteral("--line-end"),
         QLatin1String(c.mode), QStringLiteral("--hold"), QStringLiteral("60000")});
    connectTo(port);
    ASSERT_TRUE(link.isConnected());
    ASSERT_NE(view.console(), nullptr);
    // Connecting puts the usage text into the console before any device bytes arrive.
    EXPECT_TRUE(consoleText().startsWith(program.TextFor(QStringLiteral("InfoUsoConsole"))));
    // Each bytesAppended emission is counted; at least three show the text came in pieces.
    QSignalSpy chunks(&session.log(), &CaptureLog::bytesAppended);

    const QString expected = lines.join(QLatin1String(c.consoleEnd)) + QLatin1String(c.consoleEnd);
    // Waits by size first because the text grows in chunks, then compares exactly once it is long
    // enough.
    EXPECT_TRUE(QTest::qWaitFor([&] { return consoleText().size() >= expected.size(); }, kWaitMs));
    EXPECT_EQ(consoleText(), expected);  // usage and waiting texts are gone
    // The log's raw bytes equal the console text in UTF-8, so no two-byte character was split or
    // replaced across reads.
    EXPECT_EQ(session.log().bytes(), expected.toUtf8());
    EXPECT_GE(chunks.count(), 3);  // the log took several polls

    QSignalSpy saved_(&saver, &CaptureSaver::saved);
    view.console()->saveCapture();
    ASSERT_TRUE(saved_.wait(kWaitMs));
    // The saved name comes from the fake clock's time and index 1, the same values the save hook
    // passes.
    QFile saved(outside.folders.desktop + QLatin1Char('/') + logFileName(outside.clock.current, 1));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), (lines.join(QLatin1String(c.fileSeparator)) +
                                QLatin1String(c.fileEnd) + QStringLiteral("\r\n"))
                                   .toUtf8());

    // Disconnecting after the save must raise no notice.
    link.toggleConnection();
    EXPECT_FALSE(link.isConnected());
    EXPECT_TRUE(outside.dialogs.notices.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Devices, CaptureLineEnds,
                         ::testing::Values(LineEndCase{"crlf", "\r\n", "\r", "\r"},
                                           LineEndCase{"lf", "\n", "\r", ""},
                                           LineEndCase{"keep", "\n", "\r", ""}));

TEST_F(Capture, TheBuiltInBootLogArrivesWhole)
{
    // Without --file the device plays its own log; hold 0 lets it hang up right after the last
    // line.
    const QString port =
        startDevice({QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("--rate"),
                     QStringLiteral("0"), QStringLiteral("--hold"), QStringLiteral("0")});
    connectTo(port);
    ASSERT_TRUE(link.isConnected());
    // The device hangs up after its last line; the line then closes by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !link.isConnected(); }, kWaitMs));
    const QString text = consoleText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n=====")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("*** END OF PANIC REPORT ***\r\n")));
    // Every newline is preceded by CR, so the built-in log arrives with CR LF line ends.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(QLatin1Char('\n')));
    EXPECT_GE(text.count(QLatin1Char('\n')), 200);
    EXPECT_TRUE(text.contains(QStringLiteral("KERNEL PANIC")));
    EXPECT_TRUE(text.contains(QStringLiteral("°C")));
}

TEST_F(Capture, APulledCableKeepsWhatArrivedAndWaitsForThePort)
{
    const QByteArray content = (deviceLines(120).join(QLatin1Char('\n')) + "\n").toUtf8();
    // hangup-after 1000 makes the device hang up once 1000 bytes are sent, which may fall inside a
    // two-byte character.
    const QString port =
        startDevice({QStringLiteral("--file"), writeLog(content), QStringLiteral("--delay"),
                     QStringLiteral("200"), QStringLiteral("--rate"), QStringLiteral("5000"),
                     QStringLiteral("--line-end"), QStringLiteral("keep"),
                     QStringLiteral("--hangup-after"), QStringLiteral("1000")});
    connectTo(port);
    ASSERT_TRUE(link.isConnected());

    EXPECT_TRUE(QTest::qWaitFor([&] { return !link.isConnected(); }, kWaitMs));
    // Every byte up to the hang-up, a character cut there included.
    EXPECT_EQ(session.log().bytes(), content.left(1000));
    // Only the first 990 bytes are compared as text, leaving room for a character cut at byte 1000
    // that the console cannot decode.
    EXPECT_EQ(consoleText().toUtf8().left(990), content.left(990));
    // After the hang-up the poll timer is off and the view shows the amber Conectando state rather
    // than an error box.
    EXPECT_FALSE(session.pollTimer().isActive());
    EXPECT_EQ(view.statusText, QStringLiteral("Conectando"));
    EXPECT_EQ(view.dot, StatusDot::Amber);
    EXPECT_TRUE(outside.dialogs.boxes.isEmpty());
    EXPECT_TRUE(outside.dialogs.notices.isEmpty());
    // The user gives up: the disconnected state as always.
    link.toggleConnection();
    EXPECT_EQ(view.connectCaption, QStringLiteral("Conectar"));
    EXPECT_EQ(view.statusText, QStringLiteral("Desconectado"));
    EXPECT_EQ(view.dot, StatusDot::White);
    EXPECT_EQ(view.console()->findChild<QPushButton*>(QStringLiteral("btReset"))->text(),
              QStringLiteral("Iniciar"));
}

TEST_F(Capture, AReplugUnderTheSamePathReopensAndAppendsToTheSameCapture)
{
    // The adapter path is handed to each device run with --link, so both runs appear under the one
    // path the link connected to.
    const QString adapterPath = files.filePath(QStringLiteral("adapter"));
    const QByteArray first = (deviceLines(30).join(QLatin1Char('\n')) + "\n").toUtf8();
    const QByteArray second = QByteArray("after the replug\n");
    // Renamed because writeLog always writes device.log, so the second call cannot overwrite the
    // log the first device plays.
    QFile(writeLog(first)).rename(files.filePath(QStringLiteral("first.log")));
    startDevice({QStringLiteral("--file"), files.filePath(QStringLiteral("first.log")),
                 QStringLiteral("--link"), adapterPath, QStringLiteral("--delay"),
                 QStringLiteral("300"), QStringLiteral("--rate"), QStringLiteral("20000"),
                 QStringLiteral("--line-end"), QStringLiteral("keep"), QStringLiteral("--hold"),
                 QStringLiteral("100")});
    connectTo(adapterPath);
    ASSERT_TRUE(link.isConnected());
    // The device hangs up after its log: the session waits for the path to come back.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session.state() == CaptureSession::State::Reconnecting; }, kWaitMs));
    EXPECT_EQ(session.log().bytes(), first);
    // Lets the first device finish before the second is started under the same path.
    device.waitForFinished(5000);
    startDevice({QStringLiteral("--file"), writeLog(second), QStringLiteral("--link"), adapterPath,
                 QStringLiteral("--delay"), QStringLiteral("600"), QStringLiteral("--line-end"),
                 QStringLiteral("keep"), QStringLiteral("--hold"), QStringLiteral("60000")});
    // The session reopens the path on its own; toggleConnection is not called here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isConnected(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session.log().byteCount() == first.size() + second.size(); }, kWaitMs));
    // Bytes from both runs land in one log, in order.
    EXPECT_EQ(session.log().bytes(), first + second);
    EXPECT_EQ(view.statusText, QStringLiteral("Conectado"));
}

TEST_F(Capture, AMissingPortGivesTheInvalidPortMessage)
{
    // A path that should not exist, so the open fails as not found.
    const QString missing = QStringLiteral("/dev/quillon-missing-7");
    connectTo(missing);
    EXPECT_FALSE(link.isConnected());
    ASSERT_EQ(outside.dialogs.notices.size(), 1);
    EXPECT_EQ(outside.dialogs.notices[0].title,
              QStringLiteral("Porta inválida - Port invalid - Puerto inválido"));
    // The English text names the port in parentheses as it was typed.
    EXPECT_TRUE(outside.dialogs.notices[0].english.contains(QStringLiteral("( ") + missing +
                                                            QStringLiteral(" ) invalid")));
}

TEST_F(Capture, NoPortChosenIsRefusedBeforeAnythingOpens)
{
    // An empty list and the ... placeholder both count as no port.
    for (const QString& text : {QString(), QStringLiteral("...")}) {
        outside.dialogs.boxes.clear();
        connectTo(text);
        EXPECT_FALSE(link.isConnected());
        ASSERT_EQ(outside.dialogs.boxes.size(), 1) << text.toStdString();
        EXPECT_EQ(outside.dialogs.boxes[0].title, QStringLiteral("Porta Serial Inválida"));
        EXPECT_TRUE(outside.dialogs.notices.isEmpty());
    }
    // Each refusal moves focus back to the port list, once per attempt.
    EXPECT_EQ(view.focusCount, 2);
}

}  // namespace
}  // namespace qv::test
