#pragma once

#include <QFrame>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class ConsoleSearch;
class ConsoleView;

// The console's find bar, over the top right corner of the console: the text
// to find, previous and next, how many matches there are and which one is
// current, case sensitivity (off: case-insensitive), and a close button.
// Enter goes to the next match, Shift+Enter to the previous one, Escape closes
// the bar and gives the console back the focus. The current match is selected
// in the console (so the view stays on it while data arrives); the others are
// marked by the console itself.
class FindBar : public QFrame {
    Q_OBJECT
public:
    using TextFor = std::function<QString(const QString& key)>;

    FindBar(ConsoleView& view, ConsoleSearch& search, TextFor textFor);

    // Shows the bar with the text field focused and selected.
    void open();
    void close();

    void findNext();
    void findPrevious();
    // The match shown as current (an index into the search's matches), or -1.
    qsizetype current() const { return m_current; }
    QString countText() const;
    void applyTexts();

    QLineEdit* field() const { return m_field; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restart();
    void searchChanged();
    void showCurrent();
    void place();

    ConsoleView& m_view;
    ConsoleSearch& m_search;
    TextFor m_textFor;
    QLineEdit* m_field;
    QToolButton* m_previous;
    QToolButton* m_next;
    QLabel* m_count;
    QCheckBox* m_case;
    QToolButton* m_close;
    qsizetype m_current = -1;
    qint64 m_origin = 0;  // where the first match is looked for from
};

}  // namespace qv
