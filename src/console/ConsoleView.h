#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace qv {

class ConsoleText;

// How console text is drawn: a line feed breaks the line, a carriage return
// draws nothing. So CR LF and CR CR LF each give one line break and a lone CR
// none, and since the result of each character stands alone, a CR that ends
// one chunk and the LF that starts the next still give one break.
QString consoleDisplayText(const QString& text);

// `txtConsole`: shows a ConsoleText and follows it. Read only: the log is what
// the device sent. Each append inserts only the new chunk and puts the caret
// at the end, so the newest line stays in view.
class ConsoleView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ConsoleView(const ConsoleText& model, QWidget* parent = nullptr);

private:
    void showWhole(const QString& text);
    void showAppended(const QString& chunk);
};

}  // namespace qv
