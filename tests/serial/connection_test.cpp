// The connect button: what the user sees connected and disconnected, the
// refusal, the error table; the port list fill and the refresh picture as the
// main window sees them.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <ostream>

#include "LinkRig.h"
#include "i18n/TextCatalog.h"

namespace qv::test {
namespace {

// The list text used by most tests; under Unix naming the part before the - Box suffix opens as
// /dev/ttyUSB0.
const QString kUsbBox = QStringLiteral("ttyUSB0 - Box");

// What a user sees of the connect button: the connected and disconnected
// states, the waiting block, the console loaded on connect.
void expectShowsConnected(LinkRig& r, bool connected)
{
    // Session, line and poll timer are checked together, so a state where only some of them
    // changed fails.
    EXPECT_EQ(r.p.session.isConnected(), connected);
    EXPECT_EQ(r.line().isOpen(), connected);
    EXPECT_EQ(r.p.session.pollTimer().isActive(), connected);
    EXPECT_EQ(r.view.connectCaption,
              connected ? QStringLiteral("Desconectar") : QStringLiteral("Conectar"));
    EXPECT_EQ(r.view.statusText,
              connected ? QStringLiteral("Conectado") : QStringLiteral("Desconectado"));
    EXPECT_EQ(r.view.dot, connected ? StatusDot::Green : StatusDot::White);
    // The console's start and stop button is checked only when a console is loaded; before the
    // first connect there is none.
    if (ConsoleWindow* console = r.console()) {
        EXPECT_EQ(console->findChild<QPushButton*>(QStringLiteral("btReset"))->text(),
                  connected ? QStringLiteral("Parar") : QStringLiteral("Iniciar"));
    }
}

QString waitingBlock(LinkRig& r)
{
    // The block each connect adds when no device text has arrived yet: blank lines, the waiting
    // text, blank lines, then the catalogue's separator line.
    return QStringLiteral("\r\n\r\n") + r.p.program.TextFor(QStringLiteral("AguardandoDevice")) +
           QStringLiteral("\r\n\r\n") + TextCatalog::separatorLine();
}

TEST(ToggleConnection, OpensTheChosenPortAndShowsTheConnectedState)
{
    LinkRig r;
    // Tags every view call with the line's and timer's state, so the loop below can prove each
    // call came after the open.
    r.view.stateTag = [&r] { return r.state(); };
    r.connectTo(kUsbBox);

    // The list entry ttyUSB0 - Box becomes /dev/ttyUSB0 under Unix naming.
    EXPECT_EQ(r.line().openedPaths, QStringList{QStringLiteral("/dev/ttyUSB0")});
    // Nothing shows the connected state before the port is open.
    for (const QString& call : r.view.calls)
        EXPECT_TRUE(call.contains(QStringLiteral("open=1"))) << call.toStdString();
    expectShowsConnected(r, true);
    // The session polls the open line every 300 ms.
    EXPECT_EQ(r.p.session.pollTimer().interval(), 300);
    ASSERT_NE(r.console(), nullptr);
    // The waiting block follows the usage text.
    EXPECT_EQ(r.shownText(),
              r.p.program.TextFor(QStringLiteral("InfoUsoConsole")) + waitingBlock(r));
    EXPECT_TRUE(r.dialogs().boxes.isEmpty());
    EXPECT_TRUE(r.dialogs().notices.isEmpty());
}

TEST(ToggleConnection, WhileConnectedReadsWhatIsWaitingThenClosesThePort)
{
    LinkRig r;
    r.connectTo(kUsbBox);
    // Bytes left unread on the line at disconnect time.
    r.line().pending = "last words\n";
    QString atClose;
    // Samples the state at the moment close runs.
    r.line().onClose = [&r, &atClose] { atClose = r.state(); };

    r.link.toggleConnection();

    // At close the line is still open but the timer has already stopped, so polling ends before
    // the remaining bytes are read and the port closes.
    EXPECT_EQ(atClose, QStringLiteral("open=1 timer=0"));
    EXPECT_EQ(r.line().closeCount, 1);
    expectShowsConnected(r, false);
    // The pending bytes reached the log, so they were read before the close.
    EXPECT_EQ(r.p.session.log().bytes(), QByteArray("last words\n"));
}

TEST(ToggleConnection, ClosesAnOpenPortWhateverTheListShowsNow)
{
    // A refresh while connected may leave the list empty or showing "...";
    // the open port must still close, and no "no port" message appears.
    for (const QString& shown : {QString(), QStringLiteral("...")}) {
        LinkRig r;
        r.connectTo(kUsbBox);
        r.view.editText = shown;
        r.link.toggleConnection();
        SCOPED_TRACE(shown.toStdString());
        expectShowsConnected(r, false);
        EXPECT_TRUE(r.dialogs().boxes.isEmpty());
    }
}

TEST(ToggleConnection, AfterTheConsoleWasClosedLoadsItAgain)
{
    LinkRig r;
    r.connectTo(kUsbBox);
    r.view.closeConsole();  // its unload disconnects
    EXPECT_FALSE(r.line().isOpen());
    // Unloading clears the view's pointer, so the next connect must load a new console.
    EXPECT_EQ(r.view.console(), nullptr);

    r.link.toggleConnection();
    ASSERT_NE(r.console(), nullptr);
    expectShowsConnected(r, true);
    // Nothing was captured: usage text and one waiting block again.
    EXPECT_EQ(r.shownText(),
              r.p.program.TextFor(QStringLiteral("InfoUsoConsole")) + waitingBlock(r));
}

TEST(ToggleConnection, EachConnectWithoutDeviceTextAddsAWaitingBlockUntilTheConsoleIsCleared)
{
    LinkRig r;
    r.connectTo(kUsbBox);
    // A disconnect and a reconnect with no device text appends a second waiting block rather than
    // replacing the first.
    r.link.toggleConnection();
    r.link.toggleConnection();
    const QString usage = r.p.program.TextFor(QStringLiteral("InfoUsoConsole"));
    EXPECT_EQ(r.shownText(), usage + waitingBlock(r) + waitingBlock(r));

    r.link.toggleConnection();
    // After clearCapture the console stays empty even across the next connect: neither usage text
    // nor a waiting block returns.
    r.console()->clearCapture();
    r.link.toggleConnection();
    EXPECT_TRUE(r.line().isOpen());
    EXPECT_EQ(r.shownText(), QString());
}

TEST(ToggleConnection, AFailedLineWaitsForItsPortAndThePressGivesUp)
{
    LinkRig r;
    // Tells the session the port is never present, so after the failure it keeps waiting without
    // reopening.
    r.p.session.setPortExists([](const QString&) { return false; });
    r.connectTo(kUsbBox);
    r.line().pending = "before the pull";
    // fail() makes the line die; the pending bytes still end up in the log.
    r.line().fail();
    EXPECT_EQ(r.p.session.state(), CaptureSession::State::Reconnecting);
    EXPECT_EQ(r.view.statusText, QStringLiteral("Conectando"));
    EXPECT_EQ(r.view.dot, StatusDot::Amber);
    // While reconnecting, the button still offers Desconectar, as when connected.
    EXPECT_EQ(r.view.connectCaption, QStringLiteral("Desconectar"));
    EXPECT_EQ(r.console()->findChild<QPushButton*>(QStringLiteral("btReset"))->text(),
              QStringLiteral("Parar"));
    EXPECT_EQ(r.p.session.log().bytes(), QByteArray("before the pull"));
    EXPECT_TRUE(r.dialogs().boxes.isEmpty());

    // The connect button stops the waiting: the disconnected state as always.
    r.link.toggleConnection();
    expectShowsConnected(r, false);
    EXPECT_EQ(r.p.session.state(), CaptureSession::State::Disconnected);
    // Only the first open ever happened, so the waiting never retried a missing port.
    EXPECT_EQ(r.line().openedPaths.size(), 1);
}

TEST(ToggleConnection, APortThatComesBackIsReopenedAndTheCaptureGoesOn)
{
    LinkRig r;
    bool back = false;
    // Port presence is controlled by back, which the session reads when it checks for the port.
    r.p.session.setPortExists([&back](const QString&) { return back; });
    r.connectTo(kUsbBox);
    r.line().pending = "first half ";
    // Polling by hand moves the pending bytes into the log before the failure.
    r.p.session.onPollTimer();
    r.line().fail();
    // Two retry periods pass while the port is absent.
    QTest::qWait(2 * CaptureSession::kReconnectTryMs);
    EXPECT_EQ(r.line().openedPaths.size(), 1);  // not there: not tried
    back = true;
    QSignalSpy states(&r.p.session, &CaptureSession::stateChanged);
    // The reopen shows up as a stateChanged signal within five retry periods.
    ASSERT_TRUE(states.wait(5 * CaptureSession::kReconnectTryMs));
    EXPECT_EQ(r.line().openedPaths,
              (QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB0")}));
    expectShowsConnected(r, true);
    r.line().pending = "second half";
    r.p.session.onPollTimer();
    // Both halves are in one log, so the reopen continued the capture rather than starting a new
    // one.
    EXPECT_EQ(r.p.session.log().bytes(), QByteArray("first half second half"));
    EXPECT_EQ(r.shownText(), QStringLiteral("first half second half"));
}

TEST(ToggleConnection, RefusesWhenTheListNamesNoPort)
{
    // Each of these list texts must be refused before anything opens.
    for (const QString& text : {QString(), QStringLiteral("..."), QStringLiteral("ttyS - Box")}) {
        SCOPED_TRACE(text.toStdString());
        LinkRig r;
        // One port on the fake system, so the refill after the refusal has a known result.
        r.p.outside.serial.ports = {
            SerialPortEntry{QStringLiteral("ttyUSB3"), {}, true, 0x1a86, 0x7523, {}}};
        int fillsWhenShown = -1;
        // Records how many fills had happened when the box appeared, to prove the box comes before
        // the refill.
        r.dialogs().onBox = [&r, &fillsWhenShown](const ShownBox&) {
            fillsWhenShown = r.view.fills;
        };
        r.connectTo(text);

        ASSERT_EQ(r.dialogs().boxes.size(), 1);
        EXPECT_EQ(r.dialogs().boxes[0].title, QStringLiteral("Porta Serial Inválida"));
        EXPECT_TRUE(r.dialogs().boxes[0].text.startsWith(QStringLiteral("Selecione uma Porta")));
        EXPECT_EQ(fillsWhenShown, 0);  // the message first, then the refill
        // The refusal touches the view only twice: one refill, then focus on the list.
        EXPECT_EQ(r.view.calls, (QStringList{QStringLiteral("fill"), QStringLiteral("focus")}));
        EXPECT_EQ(r.view.entries, QStringList{QStringLiteral("ttyUSB3 - Box")});
        EXPECT_TRUE(r.line().openedPaths.isEmpty());
        EXPECT_FALSE(r.p.session.isConnected());
    }
}

// One row of the open-error table: either a port notice titled noticeTitle, or a critical box
// whose text starts with boxStart and whose title is boxTitle.
struct OpenFailure {
    const char* name;
    SerialOpenResult result;
    QString noticeTitle;  // a port message, or
    QString boxStart;     // a box whose text starts so
    QString boxTitle;
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class OpenFailures : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(OpenFailures, ShowsItsMessageRefillsTheListAndStaysDisconnected)
{
    const OpenFailure& c = GetParam();
    LinkRig r;
    // The access probe reports the user outside the group, which the forbidden case's box text
    // reflects.
    r.accessFacts.inGroup = false;
    r.p.outside.serial.ports = {SerialPortEntry{QStringLiteral("ttyS0"), {}, false, 0, 0, {}}};
    // The next open on the fake line returns this case's result.
    r.line().openResults.enqueue(c.result);
    r.view.editText = kUsbBox;
    r.view.stateTag = [&r] { return r.state(); };

    r.link.toggleConnection();

    if (!c.noticeTitle.isEmpty()) {
        ASSERT_EQ(r.dialogs().notices.size(), 1);
        EXPECT_TRUE(r.dialogs().boxes.isEmpty());
        EXPECT_EQ(r.dialogs().notices[0].title, c.noticeTitle);
        // The message names the port as the list showed it, before the refill.
        EXPECT_TRUE(r.dialogs().notices[0].portuguese.contains(QStringLiteral("( ttyUSB0 )")));
    } else {
        ASSERT_EQ(r.dialogs().boxes.size(), 1);
        EXPECT_TRUE(r.dialogs().notices.isEmpty());
        EXPECT_TRUE(r.dialogs().boxes[0].text.startsWith(c.boxStart))
            << r.dialogs().boxes[0].text.toStdString();
        EXPECT_EQ(r.dialogs().boxes[0].style, MessageKind::Critical);
        EXPECT_EQ(r.dialogs().boxes[0].title, c.boxTitle);
    }
    // The only view call is the refill, made with line and timer both off, so no connected state
    // was shown at any point.
    EXPECT_EQ(r.view.calls, QStringList{QStringLiteral("fill open=0 timer=0")});
    // The refill lists the fake system's ports, replacing the entry the user had chosen.
    EXPECT_EQ(r.view.entries, QStringList{QStringLiteral("ttyS0")});
    EXPECT_FALSE(r.p.session.isConnected());
    // A failed open loads no console.
    EXPECT_EQ(r.view.console(), nullptr);
}

// Each result holds a kind, the system's error text and a number. The Other and Forbidden rows
// show the box text starting with that text, Nº and the number, and the title as Nº and the
// number.
INSTANTIATE_TEST_SUITE_P(
    ErrorTable, OpenFailures,
    ::testing::Values(
        OpenFailure{"in use",
                    {SerialOpenResult::InUse, QStringLiteral("Device or resource busy"), 2},
                    QStringLiteral("Porta Serial em uso por outro software. Port Serial in use by "
                                   "another application."),
                    {},
                    {}},
        OpenFailure{"not found",
                    {SerialOpenResult::NotFound, QStringLiteral("No such file or directory"), 1},
                    QStringLiteral("Porta inválida - Port invalid - Puerto inválido"),
                    {},
                    {}},
        OpenFailure{"other",
                    {SerialOpenResult::Other, QStringLiteral("Input/output error"), 9},
                    {},
                    QStringLiteral("Input/output error Nº: 9"),
                    QStringLiteral("Nº 9")},
        OpenFailure{"forbidden: the box says why and how to fix it",
                    {SerialOpenResult::Forbidden, QStringLiteral("Permission denied"), 2},
                    {},
                    QStringLiteral("Permission denied Nº: 2\r\n\r\nSeu usuário não está no grupo "
                                   "\"dialout\""),
                    QStringLiteral("Nº 2")}));

TEST(ToggleConnection, APortInUseNamesWhoHoldsItOrTheLockToRemove)
{
    // A port in use may carry more facts: the processes holding it, or a lock file left behind and
    // whether a folder stands in its place.
    SerialOpenResult held{SerialOpenResult::InUse, QStringLiteral("Held by cat (pid 4242)"), 2};
    held.holders = QStringList{QStringLiteral("cat (pid 4242)"), QStringLiteral("sleep (pid 9)")};
    SerialOpenResult locked{SerialOpenResult::InUse, QStringLiteral("Stale lock file"), 2};
    locked.staleLock = QStringLiteral("/run/lock/LCK..ttyUSB0");
    SerialOpenResult folder = locked;
    folder.staleLockKind = UntrustedFile::Kind::Directory;
    const struct {
        const char* name;
        SerialOpenResult result;
        QString added;  // in each of the three texts
    } cases[] = {
        {"holders", held, QStringLiteral("cat (pid 4242), sleep (pid 9).")},
        {"lock that may not be removed", locked, QStringLiteral("sudo rm /run/lock/LCK..ttyUSB0")},
        {"folder in the lock's place", folder, QStringLiteral("sudo rm -r /run/lock/LCK..ttyUSB0")},
        {"nothing more known", {SerialOpenResult::InUse, QStringLiteral("busy"), 2}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig r;
        r.view.editText = kUsbBox;
        // The catalogue's own message, as the rest of the program shows it.
        r.p.program.ShowCatalogMessage(QStringLiteral("MSG_PORTA_EM_USO"));
        r.line().openResults.enqueue(c.result);
        r.link.toggleConnection();
        // Notice 0 is the reference; notice 1 is the one the failed open produced.
        ASSERT_EQ(r.dialogs().notices.size(), 2);
        const ShownNotice& plain = r.dialogs().notices[0];
        const ShownNotice& shown = r.dialogs().notices[1];
        EXPECT_EQ(shown.title, plain.title);
        const std::pair<QString, QString> texts[] = {{plain.portuguese, shown.portuguese},
                                                     {plain.english, shown.english},
                                                     {plain.spanish, shown.spanish}};
        // Each language's text must either equal the reference when nothing more is known, or be
        // the reference, a blank line and the added facts.
        for (const auto& [before, after] : texts) {
            if (c.added.isEmpty()) {
                EXPECT_EQ(after, before);
            } else {
                EXPECT_TRUE(after.startsWith(before + QStringLiteral("\r\n\r\n")));
                EXPECT_TRUE(after.contains(c.added)) << after.toStdString();
            }
        }
        EXPECT_FALSE(r.p.session.isConnected());
    }
}

TEST(MessageCatalogExtra, AddsAParagraphUnderAMessageBoxInTheUsersLanguage)
{
    LinkRig r;
    // With languageId 3 the box takes the third of the three extra texts.
    r.p.program.state.languageId = 3;
    r.p.program.ShowCatalogMessage(QStringLiteral("SEM_PORTA"));
    r.p.program.messages.ShowCatalogMessage(
        QStringLiteral("SEM_PORTA"),
        {QStringLiteral("pt extra"), QStringLiteral("en extra"), QStringLiteral("es extra")});
    r.p.program.messages.ShowCatalogMessage(QStringLiteral("SEM_PORTA"), {});
    ASSERT_EQ(r.dialogs().boxes.size(), 3);
    const ShownBox& plain = r.dialogs().boxes[0];
    // The extra paragraph follows the message after a blank line; title and style are unchanged.
    EXPECT_EQ(r.dialogs().boxes[1].text, plain.text + QStringLiteral("\r\n\r\nes extra"));
    EXPECT_EQ(r.dialogs().boxes[1].title, plain.title);
    EXPECT_EQ(r.dialogs().boxes[1].style, plain.style);
    EXPECT_EQ(r.dialogs().boxes[2].text, plain.text);  // nothing to add: unchanged
}

TEST(ToggleConnection, ForbiddenPortIsProbedByItsOwnPath)
{
    LinkRig r;
    r.line().openResults.enqueue(
        {SerialOpenResult::Forbidden, QStringLiteral("Permission denied"), 2});
    r.connectTo(QStringLiteral("/dev/pts/9"));
    // The access probe receives the path the user typed, not one built from a device name.
    EXPECT_EQ(r.probedPaths, QStringList{QStringLiteral("/dev/pts/9")});
}

TEST(ToggleConnectionOnWindows, OpensTheComPortOfTheListsDigits)
{
    LinkRig r(LinkRig::windowsNaming());
    r.line().openResults.enqueue({SerialOpenResult::InUse, QStringLiteral("Access is denied."), 2});
    // Under Windows naming the list shows only the port's digits, so 4 - Box opens COM4.
    r.connectTo(QStringLiteral("4 - Box"));
    EXPECT_EQ(r.line().openedPaths, QStringList{QStringLiteral("COM4")});
    ASSERT_EQ(r.dialogs().notices.size(), 1);
    // The message names the port by its digits, as the list shows it.
    EXPECT_TRUE(r.dialogs().notices[0].portuguese.contains(QStringLiteral("( 4 )")));
}

TEST(ToggleConnectionOnWindows, APortNumberBeyondSixteenBitsGivesTheGenericBox)
{
    LinkRig r(LinkRig::windowsNaming());
    // 40000 is refused before anything opens; the box shows Overflow with number 6, and the list
    // is refilled once.
    r.connectTo(QStringLiteral("40000"));
    EXPECT_TRUE(r.line().openedPaths.isEmpty());
    ASSERT_EQ(r.dialogs().boxes.size(), 1);
    EXPECT_EQ(r.dialogs().boxes[0].text, QStringLiteral("Overflow Nº: 6"));
    EXPECT_EQ(r.dialogs().boxes[0].style, MessageKind::Critical);
    EXPECT_EQ(r.dialogs().boxes[0].title, QStringLiteral("Nº 6"));
    EXPECT_EQ(r.view.fills, 1);
    EXPECT_FALSE(r.p.session.isConnected());
}

TEST(ListSerialPorts, ShowsTheEntriesBeforeTheErrorBox)
{
    LinkRig r(LinkRig::windowsNaming());
    // Only COM4 yields an entry; COMX yields none, and the box with number 13 appears after the
    // list is filled.
    r.p.outside.serial.ports = {
        SerialPortEntry{
            QStringLiteral("COM4"), QStringLiteral("USB-SERIAL CH340"), false, 0, 0, {}},
        SerialPortEntry{QStringLiteral("COMX"), {}, false, 0, 0, {}}};
    QStringList entriesWhenShown;
    r.dialogs().onBox = [&r, &entriesWhenShown](const ShownBox&) {
        entriesWhenShown = r.view.entries;
    };
    r.link.listSerialPorts();
    EXPECT_EQ(entriesWhenShown, QStringList{QStringLiteral("4 - Box")});
    // Nothing is selected after this listing, so the edit text stays empty.
    EXPECT_EQ(r.view.selected, -1);
    EXPECT_TRUE(r.view.editText.isEmpty());
    ASSERT_EQ(r.dialogs().boxes.size(), 1);
    EXPECT_EQ(r.dialogs().boxes[0].style, MessageKind::Critical);
    EXPECT_EQ(r.dialogs().boxes[0].title, QStringLiteral("Nº 13"));
}

TEST(RefreshPicture, PressShowsProgressReleaseUndoesTheBorderClickRefills)
{
    LinkRig r;
    r.p.outside.serial.ports = {
        SerialPortEntry{QStringLiteral("ttyS0"), {}, false, 0, 0, {}},
        SerialPortEntry{QStringLiteral("ttyUSB1"), {}, true, 0x1a86, 0x5523, {}}};
    // Text from before the refresh, replaced by ... on press.
    r.view.editText = QStringLiteral("ttyUSB0");

    r.link.refreshPicturePressed();
    EXPECT_TRUE(r.view.refreshBorder);
    // Press shows ... as progress; the release only drops the border, and the click's fill
    // replaces the text.
    EXPECT_EQ(r.view.editText, QStringLiteral("..."));
    r.link.refreshPictureReleased();
    EXPECT_FALSE(r.view.refreshBorder);
    EXPECT_EQ(r.view.editText, QStringLiteral("..."));  // until the fill empties the list
    r.link.refreshPictureClicked();
    EXPECT_EQ(r.view.calls, (QStringList{QStringLiteral("border:on"), QStringLiteral("edit:..."),
                                         QStringLiteral("border:off"), QStringLiteral("fill")}));
    EXPECT_EQ(r.view.entries,
              (QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB1 - Box")}));
    // The entry with USB ids gets the - Box suffix, and after the fill the edit text shows it
    // rather than the first entry.
    EXPECT_EQ(r.view.editText, QStringLiteral("ttyUSB1 - Box"));
}

TEST(PortNameForMessages, FollowsTheListTextUnderEachNaming)
{
    LinkRig unix;
    unix.view.editText = kUsbBox;
    // The port name for messages is the list text without the - Box suffix.
    EXPECT_EQ(unix.link.portNameForMessages(), QStringLiteral("ttyUSB0"));
    unix.view.editText = QStringLiteral("/dev/pts/7");
    // A full path has no suffix and is used unchanged; portNameSource returns a callable giving
    // the same name.
    EXPECT_EQ(unix.link.portNameSource()(), QStringLiteral("/dev/pts/7"));

    LinkRig windows(LinkRig::windowsNaming());
    windows.view.editText = QStringLiteral("12 - Box");
    // Under Windows naming the name is the leading digits.
    EXPECT_EQ(windows.link.portNameForMessages(), QStringLiteral("12"));
}

}  // namespace
}  // namespace qv::test
