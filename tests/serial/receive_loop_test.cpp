// The receive loop: what each poll of TimerLoop does with the bytes waiting on
// the line, and what happens when the line fails.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>

#include "LinkRig.h"
#include "console/ConsoleView.h"
#include "console/ConsoleView.h"

namespace qv::test {
namespace {

class ReceiveLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        r.p.state().links[3] = QStringLiteral("https://video.example.test/demo");
        r.connectTo();
        ASSERT_TRUE(r.line().isOpen());
        ASSERT_NE(r.console(), nullptr);
    }
    void receive(const QByteArray& bytes)
    {
        r.line().pending += bytes;
        r.link.TimerLoop_Timer();
    }
    QString text() { return r.console()->model().text(); }
    bool videoPanelShown()
    {
        return !r.console()->findChild<QLabel*>(QStringLiteral("PictureYoutube"))->isHidden();
    }
    ConsoleView* view()
    {
        return r.console()->findChild<ConsoleView*>(QStringLiteral("txtConsole"));
    }

    LinkRig r;
};

TEST_F(ReceiveLoop, FirstChunkReplacesUsageAndWaitingTextsLaterChunksAppend)
{
    ASSERT_TRUE(videoPanelShown());
    ASSERT_TRUE(r.p.state().clearOnFirstData);
    receive("abc\ndef");
    EXPECT_EQ(text(), QStringLiteral("abc\r\ndef"));
    EXPECT_FALSE(r.p.state().clearOnFirstData);
    EXPECT_FALSE(videoPanelShown());
    receive("ghi\r\n");
    EXPECT_EQ(text(), QStringLiteral("abc\r\ndefghi\r\r\n"));  // a CR LF device gives CR CR LF
    EXPECT_EQ(view()->caretPosition(), view()->toPlainText().size());
}

TEST_F(ReceiveLoop, AnEmptyReadChangesNothing)
{
    const QString before = text();
    view()->setCaretPosition(0);

    r.link.TimerLoop_Timer();

    EXPECT_EQ(text(), before);
    EXPECT_TRUE(r.p.state().clearOnFirstData);
    EXPECT_TRUE(videoPanelShown());
    EXPECT_EQ(view()->caretPosition(), 0);
}

TEST_F(ReceiveLoop, ACharacterSplitBetweenTwoReadsArrivesWhole)
{
    const QByteArray degree = QStringLiteral("41.5°C\n").toUtf8();
    const int split = degree.indexOf('\xc2') + 1;  // inside the two bytes of the sign
    receive(degree.left(split));
    receive(degree.mid(split));
    EXPECT_EQ(text(), QStringLiteral("41.5°C\r\n"));
}

TEST_F(ReceiveLoop, ReconnectingDoesNotClearAgain)
{
    receive("first\n");
    r.link.Conectar();  // off
    r.link.Conectar();  // on again
    ASSERT_TRUE(r.line().isOpen());
    receive("second\n");
    EXPECT_EQ(text(), QStringLiteral("first\r\nsecond\r\n"));
}

TEST_F(ReceiveLoop, DisconnectKeepsWhatArrivedSinceTheLastPoll)
{
    receive("boot\n");
    r.line().pending = "last line\n";
    r.link.Conectar();
    EXPECT_FALSE(r.line().isOpen());
    EXPECT_EQ(text(), QStringLiteral("boot\r\nlast line\r\n"));
}

TEST_F(ReceiveLoop, APulledCableKeepsTheBufferedBytesAndDisconnectsQuietly)
{
    receive("kernel panic\n");
    r.line().pending = "tail of the report\n";
    r.line().fail();  // the first error of the line, between two polls

    EXPECT_FALSE(r.line().isOpen());
    EXPECT_EQ(text(), QStringLiteral("kernel panic\r\ntail of the report\r\n"));
    EXPECT_EQ(r.p.state().connected, 0);
    EXPECT_FALSE(r.link.timerLoop().isActive());
    EXPECT_EQ(r.view.connectCaption, QStringLiteral("Conectar"));
    EXPECT_EQ(r.view.statusText, QStringLiteral("Desconectado"));
    EXPECT_EQ(r.view.dot, StatusDot::White);
    EXPECT_TRUE(r.dialogs().boxes.isEmpty());
    EXPECT_TRUE(r.dialogs().notices.isEmpty());
    // A later failure signal (the port keeps reporting) does nothing more.
    r.line().fail();
    EXPECT_EQ(r.line().closeCount, 1);
}

TEST_F(ReceiveLoop, FailureSeenByAPollDisconnects)
{
    // A line that reports its failure only through hasFailed().
    r.line().blockSignals(true);
    r.line().fail();
    r.line().blockSignals(false);
    r.line().pending = "x";
    r.link.TimerLoop_Timer();
    EXPECT_FALSE(r.line().isOpen());
    EXPECT_EQ(text(), QStringLiteral("x"));
    EXPECT_EQ(r.p.state().connected, 0);
    EXPECT_TRUE(r.dialogs().boxes.isEmpty());
}

TEST_F(ReceiveLoop, ControlCharactersPassUnchanged)
{
    // Nothing is filtered: NUL and BEL stay; only LF gains its CR.
    receive(QByteArray("a\0b\x07\n", 5));
    EXPECT_EQ(text(), QString::fromLatin1("a\0b\x07\r\n", 6));
}

}  // namespace
}  // namespace qv::test
