/*
 * Shows a ConsoleText in a read-only, unwrapped view. The whole text is set on construction and on
 * each replacement; each append inserts only its chunk, with CR removed, at the end.
 */
#include "console/ConsoleView.h"

#include <QTextCursor>

#include "console/ConsoleText.h"

namespace qv {

QString consoleDisplayText(const QString& text)
{
    // Text without CR is returned as it is, with no copy made.
    if (!text.contains(QLatin1Char('\r'))) return text;
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    return shown;
}

ConsoleView::ConsoleView(const ConsoleText& model, QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(&model, &ConsoleText::textReplaced, this, &ConsoleView::showWhole);
    connect(&model, &ConsoleText::textAppended, this, &ConsoleView::showAppended);
    showWhole(model.text());
}

void ConsoleView::showWhole(const QString& text) { setPlainText(consoleDisplayText(text)); }

void ConsoleView::showAppended(const QString& chunk)
{
    const QString shown = consoleDisplayText(chunk);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // A chunk of only CR shows nothing, but the caret still moves to the end.
    if (!shown.isEmpty()) cursor.insertText(shown);
    setTextCursor(cursor);
}

}  // namespace qv
