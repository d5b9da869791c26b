#pragma once

#include <QAccessibleWidget>

namespace qv {

class ConsoleView;

// How screen readers and accessibility-driven tests read the console: a
// read-only, multi-line text box whose text is the shown text (CRs left out,
// one LF per line break), with the caret and the selection. Every range is read
// from the model's store, so asking for a line of a console of tens of MB
// costs that line only.
class ConsoleViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ConsoleViewAccessible(ConsoleView* view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;

    int cursorPosition() const override;
    void setCursorPosition(int position) override;

    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;

    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    ConsoleView* view() const;
    // The unit of `boundary` that holds `offset`, as [start, end).
    bool unitAt(qint64 offset, QAccessible::TextBoundaryType boundary, qint64* start,
                qint64* end) const;
    QString unitText(bool found, qint64 start, qint64 end, int* startOffset, int* endOffset) const;
};

// Registers the factory that gives every ConsoleView its ConsoleViewAccessible
// (once; later calls do nothing).
void installConsoleViewAccessibility();

}  // namespace qv
