#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class FaultLineFeed;
class Program;

// "Events and Possible Faults:" beside the console: each event found with its
// count and a colour for its severity, under it the probable parts and the
// rails to measure; the database's date at its foot, "Processing data..."
// while a capture is checked again. Empty, not hidden, when nothing matched.
class FaultsPanel : public QFrame {
    Q_OBJECT
public:
    FaultsPanel(Program& program, const FaultLineFeed& feed, QWidget* parent = nullptr);

    // Shows the feed's events again (also in a new language).
    void refresh();
    QTreeWidget* events() const { return m_events; }

Q_SIGNALS:
    // An event was clicked: the capture line that first raised it.
    void lineChosen(qint64 line);
    void copyReportRequested();

private:
    Program& m_program;
    const FaultLineFeed& m_feed;
    QLabel* m_title;
    QTreeWidget* m_events;
    QLabel* m_processing;
    QLabel* m_database;
    QPushButton* m_copy;
};

}  // namespace qv
