// The console's view: the caret following appends, lines wider than the view,
// scrolling far into a large console, selection and copy, its look in the
// console window and the zoom.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <functional>
#include <limits>

#include "ViewRig.h"
#include "console/ConsoleWindow.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

using Keys = QList<QPair<Qt::Key, Qt::KeyboardModifiers>>;

// `count` boot-log lines of a device that ends its lines in CR LF.
QString bootLines(int count, int first = 0)
{
    QString text;
    for (int i = first; i < first + count; ++i)
        text += QStringLiteral("[%1] driver %2 probe ok\r\n").arg(i, 6).arg(i % 17);
    return text;
}

bool lastLineOnScreen(const ConsoleView& view)
{
    const qint64 last = view.model().store().lineCount() - 1;
    return view.firstVisibleLine() <= last &&
           last < view.firstVisibleLine() + view.visibleLineCount();
}

TEST(ConsoleViewCaret, FollowsEveryAppendToTheNewestLine)
{
    const QString text = bootLines(120);
    for (const int chunk : {1, 7, 64, 1000}) {
        SCOPED_TRACE(chunk);
        ViewRig r;
        const qsizetype lookBack = text.size() / 2 / chunk * chunk;
        const qsizetype backToEnd = text.size() * 3 / 4 / chunk * chunk;
        for (qsizetype at = 0; at < text.size(); at += chunk) {
            if (at == lookBack) {
                // The user looks back and selects: the appends that follow leave
                // the view and the selection where they are.
                r.view.scrollToLine(0);
                r.view.select(0, 4);
            } else if (at == backToEnd) {
                QTest::keyClick(&r.view, Qt::Key_End);  // and End follows again
            }
            r.model.append(text.mid(at, chunk));
            if (at >= lookBack && at < backToEnd) {
                ASSERT_EQ(r.view.selectedText(), QStringLiteral("[   ")) << at;
                ASSERT_EQ(r.view.firstVisibleLine(), 0) << at;
                continue;
            }
            ASSERT_EQ(r.view.caretPosition(), r.store().shownSize()) << at;
            ASSERT_FALSE(r.view.hasSelection()) << at;
            ASSERT_TRUE(lastLineOnScreen(r.view)) << at;
            ASSERT_TRUE(r.area()->rect().contains(r.view.characterRect(r.view.caretPosition())))
                << at;
        }
        EXPECT_EQ(r.view.lineScrollBar()->value(), r.view.lineScrollBar()->maximum());
        EXPECT_GT(r.view.lineScrollBar()->maximum(), 0);
    }
}

TEST(ConsoleViewCaret, AReplacedTextStartsAtTheTopAndAnEmptyAppendMovesNothing)
{
    ViewRig r;
    r.model.append(bootLines(80));
    r.model.setText(QStringLiteral("usage\r\ntext"));
    EXPECT_EQ(r.view.caretPosition(), 0);
    EXPECT_EQ(r.view.firstVisibleLine(), 0);
    EXPECT_EQ(r.view.toPlainText(), QStringLiteral("usage\ntext"));

    r.view.setCaretPosition(3);
    r.model.append(QString());
    EXPECT_EQ(r.view.caretPosition(), 3);
}

