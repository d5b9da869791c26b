/*
 * Serves a ConsoleView to accessibility clients as one read-only, multi-line editable text, so
 * screen readers and tests can read it without a copy of the whole log. Offsets here are the
 * view's shown positions. Text and character counts are read straight from the model's
 * ConsoleStore. Caret and selection calls go through the view's own methods, so selectionChanged
 * and the other signals fire as they do for keyboard and mouse input. Word, sentence and line
 * units come from unitAt, and the before/at/after queries turn its ranges into text through
 * unitText.
 */
#include "console/ConsoleViewAccessible.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>

#include "capture/ConsoleStore.h"
#include "capture/ConsoleText.h"
#include "console/ConsoleView.h"

namespace qv {

namespace {

// Words and sentences are looked for this far around the offset, within its line.
constexpr qint64 kSearchReach = 4096;

// Qt's text interface takes int offsets, so a qint64 position is clamped into [0, INT_MAX]; a
// negative value becomes 0, and a console longer than INT_MAX is reported as INT_MAX characters.
int toInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

QAccessibleInterface* consoleViewFactory(const QString& className, QObject* object)
{
    // Only an object whose class name is exactly ConsoleView's gets this interface; for any other
    // class the factory returns nullptr, and Qt then uses its usual interfaces.
    if (className != QLatin1String(ConsoleView::staticMetaObject.className())) return nullptr;
    auto* view = qobject_cast<ConsoleView*>(object);
    return view ? new ConsoleViewAccessible(view) : nullptr;
}

}  // namespace

void installConsoleViewAccessibility()
{
    // A function-local static is set up once, so the factory is installed on the first call and
    // never again.
    static const bool installed = [] {
        QAccessible::installFactory(consoleViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

ConsoleViewAccessible::ConsoleViewAccessible(ConsoleView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

ConsoleView* ConsoleViewAccessible::view() const { return static_cast<ConsoleView*>(widget()); }

void* ConsoleViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Text queries reach this object through its QAccessibleTextInterface base; every other
    // interface type is left to QAccessibleWidget.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ConsoleViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString ConsoleViewAccessible::text(QAccessible::Text kind) const
{
    // The value is the whole shown text, built by the view, so asking for it costs time in
    // proportion to the log's size.
    if (kind == QAccessible::Value) return view()->toPlainText();
    return QAccessibleWidget::text(kind);
}

void ConsoleViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // The view keeps at most one selection, so only index 0 can report one; with no selection both
    // offsets stay 0.
    if (selectionIndex != 0 || !view()->hasSelection()) return;
    *startOffset = toInt(view()->selectionStart());
    *endOffset = toInt(view()->selectionEnd());
}

int ConsoleViewAccessible::selectionCount() const { return view()->hasSelection() ? 1 : 0; }

void ConsoleViewAccessible::addSelection(int startOffset, int endOffset)
{
    // addSelection replaces the single selection rather than adding a second one.
    setSelection(0, startOffset, endOffset);
}

void ConsoleViewAccessible::removeSelection(int selectionIndex)
{
    // Moving the caret to where it already is, without keeping the anchor, collapses the selection
    // and leaves the caret in place.
    if (selectionIndex == 0) view()->setCaretPosition(view()->caretPosition());
}

void ConsoleViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) view()->select(startOffset, endOffset);
}

int ConsoleViewAccessible::cursorPosition() const { return toInt(view()->caretPosition()); }

void ConsoleViewAccessible::setCursorPosition(int position) { view()->setCaretPosition(position); }

QString ConsoleViewAccessible::text(int startOffset, int endOffset) const
{
    const qint64 count = view()->model().store().shownSize();
    // A negative end means the end of the text, and a negative start reads from 0.
    const qint64 end = endOffset < 0 ? count : endOffset;
    return view()->model().store().shownText(std::max(0, startOffset), end);
}

int ConsoleViewAccessible::characterCount() const
{
    return toInt(view()->model().store().shownSize());
}

bool ConsoleViewAccessible::unitAt(qint64 offset, QAccessible::TextBoundaryType boundary,
                                   qint64* start, qint64* end) const
{
    const ConsoleStore& store = view()->model().store();
    const qint64 count = store.shownSize();
    // An offset equal to the count is allowed so that the line and paragraph units still reach the
    // text's end.
    if (offset < 0 || offset > count) return false;
    if (boundary == QAccessible::NoBoundary) {
        *start = 0;
        *end = count;
        return true;
    }
    const qint64 line = store.lineAt(offset);
    const qint64 lineStart = store.lineShownStart(line);
    const qint64 length = store.lineShownLength(line);
    // Every line but the last is followed by a break, which takes one shown position.
    const bool hasBreak = line + 1 < store.lineCount();
    if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
        // A line with its break, as text boxes give it.
        *start = lineStart;
        *end = lineStart + length + (hasBreak ? 1 : 0);
        return true;
    }
    // At the very end there is no character, word or sentence to return.
    if (offset == count) return false;
    const qint64 column = offset - lineStart;
    // The column just past a line's text is its break, which is returned as a unit of its own. For
    // example, in "ab\ncd" offset 2 gives [2, 3).
    if (boundary == QAccessible::CharBoundary || column == length) {
        // A character, a surrogate pair, or a line break on its own.
        *start = offset;
        *end = offset + 1;
        // Checking two characters keeps a surrogate pair whole, so a character outside the BMP is
        // never split in two.
        const QString two = store.shownText(offset, offset + 2);
        if (two.size() == 2 && two.at(0).isHighSurrogate() && two.at(1).isLowSurrogate())
            *end = offset + 2;
        return true;
    }
    // Only a window of up to twice kSearchReach around the column is read, so a word lookup on a
    // huge line costs that window alone. For example, column 5000 reads from column 904, and the
    // finder starts at 4096.
    const qint64 from = std::max<qint64>(0, column - kSearchReach);
    const QString around = store.lineText(line, from, 2 * kSearchReach);
    QTextBoundaryFinder finder(boundary == QAccessible::WordBoundary
                                   ? QTextBoundaryFinder::Word
                                   : QTextBoundaryFinder::Sentence,
                               around);
    const qsizetype at = column - from;
    finder.setPosition(at);
    qsizetype first = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    finder.setPosition(at);
    qsizetype next = finder.toNextBoundary();
    // If no boundary is found before or after the position, the unit runs to the window's edge.
    if (first < 0) first = 0;
    if (next < 0) next = around.size();
    *start = lineStart + from + first;
    *end = lineStart + from + next;
    return true;
}

QString ConsoleViewAccessible::unitText(bool found, qint64 start, qint64 end, int* startOffset,
                                        int* endOffset) const
{
    // An empty or missing unit is reported with offsets of -1 and an empty string.
    if (!found || end <= start) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = toInt(start);
    *endOffset = toInt(end);
    return view()->model().store().shownText(start, end);
}

QString ConsoleViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                            int* startOffset, int* endOffset) const
{
    qint64 start = 0;
    qint64 end = 0;
    const bool found = unitAt(offset, boundary, &start, &end);
    return unitText(found, start, end, startOffset, endOffset);
}

