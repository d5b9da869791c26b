// Find: the search over the console's text in steps (every match, none twice,
// across window edges, case, text arriving and replaced) and the find bar
// (Ctrl+F, next and previous, the count, Escape).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "capture/ConsoleText.h"
#include "console/ConsoleSearch.h"
#include "console/FindBar.h"
#include "console_view/ViewRig.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// Every non-overlapping place of `needle` in the shown text, the slow way.
std::vector<qint64> expectedMatches(const ConsoleText& text, const QString& needle,
                                    Qt::CaseSensitivity sensitivity)
{
    // The whole shown text is scanned with indexOf, and each next scan starts after the end of the
    // previous match, so matches never overlap. For example, "aa" in "aaaa" gives 0 and 2, not 0,
    // 1 and 2.
    const QString shown = text.store().shownText(0, text.store().shownSize());
    std::vector<qint64> found;
    for (qsizetype at = shown.indexOf(needle, 0, sensitivity); at >= 0;
         at = shown.indexOf(needle, at + needle.size(), sensitivity))
        found.push_back(at);
    return found;
}

TEST(ConsoleSearch, FindsEveryMatchOnceWhereverTheWindowsAreCut)
{
    // A text longer than several search windows, with matches placed across
    // every window edge, CRs that the shown text leaves out, a long line and
    // text beyond Latin-1.
    QString text;
    int line = 0;
    // The text runs past three search windows plus 5000 characters, so at least three window edges
    // fall inside it.
    while (text.size() < 3 * ConsoleSearch::kWindow + 5000) {
        // Each line ends in CR LF and carries a hex number (line times 7), so the offsets in the
        // shown text differ from those in the appended text.
        text +=
            QStringLiteral("[%1] iBoot panic: PANIC at 0x%2\r\n").arg(line).arg(line * 7, 0, 16);
        if (line % 977 == 0) text += QString(9000, QLatin1Char('x')) + QStringLiteral("Panic\n");
        // Every 1311th line adds accented letters and a character outside Latin-1, for the
        // case-insensitive "ÂNICO" row.
        if (line % 1311 == 0) text += QStringLiteral("pânico \u20acPANIC\u00e9\r\n");
        ++line;
    }
    const struct {
        QString needle;
        Qt::CaseSensitivity sensitivity;
    } cases[] = {
        {QStringLiteral("panic"), Qt::CaseInsensitive},
        {QStringLiteral("PANIC"), Qt::CaseSensitive},
        {QStringLiteral("xxxxx"), Qt::CaseSensitive},  // overlapping candidates in the long lines
        {QStringLiteral("ÂNICO"), Qt::CaseInsensitive},
        {QStringLiteral("] iBoot panic: PANIC at 0x1"), Qt::CaseSensitive},
        {QStringLiteral("no such text"), Qt::CaseInsensitive},
    };
    // 1 << 30 appends the text in one call. 4093 splits it across many appends, so chunk edges
    // fall inside lines and between CR and LF, and the matches must come out the same both ways.
    for (const int chunk : {1 << 30, 4093}) {
        ConsoleText model;
        for (qsizetype at = 0; at < text.size(); at += chunk) model.append(text.mid(at, chunk));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.needle.toStdString());
            ConsoleSearch search(model);
            // start only begins the search; finish runs it to the end right away, and searching is
            // true only in between.
            search.start(c.needle, c.sensitivity);
            EXPECT_TRUE(search.searching());
            search.finish();
            EXPECT_FALSE(search.searching());
            // For "xxxxx", each 9000-character run gives 1800 non-overlapping matches, not the
            // 8996 overlapping places.
            const std::vector<qint64> expected = expectedMatches(model, c.needle, c.sensitivity);
            EXPECT_EQ(search.matches(), expected);
            EXPECT_EQ(search.count(), qint64(expected.size()));
        }
    }
}

TEST(ConsoleSearch, ResultsComeInOrderThroughTheEventLoop)
{
    ConsoleText model;
    QString text;
    for (int i = 0; i < 40000; ++i) text += QStringLiteral("line %1 of the boot log\n").arg(i);
    model.append(text);
    ConsoleSearch search(model);
    // A report interval of 0 makes changed fire after every piece, so many partial snapshots are
    // recorded.
    search.setReportEvery(0);  // a batch after every piece read
    std::vector<std::vector<qint64>> seen;
    QObject::connect(&search, &ConsoleSearch::changed, [&] { seen.push_back(search.matches()); });
    search.start(QStringLiteral("BOOT"), Qt::CaseInsensitive);
    // start returns before reading any text; the pieces run from the event loop, which qWaitFor
    // turns below.
    EXPECT_TRUE(search.matches().empty());  // nothing comes before the loop turns
    EXPECT_TRUE(search.searching());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !search.searching(); }));
    // Every one of the 40000 lines holds "boot" once, so the case-insensitive count is 40000.
    EXPECT_EQ(search.count(), 40000);
    EXPECT_EQ(search.matches(),
              expectedMatches(model, QStringLiteral("BOOT"), Qt::CaseInsensitive));
    // Every batch added to the matches before it, none lost or given twice.
    for (const std::vector<qint64>& then : seen) {
        ASSERT_LE(then.size(), search.matches().size());
        EXPECT_TRUE(std::equal(then.begin(), then.end(), search.matches().begin()));
    }
}