TEST(ConsoleViewWidth, ALineWiderThanTheViewCanBeScrolledToItsEnd)
{
    // Plain Latin-1 lines are drawn from glyph tables, others (a tab, a character
    // beyond Latin-1) by text layout, lines past a piece's length in pieces.
    const struct {
        qint64 length;
        QString odd;  // put in the middle of the line
    } cases[] = {
        {300, QString()},
        {300, QStringLiteral("\t")},
        {300, QStringLiteral("\u20ac")},
        {ConsoleView::kPieceLength + 10, QString()},
        {3 * ConsoleView::kPieceLength + 1, QStringLiteral("\u20ac\t")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        SCOPED_TRACE(c.odd.toStdString());
        ViewRig r;
        QString wide;
        while (wide.size() < c.length) wide += QStringLiteral("0123456789abcdefWXYZ ");
        wide.truncate(c.length);
        wide.replace(c.length / 2, c.odd.size(), c.odd);
        const qint64 length = c.length;
        r.model.append(QStringLiteral("short line\r\r\n") + wide);
        const qint64 start = r.store().lineShownStart(1);
        ASSERT_EQ(r.store().lineShownLength(1), length);

        // The caret at the end of the wide line: the view went right to show it.
        QScrollBar* bar = r.view.pixelScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_GT(bar->value(), 0);
        EXPECT_TRUE(r.area()->rect().contains(r.view.characterRect(start + length)));

        // At either end of the range, that end of the line is on screen.
        bar->setValue(bar->maximum());
        const QRect last = r.view.characterRect(start + length - 1);
        EXPECT_GE(last.left(), 0);
        EXPECT_LE(last.right(), r.area()->width());
        EXPECT_EQ(r.view.positionAt(r.at(start + length - 1)), start + length - 1);
        bar->setValue(0);
        EXPECT_EQ(r.view.positionAt(QPoint(1, r.at(start).y())), start);

        // Every character, whatever piece of the line it is in, is found where it is drawn.
        for (qint64 column = 0; column < length; column += length / 37 + 1) {
            for (const qint64 at : {column, length / 2}) {
                r.view.setCaretPosition(start + at);
                ASSERT_TRUE(r.area()->rect().contains(r.at(start + at))) << at;
                ASSERT_EQ(r.view.positionAt(r.at(start + at)), start + at) << at;
            }
        }
        // Home and End walk the whole line.
        r.keys({{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_End, Qt::ShiftModifier}});
        EXPECT_EQ(r.view.selectedText(), wide);
    }
}

// A line without end, zoomed in, is wider in pixels than an int counts: the view
// still scrolls to either end of it and finds its characters there.
TEST(ConsoleViewWidth, ALineWiderThanAnIntCountsIsScrolledToItsEnd)
{
    ViewRig r;
    QFont font = r.view.font();
    font.setPixelSize(400);
    r.view.setFont(font);
    const qint64 length = 12'000'000;
    r.model.append(QString(length, QLatin1Char('x')));
    ASSERT_GT(r.view.contentWidth(), qint64(std::numeric_limits<int>::max()));

    // (A character at this size is half the view wide: its left edge is what shows.)
    r.view.setCaretPosition(length);
    EXPECT_TRUE(r.area()->rect().contains(r.view.characterRect(length).topLeft()));
    QScrollBar* bar = r.view.pixelScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(r.view.positionAt(r.at(length - 1)), length - 1);

    r.view.setCaretPosition(length / 2);
    EXPECT_TRUE(r.area()->rect().contains(r.view.characterRect(length / 2).topLeft()));
    EXPECT_EQ(r.view.positionAt(r.at(length / 2)), length / 2);

    bar->setValue(0);
    EXPECT_EQ(r.view.positionAt(QPoint(1, r.at(0).y())), 0);
}

TEST(ConsoleViewWidth, DrawsEachCharacterInsideItsBox)
{
    // A lone W after blank space: whatever draws it must draw it where the
    // view says it is, or clicks and selections land beside the text.
    const qint64 far = 2 * ConsoleView::kPieceLength + 5;
    const struct {
        const char* name;
        QString line;
        qint64 column;  // of the W
    } cases[] = {
        {"plain glyphs", QStringLiteral("            W   "), 12},
        {"text layout, after a tab", QStringLiteral("\t   W"), 4},
        {"text layout, beyond Latin-1", QStringLiteral("\u20ac          W"), 11},
        {"third piece of a long line", QString(far, QLatin1Char(' ')) + QStringLiteral("W   "),
         far},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig r;
        r.view.clearFocus();  // no caret drawn
        r.model.append(QStringLiteral("\r\r\n") + c.line);
        const qint64 w = r.store().lineShownStart(1) + c.column;
        r.view.setCaretPosition(w);
        const QRect box = r.view.characterRect(w);
        ASSERT_TRUE(r.area()->rect().contains(box));
        // Ink is allowed in the boxes of the line's visible characters only.
        QList<QRect> boxes;
        for (qint64 i = 0; i < c.line.size(); ++i) {
            if (c.line.at(i) != QLatin1Char(' ') && c.line.at(i) != QLatin1Char('\t'))
                boxes.append(r.view.characterRect(w - c.column + i).adjusted(-1, 0, 1, 0));
        }
        const QImage image = r.area()->grab().toImage();
        const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);
        int inW = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == background) continue;
                const bool allowed = std::any_of(boxes.begin(), boxes.end(),
                                                 [&](const QRect& b) { return b.contains(x, y); });
                ASSERT_TRUE(allowed) << "ink at " << x << "," << y;
                if (x >= box.left() && x <= box.right()) ++inW;
            }
        }
        EXPECT_GT(inW, 5);  // the W was drawn
    }
}