QString ConsoleViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                                int* startOffset, int* endOffset) const
{
    qint64 start = 0;
    qint64 end = 0;
    if (boundary == QAccessible::NoBoundary)
        return unitText(offset > 0, 0, offset, startOffset, endOffset);
    bool found = unitAt(offset, boundary, &start, &end);
    // At the end of the text unitAt fails for word units, so the unit before is looked for from
    // the end itself.
    if (!found && offset == characterCount()) {
        start = offset;
        found = true;
    }
    // The unit before is the one that holds the character just before this unit's start. For
    // example, in "ab\ncd" with line units, offset 3 gives [3, 5), and 2 then gives [0, 3).
    found = found && start > 0 && unitAt(start - 1, boundary, &start, &end);
    return unitText(found, start, end, startOffset, endOffset);
}

QString ConsoleViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                               int* startOffset, int* endOffset) const
{
    qint64 start = 0;
    qint64 end = 0;
    const qint64 count = characterCount();
    if (boundary == QAccessible::NoBoundary)
        return unitText(offset < count, offset, count, startOffset, endOffset);
    // The unit after starts where the unit holding the offset ends. For example, in "ab\ncd", line
    // units at offset 0 give [0, 3), then [3, 5).
    const bool found = unitAt(offset, boundary, &start, &end) && end < count &&
                       unitAt(end, boundary, &start, &end);
    return unitText(found, start, end, startOffset, endOffset);
}

QRect ConsoleViewAccessible::characterRect(int offset) const
{
    const QRect box = view()->characterRect(offset);
    // Only the corner is mapped from viewport to screen coordinates, because the box keeps its
    // size.
    return QRect(view()->viewport()->mapToGlobal(box.topLeft()), box.size());
}

int ConsoleViewAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inside = view()->viewport()->mapFromGlobal(point);
    // A point outside the viewport, such as one over a scroll bar, has no offset.
    if (!view()->viewport()->rect().contains(inside)) return -1;
    return toInt(view()->positionAt(inside));
}

void ConsoleViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The start is made visible last, so if the range does not fit on screen its start stays in
    // view.
    view()->ensureVisible(endIndex);
    view()->ensureVisible(startIndex);
}

QString ConsoleViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One look for the whole text.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    // An empty attribute string over the whole text reports one look from start to end.
    return QString();
}

}  // namespace qv
