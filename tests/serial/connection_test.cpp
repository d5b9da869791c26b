// Conectar: its steps in order, the refusal, the error table; StatusCor; the
// port list fill and the refresh picture as the main window sees them.
#include <gtest/gtest.h>

#include <QPushButton>
#include <ostream>

#include "LinkRig.h"
#include "i18n/TextCatalog.h"

namespace qv::test {
namespace {

const QString kUsbBox = QStringLiteral("ttyUSB0 - Box");

TEST(StatusCor, OnlyTheTwoColourNamesChangeTheDot)
{
    const struct {
        QString colour;
        std::optional<StatusDot> dot;
    } cases[] = {
        {QStringLiteral("Branco"), StatusDot::White},
        {QStringLiteral("Verde"), StatusDot::Green},
        {QStringLiteral("verde"), std::nullopt},
        {QStringLiteral("Vermelho"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        LinkRig r;
        r.link.StatusCor(c.colour);
        EXPECT_EQ(r.view.dot, c.dot) << c.colour.toStdString();
    }
}

TEST(Conectar, OpensTheChosenPortThenShowsTheConnectedState)
{
    LinkRig r;
    r.view.stateTag = [&r] { return r.state(); };
    r.connectTo(kUsbBox);

    EXPECT_EQ(r.line().openedPaths, QStringList{QStringLiteral("/dev/ttyUSB0")});
    // The port is open before anything shows it, and the timer starts after the
    // status text and before the dot.
    EXPECT_EQ(r.view.calls, (QStringList{
                                QStringLiteral("showConsole open=1 timer=0 connected=0"),
                                QStringLiteral("caption:Desconectar open=1 timer=0 connected=0"),
                                QStringLiteral("status:Conectado open=1 timer=0 connected=0"),
                                QStringLiteral("dot:green open=1 timer=1 connected=0"),
                            }));
    EXPECT_EQ(r.p.state().connected, 1);
    EXPECT_EQ(r.link.timerLoop().interval(), 300);
    ASSERT_NE(r.console(), nullptr);
    EXPECT_EQ(r.console()->findChild<QPushButton*>(QStringLiteral("btReset"))->text(),
              QStringLiteral("Parar"));
    // The waiting block follows the usage text.
    const QString usage = r.p.program.TextFor(QStringLiteral("InfoUsoConsole"));
    EXPECT_EQ(r.console()->model().text(),
              usage + QStringLiteral("\r\n\r\n") +
                  r.p.program.TextFor(QStringLiteral("AguardandoDevice")) +
                  QStringLiteral("\r\n\r\n") + TextCatalog::separatorLine());
    EXPECT_TRUE(r.dialogs().boxes.isEmpty());
    EXPECT_TRUE(r.dialogs().notices.isEmpty());
}

TEST(Conectar, WhileConnectedStopsTheTimerBeforeClosingThePort)
{
    LinkRig r;
    r.connectTo(kUsbBox);
    QString atClose;
    r.line().onClose = [&r, &atClose] { atClose = r.state(); };
    r.view.calls.clear();
    r.view.stateTag = [&r] { return r.state(); };

    r.link.Conectar();

    EXPECT_EQ(atClose, QStringLiteral("open=1 timer=0 connected=1"));
    EXPECT_EQ(r.line().closeCount, 1);
    EXPECT_EQ(r.view.calls, (QStringList{
                                QStringLiteral("caption:Conectar open=0 timer=0 connected=1"),
                                QStringLiteral("status:Desconectado open=0 timer=0 connected=1"),
                                QStringLiteral("dot:white open=0 timer=0 connected=1"),
                            }));
    EXPECT_EQ(r.p.state().connected, 0);
    EXPECT_EQ(r.console()->findChild<QPushButton*>(QStringLiteral("btReset"))->text(),
              QStringLiteral("Iniciar"));
}

TEST(Conectar, ClosesAnOpenPortWhateverTheListShowsNow)
{
    // A refresh while connected may leave the list empty or showing "...";
    // the open port must still close, and no "no port" message appears.
    for (const QString& shown : {QString(), QStringLiteral("...")}) {
        LinkRig r;
        r.connectTo(kUsbBox);
        r.view.editText = shown;
        r.link.Conectar();
        EXPECT_FALSE(r.line().isOpen()) << shown.toStdString();
        EXPECT_EQ(r.p.state().connected, 0);
        EXPECT_FALSE(r.link.timerLoop().isActive());
        EXPECT_TRUE(r.dialogs().boxes.isEmpty());
    }
}

TEST(Conectar, AfterTheConsoleWasClosedLoadsItAgain)
{
    LinkRig r;
    r.connectTo(kUsbBox);
    r.view.closeConsole();  // its unload disconnects
    EXPECT_FALSE(r.line().isOpen());
    EXPECT_FALSE(r.p.state().consoleOpen);
    EXPECT_EQ(r.view.console(), nullptr);
    r.view.calls.clear();

    r.link.Conectar();
    ASSERT_NE(r.console(), nullptr);
    EXPECT_TRUE(r.p.state().consoleOpen);
    EXPECT_EQ(r.console()->findChild<QPushButton*>(QStringLiteral("btReset"))->text(),
              QStringLiteral("Parar"));
    // A fresh console: usage text and one waiting block.
    EXPECT_EQ(r.console()->model().text(),
              r.p.program.TextFor(QStringLiteral("InfoUsoConsole")) + QStringLiteral("\r\n\r\n") +
                  r.p.program.TextFor(QStringLiteral("AguardandoDevice")) +
                  QStringLiteral("\r\n\r\n") + TextCatalog::separatorLine());
}

TEST(Conectar, EachConnectWithoutDeviceTextAddsAWaitingBlockUntilTheConsoleIsCleared)
{
    LinkRig r;
    r.connectTo(kUsbBox);
    r.link.Conectar();
    r.link.Conectar();
    const QString usage = r.p.program.TextFor(QStringLiteral("InfoUsoConsole"));
    const QString block = QStringLiteral("\r\n\r\n") +
                          r.p.program.TextFor(QStringLiteral("AguardandoDevice")) +
                          QStringLiteral("\r\n\r\n") + TextCatalog::separatorLine();
    EXPECT_EQ(r.console()->model().text(), usage + block + block);

    r.link.Conectar();
    r.console()->btLimpar_Click();
    r.link.Conectar();
    EXPECT_TRUE(r.line().isOpen());
    EXPECT_EQ(r.console()->model().text(), QString());
}

TEST(Conectar, DisconnectWithTheConsoleClosedLeavesItClosed)
{
    LinkRig r;
    r.connectTo(kUsbBox);
    r.p.state().consoleOpen = false;  // as after the console's own unload
    Leitura* before = r.console();
    r.view.calls.clear();
    r.link.Conectar();
    EXPECT_FALSE(r.view.calls.contains(QStringLiteral("showConsole")));
    // btReset is left alone while ConsoleOpen is False.
    EXPECT_EQ(before->findChild<QPushButton*>(QStringLiteral("btReset"))->text(),
              QStringLiteral("Parar"));
}

TEST(Conectar, RefusesWhenTheListNamesNoPort)
{
    for (const QString& text : {QString(), QStringLiteral("..."), QStringLiteral("ttyS - Box")}) {
        SCOPED_TRACE(text.toStdString());
        LinkRig r;
        r.p.outside.serial.ports = {
            SerialPortEntry{QStringLiteral("ttyUSB3"), {}, true, 0x1a86, 0x7523}};
        r.p.state().connected = 1;  // kept as it is
        int fillsWhenShown = -1;
        r.dialogs().onBox = [&r, &fillsWhenShown](const ShownBox&) {
            fillsWhenShown = r.view.fills;
        };
        r.connectTo(text);

        ASSERT_EQ(r.dialogs().boxes.size(), 1);
        EXPECT_EQ(r.dialogs().boxes[0].title, QStringLiteral("Porta Serial Inválida"));
        EXPECT_TRUE(r.dialogs().boxes[0].text.startsWith(QStringLiteral("Selecione uma Porta")));
        EXPECT_EQ(fillsWhenShown, 0);  // the message first, then the refill
        EXPECT_EQ(r.view.calls, (QStringList{QStringLiteral("fill"), QStringLiteral("focus")}));
        EXPECT_EQ(r.view.entries, QStringList{QStringLiteral("ttyUSB3 - Box")});
        EXPECT_TRUE(r.line().openedPaths.isEmpty());
        EXPECT_EQ(r.p.state().connected, 1);
    }
}

struct OpenFailure {
    const char* name;
    SerialOpenResult result;
    QString noticeTitle;  // a port message, or
    QString boxStart;     // a box whose text starts so
    QString boxTitle;
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class ConectarOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(ConectarOpenFailure, ShowsItsMessageRefillsTheListAndStaysDisconnected)
{
    const OpenFailure& c = GetParam();
    LinkRig r;
    r.accessFacts.inGroup = false;
    r.p.outside.serial.ports = {SerialPortEntry{QStringLiteral("ttyS0"), {}, false, 0, 0}};
    r.line().openResults.enqueue(c.result);
    r.p.state().connected = 1;
    r.view.editText = kUsbBox;
    r.view.stateTag = [&r] { return r.state(); };

    r.link.Conectar();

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
        EXPECT_EQ(r.dialogs().boxes[0].style, StyleCritical);
        EXPECT_EQ(r.dialogs().boxes[0].title, c.boxTitle);
    }
    EXPECT_EQ(r.view.calls, QStringList{QStringLiteral("fill open=0 timer=0 connected=1")});
    EXPECT_EQ(r.view.entries, QStringList{QStringLiteral("ttyS0")});
    EXPECT_EQ(r.p.state().connected, 0);
    EXPECT_EQ(r.view.console(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    ErrorTable, ConectarOpenFailure,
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

TEST(Conectar, ForbiddenPortIsProbedByItsOwnPath)
{
    LinkRig r;
    r.line().openResults.enqueue(
        {SerialOpenResult::Forbidden, QStringLiteral("Permission denied"), 2});
    r.connectTo(QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(r.probedPaths, QStringList{QStringLiteral("/dev/pts/9")});
}

TEST(ConectarOnWindows, OpensTheComPortOfTheListsDigits)
{
    LinkRig r(LinkRig::windowsNaming());
    r.line().openResults.enqueue({SerialOpenResult::InUse, QStringLiteral("Access is denied."), 2});
    r.connectTo(QStringLiteral("4 - Box"));
    EXPECT_EQ(r.line().openedPaths, QStringList{QStringLiteral("COM4")});
    ASSERT_EQ(r.dialogs().notices.size(), 1);
    EXPECT_TRUE(r.dialogs().notices[0].portuguese.contains(QStringLiteral("( 4 )")));
}

TEST(ConectarOnWindows, APortNumberBeyondSixteenBitsGivesTheGenericBox)
{
    LinkRig r(LinkRig::windowsNaming());
    r.p.state().connected = 1;
    r.connectTo(QStringLiteral("40000"));
    EXPECT_TRUE(r.line().openedPaths.isEmpty());
    ASSERT_EQ(r.dialogs().boxes.size(), 1);
    EXPECT_EQ(r.dialogs().boxes[0].text, QStringLiteral("Overflow Nº: 6"));
    EXPECT_EQ(r.dialogs().boxes[0].style, StyleCritical);
    EXPECT_EQ(r.dialogs().boxes[0].title, QStringLiteral("Nº 6"));
    EXPECT_EQ(r.view.fills, 1);
    EXPECT_EQ(r.p.state().connected, 0);
}

TEST(ListSerialPorts, ShowsTheEntriesBeforeTheErrorBox)
{
    LinkRig r(LinkRig::windowsNaming());
    r.p.outside.serial.ports = {
        SerialPortEntry{QStringLiteral("COM4"), QStringLiteral("USB-SERIAL CH340"), false, 0, 0},
        SerialPortEntry{QStringLiteral("COMX"), {}, false, 0, 0}};
    QStringList entriesWhenShown;
    r.dialogs().onBox = [&r, &entriesWhenShown](const ShownBox&) {
        entriesWhenShown = r.view.entries;
    };
    r.link.ListSerialPorts();
    EXPECT_EQ(entriesWhenShown, QStringList{QStringLiteral("4 - Box")});
    EXPECT_EQ(r.view.selected, -1);
    EXPECT_TRUE(r.view.editText.isEmpty());
    ASSERT_EQ(r.dialogs().boxes.size(), 1);
    EXPECT_EQ(r.dialogs().boxes[0].style, StyleCritical);
    EXPECT_EQ(r.dialogs().boxes[0].title, QStringLiteral("Nº 13"));
}

TEST(RefreshPicture, PressShowsProgressReleaseUndoesTheBorderClickRefills)
{
    LinkRig r;
    r.p.outside.serial.ports = {
        SerialPortEntry{QStringLiteral("ttyS0"), {}, false, 0, 0},
        SerialPortEntry{QStringLiteral("ttyUSB1"), {}, true, 0x1a86, 0x5523}};
    r.view.editText = QStringLiteral("ttyUSB0");

    r.link.imgAtualizarPortas_MouseDown();
    EXPECT_TRUE(r.view.refreshBorder);
    EXPECT_EQ(r.view.editText, QStringLiteral("..."));
    r.link.imgAtualizarPortas_MouseUp();
    EXPECT_FALSE(r.view.refreshBorder);
    EXPECT_EQ(r.view.editText, QStringLiteral("..."));  // until the fill empties the list
    r.link.imgAtualizarPortas_Click();
    EXPECT_EQ(r.view.calls, (QStringList{QStringLiteral("border:on"), QStringLiteral("edit:..."),
                                         QStringLiteral("border:off"), QStringLiteral("fill")}));
    EXPECT_EQ(r.view.entries,
              (QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB1 - Box")}));
    EXPECT_EQ(r.view.editText, QStringLiteral("ttyUSB1 - Box"));
}

TEST(PortNameForMessages, FollowsTheListTextUnderEachNaming)
{
    LinkRig unix;
    unix.view.editText = kUsbBox;
    EXPECT_EQ(unix.link.portNameForMessages(), QStringLiteral("ttyUSB0"));
    unix.view.editText = QStringLiteral("/dev/pts/7");
    EXPECT_EQ(unix.link.portNameSource()(), QStringLiteral("/dev/pts/7"));

    LinkRig windows(LinkRig::windowsNaming());
    windows.view.editText = QStringLiteral("12 - Box");
    EXPECT_EQ(windows.link.portNameForMessages(), QStringLiteral("12"));
}

}  // namespace
}  // namespace qv::test