TEST(ConsoleViewScroll, GoesToALineInTheMiddleOfA50MBConsole)
{
    // 72-byte device lines (70 characters and CR LF), as the console holds them.
    constexpr qint64 kBytes = qint64(50) << 20;
    constexpr int kLines = int(kBytes / 72);
    QString line = QString(70, QLatin1Char('.')) + QStringLiteral("\r\r\n");
    auto lineText = [](int n) {
        return QStringLiteral("%1 boot log line").arg(n, 9, 10, QLatin1Char('0')) +
               QString(70 - 24, QLatin1Char('.'));
    };
    ViewRig r;
    QString chunk;
    for (int n = 0; n < kLines; ++n) {
        chunk += lineText(n) + QStringLiteral("\r\r\n");
        if (chunk.size() >= (1 << 20)) {
            r.model.append(chunk);
            chunk.clear();
        }
    }
    r.model.append(chunk);
    ASSERT_EQ(r.store().lineCount(), kLines + 1);

    const qint64 middle = kLines / 2;
    r.view.scrollToLine(middle);
    EXPECT_EQ(r.view.firstVisibleLine(), middle);
    EXPECT_EQ(r.view.lineScrollBar()->value(), middle);

    // A click at the start of the first row, Shift+End and Ctrl+C copy that line.
    QTest::mouseClick(r.area(), Qt::LeftButton, {}, QPoint(1, r.view.lineHeight() / 2));
    EXPECT_EQ(r.view.caretPosition(), r.store().lineShownStart(middle));
    r.keys({{Qt::Key_End, Qt::ShiftModifier}, {Qt::Key_C, Qt::ControlModifier}});
    EXPECT_EQ(r.view.selectedText(), lineText(middle));
    EXPECT_EQ(ViewRig::clipboard(), lineText(middle));

    // A page down moves the caret and the view by a page of lines.
    const int page = r.view.visibleLineCount();
    r.keys({{Qt::Key_PageDown, Qt::NoModifier}});
    EXPECT_EQ(r.view.firstVisibleLine(), middle + page);
    EXPECT_EQ(r.store().lineAt(r.view.caretPosition()), middle + page);
    // The row under the mouse is the line drawn there.
    const QPoint third(20, r.view.characterRect(r.store().lineShownStart(middle + page + 2)).y() +
                               r.view.lineHeight() / 2);
    EXPECT_EQ(r.store().lineAt(r.view.positionAt(third)), middle + page + 2);
}

