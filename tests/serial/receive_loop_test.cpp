// The receive loop as the console shows it: what each poll does with the bytes
// waiting on the line, and what happens when the line fails.
#include <gtest/gtest.h>

#include <QLabel>

#include "LinkRig.h"
#include "console/ConsoleView.h"

namespace qv::test {
namespace {

class ReceiveLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        r.p.state().links[3] = QStringLiteral("https://video.example.test/demo");
        r.p.session.setPortExists([](const QString&) { return false; });
        r.connectTo();
        ASSERT_TRUE(r.line().isOpen());
        ASSERT_NE(r.console(), nullptr);
    }
    void receive(const QByteArray& bytes)
    {
        r.line().pending += bytes;
        r.p.session.onPollTimer();
    }
    QString text() { return r.shownText(); }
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
    ASSERT_TRUE(r.p.session.log().introShown());
    receive("abc\ndef");
    EXPECT_EQ(text(), QStringLiteral("abc\ndef"));
    EXPECT_FALSE(r.p.session.log().introShown());
    EXPECT_FALSE(videoPanelShown());
    receive("ghi\r\n");
    EXPECT_EQ(text(), QStringLiteral("abc\ndefghi\r\n"));
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("abc\ndefghi\n"));
    EXPECT_EQ(view()->caretPosition(), view()->toPlainText().size());
}

TEST_F(ReceiveLoop, AnEmptyReadChangesNothing)
{
    const QString before = text();
    view()->setCaretPosition(0);

    r.p.session.onPollTimer();

    EXPECT_EQ(text(), before);
    EXPECT_TRUE(r.p.session.log().introShown());
    EXPECT_TRUE(videoPanelShown());
    EXPECT_EQ(view()->caretPosition(), 0);
}

TEST_F(ReceiveLoop, ACharacterSplitBetweenTwoReadsArrivesWhole)
{
    const QByteArray degree = QStringLiteral("41.5°C\n").toUtf8();
    const int split = degree.indexOf('\xc2') + 1;  // inside the two bytes of the sign
    receive(degree.left(split));
    receive(degree.mid(split));
    EXPECT_EQ(text(), QStringLiteral("41.5°C\n"));
}

TEST_F(ReceiveLoop, ReconnectingDoesNotClearAgain)
{
    receive("first\n");
    r.link.toggleConnection();  // off
    r.link.toggleConnection();  // on again
    ASSERT_TRUE(r.line().isOpen());
    receive("second\n");
    EXPECT_EQ(text(), QStringLiteral("first\nsecond\n"));
}

TEST_F(ReceiveLoop, DisconnectKeepsWhatArrivedSinceTheLastPoll)
{
    receive("boot\n");
    r.line().pending = "last line\n";
    r.link.toggleConnection();
    EXPECT_FALSE(r.line().isOpen());
    EXPECT_EQ(text(), QStringLiteral("boot\nlast line\n"));
}

TEST_F(ReceiveLoop, APulledCableKeepsTheBufferedBytesAndWaitsQuietlyForThePort)
{
    receive("kernel panic\n");
    r.line().pending = "tail of the report\n";
    r.line().fail();  // the first error of the line, between two polls

    EXPECT_FALSE(r.line().isOpen());
    EXPECT_EQ(text(), QStringLiteral("kernel panic\ntail of the report\n"));
    EXPECT_FALSE(r.p.session.isConnected());
    EXPECT_FALSE(r.p.session.pollTimer().isActive());
    EXPECT_EQ(r.p.session.state(), CaptureSession::State::Reconnecting);
    EXPECT_EQ(r.view.statusText, QStringLiteral("Conectando"));
    EXPECT_EQ(r.view.dot, StatusDot::Amber);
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
    r.p.session.onPollTimer();
    EXPECT_FALSE(r.line().isOpen());
    EXPECT_EQ(text(), QStringLiteral("x"));
    EXPECT_FALSE(r.p.session.isConnected());
    EXPECT_TRUE(r.dialogs().boxes.isEmpty());
}

TEST_F(ReceiveLoop, ControlCharactersShowAsPicturesAndAreSavedAsSent)
{
    // Nothing is filtered: NUL and BEL show as their pictures, the log keeps them.
    receive(QByteArray("a\0b\x07\n", 5));
    EXPECT_EQ(text(), QStringLiteral("a\u2400b\u2407\n"));
    EXPECT_EQ(r.p.session.log().bytes(), QByteArray("a\0b\x07\n", 5));
}

TEST_F(ReceiveLoop, AConsoleOpenedAgainShowsTheCaptureTheSessionHolds)
{
    receive("boot log\n");
    r.view.closeConsole();  // as a language change does: the line closes
    EXPECT_FALSE(r.line().isOpen());
    r.view.showConsole();
    ASSERT_NE(r.console(), nullptr);
    EXPECT_EQ(text(), QStringLiteral("boot log\n"));
    EXPECT_FALSE(videoPanelShown());
    // Clean empties it as before; the next console then shows the usage text.
    r.console()->clearCapture();
    EXPECT_EQ(text(), QString());
    r.view.closeConsole();
    r.view.showConsole();
    EXPECT_EQ(text(), r.p.program.TextFor(QStringLiteral("InfoUsoConsole")));
}

}  // namespace
}  // namespace qv::test