TEST(ConsoleSearch, ANewNeedleGivesUpTheSearchRunning)
{
    ConsoleText model;
    QString text;
    for (int i = 0; i < 60000; ++i) text += QStringLiteral("usb %1 power up ok\r\n").arg(i);
    model.append(text);
    ConsoleSearch search(model);
    search.setReportEvery(0);
    // "usb" matches every one of the 60000 lines, so the first search has many pieces to go.
    search.start(QStringLiteral("usb"), Qt::CaseSensitive);  // every line
    const QString later = QStringLiteral("power up ok");
    const std::vector<qint64> expected = expectedMatches(model, later, Qt::CaseSensitive);
    // Once the needle changed, only its own matches, in order.
    bool stale = false;
    // Once the needle is `later`, any snapshot longer than the expected list, or not a prefix of
    // it, would hold matches from the old needle.
    QObject::connect(&search, &ConsoleSearch::changed, [&] {
        const std::vector<qint64>& now = search.matches();
        if (search.needle() == later &&
            (now.size() > expected.size() || !std::equal(now.begin(), now.end(), expected.begin())))
            stale = true;
    });
    // Wait until the first search has reported something, so the restart below comes after the
    // first search has already reported matches.
    EXPECT_TRUE(QTest::qWaitFor([&] { return search.count() > 0; }));
    // A restart drops the old matches and count at once, before any of the new needle's pieces
    // run.
    search.start(later, Qt::CaseSensitive);
    EXPECT_TRUE(search.matches().empty());
    EXPECT_EQ(search.count(), 0);
    search.finish();
    EXPECT_FALSE(stale);
    EXPECT_EQ(search.count(), 60000);
    EXPECT_EQ(search.matches(), expected);
}

TEST(ConsoleSearch, TextThatArrivesLaterIsSearchedAndAReplacedTextStartsAgain)
{
    ConsoleText model;
    // The text ends in "Alp", which does not match yet; only offset 0 is found.
    model.append(QStringLiteral("alpha beta\nAlp"));
    ConsoleSearch search(model);
    search.start(QStringLiteral("alpha"), Qt::CaseInsensitive);
    search.finish();
    EXPECT_EQ(search.matches(), (std::vector<qint64>{0}));
    // "Alp" + "ha": a match cut by where the device's chunk ended.
    model.append(QStringLiteral("ha gamma alpha\n"));
    // Appended text sets the running search going again without another start.
    EXPECT_TRUE(search.searching());
    search.finish();
    // "alpha beta\n" is 11 characters, so the joined "Alpha" sits at 11, and " gamma " puts the
    // last match at 23.
    EXPECT_EQ(search.matches(), (std::vector<qint64>{0, 11, 23}));
    // Replacing the text restarts the search over the new text, so old offsets are dropped.
    model.setText(QStringLiteral("ALPHA"));
    search.finish();
    EXPECT_EQ(search.matches(), (std::vector<qint64>{0}));
    // stop clears the matches and ends the search; nothing resumes until the next start.
    search.stop();
    EXPECT_TRUE(search.matches().empty());
    EXPECT_FALSE(search.searching());
}

struct FindRig : ViewRig {
    FindRig()
    {
        p.state().languageId = 2;
        view.setTextSource([this](const QString& key) { return p.program.TextFor(key); });
        for (int i = 0; i < 300; ++i)
            model.append(QStringLiteral("[%1] %2\r\n")
                             .arg(i, 4)
                             .arg(i % 50 == 7 ? QStringLiteral("Kernel PANIC here")
                                              : QStringLiteral("normal line")));
        view.setFocus();
    }
    FakeProgram p;
    FindBar* bar() const { return view.findBar(); }
    QString count() const { return bar()->findChild<QLabel*>(QStringLiteral("findCount"))->text(); }
    void type(const QString& text)
    {
        QTest::keyClicks(bar()->field(), text);
        // Typing only starts the search; finish completes it so the count and the selection can be
        // checked at once.
        view.search().finish();
    }
};