TEST(ConsoleViewSelection, CopiesTheShownTextOfRangesThatSpanAppends)
{
    // Shown: "boot\nrom ok\nkernel 5\nkern" (positions 0..25); the last line
    // starts as the one above it, so a move up from its end keeps the column.
    const QStringList chunks = {QStringLiteral("boot\r"), QStringLiteral("\r\nrom "),
                                QStringLiteral("ok\r\r"), QStringLiteral("\nkernel 5\r\r\n"),
                                QStringLiteral("kern")};
    const struct {
        const char* name;
        std::function<void(ViewRig&)> select;
        QString copied;
    } cases[] = {
        {"Shift+Down twice from the start",
         [](ViewRig& r) {
             r.keys({{Qt::Key_Home, Qt::ControlModifier},
                     {Qt::Key_Down, Qt::ShiftModifier},
                     {Qt::Key_Down, Qt::ShiftModifier}});
         },
         QStringLiteral("boot\nrom ok\n")},
        {"Shift+End and on over the line break",
         [](ViewRig& r) {
             r.keys({{Qt::Key_Home, Qt::ControlModifier},
                     {Qt::Key_Down, Qt::NoModifier},
                     {Qt::Key_End, Qt::ShiftModifier},
                     {Qt::Key_Right, Qt::ShiftModifier},
                     {Qt::Key_Right, Qt::ShiftModifier}});
         },
         QStringLiteral("rom ok\nk")},
        {"Shift+Up back from the end keeps the column",
         [](ViewRig& r) {
             r.keys({{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Up, Qt::ShiftModifier}});
         },
         QStringLiteral("el 5\nkern")},
        {"Ctrl+Shift+Left takes the last word",
         [](ViewRig& r) {
             r.keys({{Qt::Key_End, Qt::ControlModifier},
                     {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier}});
         },
         QStringLiteral("kern")},
        {"Ctrl+A",
         [](ViewRig& r) {
             r.keys({{Qt::Key_A, Qt::ControlModifier}});
         },
         QStringLiteral("boot\nrom ok\nkernel 5\nkern")},
        {"a mouse drag over four lines",
         [](ViewRig& r) {
             QTest::mousePress(r.area(), Qt::LeftButton, {}, r.at(2));
             QTest::mouseMove(r.area(), r.at(14));
             QTest::mouseRelease(r.area(), Qt::LeftButton, {}, r.at(23));
         },
         QStringLiteral("ot\nrom ok\nkernel 5\nke")},
        {"Shift and a click extend from the caret",
         [](ViewRig& r) {
             r.view.setCaretPosition(9);
             QTest::mouseClick(r.area(), Qt::LeftButton, Qt::ShiftModifier, r.at(15));
         },
         QStringLiteral("ok\nker")},
        {"a double click on a word",
         [](ViewRig& r) { QTest::mouseDClick(r.area(), Qt::LeftButton, {}, r.at(15)); },
         QStringLiteral("kernel")},
    };
    // Copied at once, or every copy read from the bytes on a thread of its own.
    for (const qint64 atOnce : {ConsoleView::kCopyAtOnceCharacters, qint64(0)})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + std::string(atOnce ? "" : " (on a thread)"));
            ViewRig r;
            r.view.setCopyAtOnceCharacters(atOnce);
            for (const QString& chunk : chunks) r.model.append(chunk);
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
            c.select(r);
            r.keys({{Qt::Key_C, Qt::ControlModifier}});
            EXPECT_TRUE(
                QTest::qWaitFor([] { return ViewRig::clipboard() != QLatin1String("before"); }));
            EXPECT_EQ(ViewRig::clipboard(), c.copied);
            // A copy is the model's exact text of the range, its CRs left out.
            EXPECT_EQ(ViewRig::clipboard(),
                      r.modelTextWithoutCr(r.view.selectionStart(), r.view.selectionEnd()));
        }
}

TEST(ConsoleViewSelection, NothingSelectedCopiesNothing)
{
    ViewRig r;
    r.model.append(QStringLiteral("abc\r\r\ndef"));
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    r.keys({{Qt::Key_C, Qt::ControlModifier}});
    EXPECT_EQ(ViewRig::clipboard(), QStringLiteral("kept"));
}

// The console window around the view, as the program shows it.
struct ShownConsole {
    ShownConsole()
    {
        window =
            std::make_unique<ConsoleWindow>(p.program, p.session, ConsoleHooks{}, QSize(1324, 679));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        view = window->findChild<ConsoleView*>(QStringLiteral("txtConsole"));
    }
    // Device bytes, as a capture brings them.
    void receive(const QString& text) { p.session.log().append(text.toUtf8()); }
    FakeProgram p;
    std::unique_ptr<ConsoleWindow> window;
    ConsoleView* view = nullptr;
};

TEST(ConsoleViewLook, DrawsGreenTextOnBlack)
{
    ShownConsole w;
    ASSERT_NE(w.view, nullptr);
    w.receive(QStringLiteral("WAITING FOR DEVICE\r\n") + bootLines(40));
    const QImage image = w.view->viewport()->grab().toImage();
    int green = 0;
    int other = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() != 0 || c.blue() != 0)
                ++other;
            else if (c.green() == 255)
                ++green;
        }
    }
    EXPECT_EQ(other, 0);  // green shades on black only
    EXPECT_GT(green, 100);
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(Qt::black));
}

TEST(ConsoleViewLook, ZoomButtonsChangeTheLinesItLaysOut)
{
    ShownConsole w;
    ASSERT_NE(w.view, nullptr);
    w.receive(bootLines(300));
    const int height = w.view->lineHeight();
    const int lines = w.view->visibleLineCount();
    for (int i = 0; i < 4; ++i) w.window->findChild<QToolButton*>("btZoomMais")->click();
    EXPECT_GT(w.view->lineHeight(), height);
    EXPECT_LT(w.view->visibleLineCount(), lines);
    // Drawing and finding places still agree at the new size.
    const qint64 position = w.view->model().store().lineShownStart(3) + 5;
    EXPECT_EQ(w.view->positionAt(ViewRig::pointOn(*w.view, position)), position);
}

}  // namespace
}  // namespace qv::test
