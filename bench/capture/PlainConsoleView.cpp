/*
 * Shows a ConsoleText model in a read-only, unwrapped QPlainTextEdit by copying its text into the
 * editor's own document. A replaced text reloads everything. An append copies only the shown text
 * past m_shown, the count already copied, then moves the caret to the end.
 */
#include "PlainConsoleView.h"

#include <QTextCursor>

#include "capture/ConsoleText.h"

namespace qv {

PlainConsoleView::PlainConsoleView(const ConsoleText& model, QWidget* parent)
    : QPlainTextEdit(parent), m_model(model)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(&model, &ConsoleText::textReplaced, this, &PlainConsoleView::showWhole);
    connect(&model, &ConsoleText::textAppended, this, &PlainConsoleView::showAppended);
    showWhole();
}

void PlainConsoleView::showWhole()
{
    m_shown = m_model.store().shownSize();
    setPlainText(m_model.store().shownText(0, m_shown));
}

void PlainConsoleView::showAppended()
{
    // Reads from the old m_shown before it is updated; swapping these two lines would copy an
    // empty range.
    const QString shown = m_model.store().shownText(m_shown, m_model.store().shownSize());
    m_shown = m_model.store().shownSize();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!shown.isEmpty()) cursor.insertText(shown);
    setTextCursor(cursor);
}

}  // namespace qv
