// Following: the console follows new lines while its view is at the end, and
// lets go when the user scrolls up, selects or moves the caret; the view and
// the selection then stay while data arrives, and the mark, End or scrolling
// back to the end follows again.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "console_view/ViewRig.h"

namespace qv::test {
namespace {

QString lines(int count, int first = 0)
{
    QString text;
    for (int i = first; i < first + count; ++i)
        text += QStringLiteral("[%1] usb 1-1: device %2 ready\r\n").arg(i, 6).arg(i % 13);
    return text;
}

bool atEnd(const ConsoleView& view)
{
    return view.lineScrollBar()->value() == view.lineScrollBar()->maximum();
}

TEST(ConsoleFollowing, AViewAtTheEndFollowsEveryAppend)
{
    ViewRig r;
    for (int chunk = 0; chunk < 5; ++chunk) {
        r.model.append(lines(40, chunk * 40));
        EXPECT_TRUE(r.view.isFollowing());
        EXPECT_TRUE(atEnd(r.view)) << chunk;
        EXPECT_EQ(r.view.caretPosition(), r.store().shownSize());
        EXPECT_FALSE(r.view.newLinesMark()->isVisible());
    }
}

// What lets go of the end, each from a following view with 200 lines.
struct LetGo {
    const char* what;
    std::function<void(ViewRig&)> act;
};

const LetGo kLetGo[] = {
    {"wheel up",
     [](ViewRig& r) {
         QWheelEvent wheel(QPointF(50, 50), r.view.mapToGlobal(QPointF(50, 50)), QPoint(),
                           QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(r.view.viewport(), &wheel);
     }},
    {"scroll bar page up",
     [](ViewRig& r) { r.view.lineScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); }},
    {"Page Up", [](ViewRig& r) { QTest::keyClick(&r.view, Qt::Key_PageUp); }},
    {"mouse selection",
     [](ViewRig& r) {
         const qint64 from = r.store().lineShownStart(r.view.firstVisibleLine() + 1);
         QTest::mousePress(r.area(), Qt::LeftButton, {}, r.at(from));
         QTest::mouseMove(r.area(), r.at(from + 12));
         QTest::mouseRelease(r.area(), Qt::LeftButton, {}, r.at(from + 12));
     }},
    {"Shift+Up", [](ViewRig& r) { QTest::keyClick(&r.view, Qt::Key_Up, Qt::ShiftModifier); }},
};

TEST(ConsoleFollowing, ScrollingOrSelectingKeepsTheViewAndTheSelectionWhileDataArrives)
{
    for (const LetGo& c : kLetGo) {
        SCOPED_TRACE(c.what);
        ViewRig r;
        r.model.append(lines(200));
        ASSERT_TRUE(r.view.isFollowing());
        c.act(r);
        EXPECT_FALSE(r.view.isFollowing());
        const qint64 top = r.view.firstVisibleLine();
        const qint64 anchor = r.view.anchorPosition();
        const qint64 caret = r.view.caretPosition();
        const QString selected = r.view.selectedText();

        for (int chunk = 0; chunk < 6; ++chunk) r.model.append(lines(50, 200 + chunk * 50));
        EXPECT_EQ(r.view.firstVisibleLine(), top);
        EXPECT_EQ(r.view.anchorPosition(), anchor);
        EXPECT_EQ(r.view.caretPosition(), caret);
        EXPECT_EQ(r.view.selectedText(), selected);
        EXPECT_FALSE(atEnd(r.view));
        EXPECT_TRUE(r.view.newLinesMark()->isVisible());
        // The mark sits over the bottom of the text, clear of the scroll bars.
        EXPECT_TRUE(r.view.viewport()->geometry().contains(r.view.newLinesMark()->geometry()));
    }
}

// What follows again, each from a view let go with lines arrived below.
struct Resume {
    const char* what;
    bool selectionStays;  // a selection made before is still there
    std::function<void(ViewRig&)> act;
};

const Resume kResume[] = {
    {"the mark", true,
     [](ViewRig& r) { QTest::mouseClick(r.view.newLinesMark(), Qt::LeftButton); }},
    {"End", false, [](ViewRig& r) { QTest::keyClick(&r.view, Qt::Key_End); }},
    {"Ctrl+End", false,
     [](ViewRig& r) { QTest::keyClick(&r.view, Qt::Key_End, Qt::ControlModifier); }},
    {"scroll bar to the end", true,
     [](ViewRig& r) { r.view.lineScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum); }},
};

TEST(ConsoleFollowing, TheMarkEndOrScrollingToTheEndFollowsAgain)
{
    for (const Resume& c : kResume) {
        SCOPED_TRACE(c.what);
        ViewRig r;
        r.model.append(lines(200));
        r.view.select(r.store().lineShownStart(10), r.store().lineShownStart(11));
        const QString selected = r.view.selectedText();
        r.model.append(lines(100, 200));
        ASSERT_TRUE(r.view.newLinesMark()->isVisible());

        c.act(r);
        EXPECT_TRUE(r.view.isFollowing());
        EXPECT_TRUE(atEnd(r.view));
        EXPECT_FALSE(r.view.newLinesMark()->isVisible());
        EXPECT_EQ(r.view.selectedText(), c.selectionStays ? selected : QString());

        r.model.append(lines(30, 300));
        EXPECT_TRUE(atEnd(r.view));
        EXPECT_EQ(r.view.selectedText(), c.selectionStays ? selected : QString());
        if (!c.selectionStays) {
            EXPECT_EQ(r.view.caretPosition(), r.store().shownSize());
        }
    }
}

TEST(ConsoleFollowing, AClearFollowsAgainAndHidesTheMark)
{
    ViewRig r;
    r.model.append(lines(200));
    r.view.scrollToLine(0);
    r.view.lineScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    r.view.setCaretPosition(5);
    r.model.append(lines(20, 200));
    ASSERT_TRUE(r.view.newLinesMark()->isVisible());
    r.model.clear();
    EXPECT_TRUE(r.view.isFollowing());
    EXPECT_FALSE(r.view.newLinesMark()->isVisible());
    r.model.append(lines(200));
    EXPECT_TRUE(atEnd(r.view));
}

TEST(ConsoleFollowing, NewLinesThatStillFitOnScreenShowNoMark)
{
    ViewRig r;
    r.model.append(lines(3));
    r.view.setCaretPosition(2);  // lets go, but every line is in view
    r.model.append(lines(2, 3));
    EXPECT_FALSE(r.view.isFollowing());
    EXPECT_FALSE(r.view.newLinesMark()->isVisible());
    EXPECT_EQ(r.view.caretPosition(), 2);
}

}  // namespace
}  // namespace qv::test
