#include "PlainConsoleView.h"

#include <QTextCursor>

#include "capture/ConsoleText.h"
#include "console/ConsoleView.h"

namespace qv {

PlainConsoleView::PlainConsoleView(const ConsoleText& model, QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(&model, &ConsoleText::textReplaced, this, &PlainConsoleView::showWhole);
    connect(&model, &ConsoleText::textAppended, this, &PlainConsoleView::showAppended);
    showWhole(model.text());
}

void PlainConsoleView::showWhole(const QString& text) { setPlainText(consoleDisplayText(text)); }

void PlainConsoleView::showAppended(const QString& chunk)
{
    const QString shown = consoleDisplayText(chunk);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!shown.isEmpty()) cursor.insertText(shown);
    setTextCursor(cursor);
}

}  // namespace qv
