// The console as screen readers and the end-to-end driver read it: a read-only
// text box whose text is the shown text, with its caret and selection.
#include <gtest/gtest.h>

#include <QAccessible>

#include "ViewRig.h"
#include "console/ConsoleWindow.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// Shown: "first line\nsecond line\nthird" (0..29): line breaks at 10 and 22.
const QStringList kChunks = {QStringLiteral("first line\r"), QStringLiteral("\r\nsecond "),
                             QStringLiteral("line\r\r\nth"), QStringLiteral("ird")};

// Holds the view's accessible interface and its text interface. text is null when either is
// missing, so each test asserts it before use.
struct Reader {
    explicit Reader(ConsoleView& view) : iface(QAccessible::queryAccessibleInterface(&view))
    {
        EXPECT_NE(iface, nullptr);
        text = iface ? iface->textInterface() : nullptr;
        EXPECT_NE(text, nullptr);
    }
    // Reads the whole text by asking for offsets 0 up to the character count.
    QString all() const { return text->text(0, text->characterCount()); }
    QAccessibleInterface* iface;
    QAccessibleTextInterface* text;
};

TEST(ConsoleAccessible, IsAReadOnlyTextBoxWhoseTextIsTheShownText)
{
    ViewRig r;
    // The chunks are cut inside CR LF and CR CR LF runs, yet each run shows as one "\n", at
    // offsets 10 and 22.
    for (const QString& chunk : kChunks) r.model.append(chunk);
    Reader a(r.view);
    ASSERT_NE(a.text, nullptr);
    EXPECT_EQ(a.iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(a.iface->state().readOnly);
    EXPECT_TRUE(a.iface->state().multiLine);
    EXPECT_EQ(a.all(), QStringLiteral("first line\nsecond line\nthird"));
    EXPECT_EQ(a.all(), r.view.toPlainText());
    // The whole text, the Value text and the view's own plain text all agree.
    EXPECT_EQ(a.iface->text(QAccessible::Value), r.view.toPlainText());

    // Every range reads as the same range of the shown text.
    const QString shown = r.view.toPlainText();
    // Every pair of offsets over the 28 shown characters, both ends included, is checked against
    // the same slice of the shown text.
    for (int from = 0; from <= shown.size(); ++from) {
        for (int to = from; to <= shown.size(); ++to)
            ASSERT_EQ(a.text->text(from, to), shown.mid(from, to - from)) << from << " " << to;
    }
    // An end of -1 reads to the end of the text: from offset 11 that is the second line, its break
    // and the third line.
    EXPECT_EQ(a.text->text(11, -1), QStringLiteral("second line\nthird"));

    // More text: the count and the text follow.
    r.model.append(QStringLiteral("\r\r\nfourth"));
    EXPECT_EQ(a.text->characterCount(), r.view.toPlainText().size());
    EXPECT_EQ(a.all(), QStringLiteral("first line\nsecond line\nthird\nfourth"));
}

TEST(ConsoleAccessible, GivesLinesWordsAndCharactersAroundAnOffset)
{
    ViewRig r;
    for (const QString& chunk : kChunks) r.model.append(chunk);
    Reader a(r.view);
    ASSERT_NE(a.text, nullptr);
    // For lines, the text at an offset includes the line's own "\n". An offset on a break (22)
    // belongs to the line that break ends; the first line has nothing before it and the last
    // nothing after. The word at 13 is "second" (11 to 17), with the break at 10 before it and the
    // space at 17 after.
    const struct {
        const char* name;
        QAccessible::TextBoundaryType boundary;
        int offset;
        QString at, before, after;
    } cases[] = {
        {"line, first", QAccessible::LineBoundary, 3, QStringLiteral("first line\n"), QString(),
         QStringLiteral("second line\n")},
        {"line, middle", QAccessible::LineBoundary, 13, QStringLiteral("second line\n"),
         QStringLiteral("first line\n"), QStringLiteral("third")},
        {"line, on its break", QAccessible::LineBoundary, 22, QStringLiteral("second line\n"),
         QStringLiteral("first line\n"), QStringLiteral("third")},
        {"line, last", QAccessible::LineBoundary, 27, QStringLiteral("third"),
         QStringLiteral("second line\n"), QString()},
        {"word", QAccessible::WordBoundary, 13, QStringLiteral("second"), QStringLiteral("\n"),
         QStringLiteral(" ")},
        {"character", QAccessible::CharBoundary, 10, QStringLiteral("\n"), QStringLiteral("e"),
         QStringLiteral("s")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at -2 exposes a call that leaves the bounds unset; the bounds it gives are then
        // read back and must yield the same text.
        int start = -2;
        int end = -2;
        const QString at = a.text->textAtOffset(c.offset, c.boundary, &start, &end);
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(a.text->text(start, end), c.at);
        EXPECT_EQ(a.text->textBeforeOffset(c.offset, c.boundary, &start, &end), c.before);
        EXPECT_EQ(a.text->textAfterOffset(c.offset, c.boundary, &start, &end), c.after);
    }
}

TEST(ConsoleAccessible, CaretAndSelectionAreTheViewsBothWays)
{
    ViewRig r;
    for (const QString& chunk : kChunks) r.model.append(chunk);
    Reader a(r.view);
    ASSERT_NE(a.text, nullptr);
    // The shown text is 28 characters long, and the caret sits after the last one once the appends
    // are done.
    EXPECT_EQ(a.text->cursorPosition(), 28);  // at the end after the appends
    EXPECT_EQ(a.text->selectionCount(), 0);

    // Selection 0, from 6 to 17, covers "line" of the first line, its break and "second".
    a.text->setSelection(0, 6, 17);
    EXPECT_EQ(r.view.selectedText(), QStringLiteral("line\nsecond"));
    // The other direction: a selection made on the view reads back through the interface as one
    // selection with the same bounds.
    r.view.select(11, 22);
    int start = 0;
    int end = 0;
    a.text->selection(0, &start, &end);
    EXPECT_EQ(a.text->selectionCount(), 1);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, 22);
    a.text->removeSelection(0);
    EXPECT_FALSE(r.view.hasSelection());
    a.text->setCursorPosition(4);
    EXPECT_EQ(r.view.caretPosition(), 4);

    // Places on screen and offsets agree.
    for (const int offset : {0, 4, 12, 25}) {
        const QRect box = a.text->characterRect(offset);
        EXPECT_FALSE(box.isEmpty()) << offset;
        // One pixel inside the left edge, as ViewRig::pointOn does, because a character's middle
        // is as near the next offset.
        const QPoint inside(box.left() + 1, box.center().y());
        EXPECT_EQ(a.text->offsetAtPoint(inside), offset) << offset;
    }
}

// Checks the real window rather than a rig: the view found by its object name exposes the same
// text interface.
TEST(ConsoleAccessible, TheConsoleWindowsTextBoxReadsThroughIt)
{
    FakeProgram p;
    ConsoleWindow window(p.program, p.session, ConsoleHooks{}, QSize(1324, 679));
    window.show();
    auto* box = window.findChild<ConsoleView*>(QStringLiteral("txtConsole"));
    ASSERT_NE(box, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->textInterface(), nullptr);
    // The window's box opens showing this text; with its CRs removed, each CR LF becomes the
    // single LF the box reads out.
    QString usage = p.program.TextFor(QStringLiteral("InfoUsoConsole"));
    usage.remove(QLatin1Char('\r'));
    QAccessibleTextInterface* text = iface->textInterface();
    EXPECT_EQ(text->text(0, text->characterCount()), usage);
}

}  // namespace
}  // namespace qv::test
