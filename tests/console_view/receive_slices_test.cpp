// A read larger than one slice reaches the console over several turns of the
// event loop: whole, in order, cut anywhere; the log itself holds every byte at
// once, so a save pressed meanwhile misses nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "capture/LogFile.h"
#include "serial/LinkRig.h"

namespace qv::test {
namespace {

constexpr qsizetype kSlice = CaptureLog::kSliceBytes;

// Device lines of 72 bytes ending in CR LF.
QByteArray deviceLines(qsizetype size)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += QByteArray::number(i).rightJustified(8, '0') + QByteArray(62, '-') + "\r\n";
    bytes.truncate(size);
    return bytes;
}

// What the console holds for `bytes` from the device (valid UTF-8 here).
QString consoleFor(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

// Lets the event loop turn until the console stops growing.
void settleConsoleOf(LinkRig& rig)
{
    qint64 size = -1;
    for (int still = 0, turns = 0; still < 3 && turns < 10000; ++turns) {
        QCoreApplication::processEvents();
        const qint64 now = rig.p.session.log().text().store().shownBytes();
        still = now == size ? still + 1 : 0;
        size = now;
    }
}

class ReceiveSlices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One slice per turn, whatever the machine's speed.
        r.p.session.log().setSliceBudget(0);
        r.connectTo();
        ASSERT_NE(r.console(), nullptr);
    }
    void receive(const QByteArray& bytes)
    {
        r.line().pending += bytes;
        r.p.session.onPollTimer();
    }
    QString text() { return r.shownText(); }
    void settle() { settleConsoleOf(r); }

    LinkRig r;
};

TEST_F(ReceiveSlices, ALargeReadIsShownASliceATurnWholeAndInOrder)
{
    const QByteArray big = deviceLines(3 * kSlice + 100);
    receive(big);
    // The poll showed one slice and let the windows have their turn.
    EXPECT_EQ(text(), consoleFor(big.left(kSlice)));
    EXPECT_EQ(r.p.session.log().bytes(), big);

    // A read that comes meanwhile waits behind the rest.
    receive("next poll\n");
    settle();
    EXPECT_EQ(text(), consoleFor(big + "next poll\n"));
}

TEST(ReceiveSliceEdges, SplitNeitherLineEndsNorCharacters)
{
    const QByteArray degree = QStringLiteral("\u00b0").toUtf8();  // two bytes
    const struct {
        const char* name;
        QByteArray across;  // placed so that the slice edge falls at `edgeAt` in it
        qsizetype edgeAt;
    } cases[] = {
        {"CR ends a slice, LF starts the next", "\r\n", 1},
        {"LF starts a slice", "x\n", 1},
        {"a character cut in two", "41.5" + degree + "C\n", 5},
        {"CR CR LF cut after both CRs", "\r\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = deviceLines(2 * kSlice);
        bytes.replace(kSlice - c.edgeAt, c.across.size(), c.across);
        LinkRig rig;
        rig.p.session.log().setSliceBudget(0);
        rig.connectTo();
        rig.line().pending = bytes;
        rig.p.session.onPollTimer();
        settleConsoleOf(rig);
        EXPECT_EQ(rig.shownText(), consoleFor(bytes));
    }
}

TEST_F(ReceiveSlices, AConsoleClosedMeanwhileIsNotBroughtBackAndLosesNothing)
{
    const QByteArray big = deviceLines(4 * kSlice);
    receive(big);
    const int shows = r.view.calls.count(QStringLiteral("showConsole"));
    r.view.closeConsole();  // the user closes it: the line closes too
    EXPECT_FALSE(r.line().isOpen());
    settle();
    EXPECT_EQ(r.console(), nullptr);
    EXPECT_EQ(r.view.calls.count(QStringLiteral("showConsole")), shows);
    EXPECT_EQ(text(), consoleFor(big));
}

TEST_F(ReceiveSlices, ASavePressedWhileSlicesWaitHoldsEveryByteReceived)
{
    const QByteArray big = deviceLines(3 * kSlice + 17);
    receive(big);
    ASSERT_GT(r.p.session.log().unshownBytes(), 0);
    CaptureSaver saver(r.p.outside.dialogs, r.p.program.texts);
    QSignalSpy saved(&saver, &CaptureSaver::saved);
    ASSERT_TRUE(
        saver.save(r.p.session.log(), r.p.outside.clock.current, r.p.outside.folders.desktop, 1));
    ASSERT_TRUE(saved.wait(10000));
    QFile file(saved.first().first().toString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), LineEndRule::fileBytes(big));
}

TEST_F(ReceiveSlices, ReconnectingFirstShowsWhatIsLeftOfTheLastRead)
{
    const QByteArray big = deviceLines(3 * kSlice);
    receive(big);
    r.line().pending = "said before hanging up\n";
    r.link.toggleConnection();  // off: the last bytes queue behind the rest
    r.link.toggleConnection();  // on again: everything of the last line is in before anything new
    EXPECT_EQ(text(), consoleFor(big + "said before hanging up\n"));
    receive("after\n");
    EXPECT_EQ(text(), consoleFor(big + "said before hanging up\nafter\n"));
}

}  // namespace
}  // namespace qv::test
