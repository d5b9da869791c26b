#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace qv {

class ConsoleText;

// The console as a plain QPlainTextEdit that copies every chunk into its own
// document: how the console was shown before ConsoleView. Kept only so the
// capture benchmark can measure both side by side (see ConsoleViewKind).
class PlainConsoleView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PlainConsoleView(const ConsoleText& model, QWidget* parent = nullptr);

private:
    void showWhole();
    void showAppended();

    const ConsoleText& m_model;
    qint64 m_shown = 0;
};

}  // namespace qv