TEST(ConsoleFindBar, CtrlFTypingNextPreviousAndEscape)
{
    FindRig r;
    QTest::keyClick(&r.view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(r.bar(), nullptr);
    EXPECT_TRUE(r.bar()->isVisible());
    EXPECT_TRUE(r.bar()->field()->hasFocus());
    // With the caret at 0, the first match after the caret is found[0].
    r.view.setCaretPosition(0);
    r.type(QStringLiteral("panic"));  // case-insensitive by default
    const std::vector<qint64>& found = r.view.search().matches();
    ASSERT_EQ(found.size(), 6u);
    // The first match is selected (and so in view), the count says which.
    EXPECT_EQ(r.view.selectedText(), QStringLiteral("PANIC"));
    EXPECT_EQ(r.view.selectionStart(), found[0]);
    EXPECT_EQ(r.count(), QStringLiteral("1 of 6"));

    QTest::keyClick(r.bar()->field(), Qt::Key_Return);
    EXPECT_EQ(r.view.selectionStart(), found[1]);
    EXPECT_EQ(r.count(), QStringLiteral("2 of 6"));
    // Two Previous clicks from found[1]: the first goes to found[0], and the second wraps to the
    // last match.
    QTest::mouseClick(r.bar()->findChild<QToolButton*>(QStringLiteral("findPrevious")),
                      Qt::LeftButton);
    QTest::mouseClick(r.bar()->findChild<QToolButton*>(QStringLiteral("findPrevious")),
                      Qt::LeftButton);
    EXPECT_EQ(r.view.selectionStart(), found[5]);  // round from the first to the last
    EXPECT_EQ(r.count(), QStringLiteral("6 of 6"));
    // Next from the last match wraps to the first, and Shift+Return goes back across the same
    // edge.
    QTest::keyClick(r.bar()->field(), Qt::Key_Return);
    EXPECT_EQ(r.view.selectionStart(), found[0]);
    QTest::keyClick(r.bar()->field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(r.view.selectionStart(), found[5]);
    // The selected match's character rectangle lies in the area, so selecting it scrolled it into
    // view.
    EXPECT_TRUE(r.area()->rect().contains(r.view.characterRect(found[5])));

    // Escape hides the bar, gives focus back to the view and clears the matches, but leaves the
    // selection.
    QTest::keyClick(r.bar()->field(), Qt::Key_Escape);
    EXPECT_FALSE(r.bar()->isVisible());
    EXPECT_TRUE(r.view.hasFocus());
    EXPECT_TRUE(r.view.search().matches().empty());
    EXPECT_EQ(r.view.selectedText(), QStringLiteral("PANIC"));  // the last match stays selected
}

TEST(ConsoleFindBar, CaseSensitivityCountsAndNoMatch)
{
    FindRig r;
    r.view.openFind();
    r.type(QStringLiteral("Kernel"));
    EXPECT_EQ(r.count(), QStringLiteral("1 of 6"));
    // Cleared first, or keyClicks would add "kernel" to the "Kernel" already in the field.
    r.bar()->field()->clear();
    r.type(QStringLiteral("kernel"));
    EXPECT_EQ(r.view.search().count(), 6);
    // Checking the case box restarts the search as case-sensitive; only "Kernel" in the text has a
    // capital K, so "kernel" has 0 matches.
    r.bar()->findChild<QWidget*>(QStringLiteral("findCase"))->setProperty("checked", true);
    r.view.search().finish();
    EXPECT_EQ(r.view.search().count(), 0);
    EXPECT_EQ(r.count(), QStringLiteral("No matches"));
}

TEST(ConsoleFindBar, MatchesArePaintedOnScreen)
{
    FindRig r;
    r.view.scrollToLine(0);
    r.view.setCaretPosition(0);
    const QImage before = r.view.viewport()->grab().toImage();
    r.view.openFind();
    r.type(QStringLiteral("normal"));
    // The caret and the scroll are reset to the same state as in the first grab, so any pixel that
    // differs comes from match marking.
    r.view.setCaretPosition(0);  // no selection: only the match marks differ
    r.view.scrollToLine(0);
    const QImage after = r.view.viewport()->grab().toImage();
    // The first line ("[   0] normal line") has a match: its place is marked.
    const QRect first = r.view.characterRect(r.view.search().matches()[0]);
    // The pixel is taken one in from the match's top-left corner, inside the character cell the
    // mark covers.
    const QColor was = before.pixelColor(first.topLeft() + QPoint(1, 1));
    const QColor now = after.pixelColor(first.topLeft() + QPoint(1, 1));
    EXPECT_NE(was, now);
}

}  // namespace
}  // namespace qv::test
