#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QTreeView;

namespace qv {

class FaultLineFeed;
class FaultsPanelModel;
class Program;

// "Events and Possible Faults:" beside the console: each event found with its
// count and a colour for its severity, under it the probable parts and the
// rails to measure, every row wrapped to the panel's width with the whole event
// as its tooltip; the database's date at its foot, "Processing data..." while a
// capture is checked again. Empty, not hidden, when nothing matched. Updates keep
// the selection and the scroll; a click or Enter on a row shows its line.
class FaultsPanel : public QFrame {
    Q_OBJECT
public:
    FaultsPanel(Program& program, const FaultLineFeed& feed, QWidget* parent = nullptr);

    // Shows the feed's events again (also in a new language).
    void refresh();
    QTreeView* events() const { return m_events; }
    FaultsPanelModel* model() const { return m_model; }

Q_SIGNALS:
    // An event was chosen: the capture line that first raised it.
    void lineChosen(qint64 line);
    void copyReportRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(const QModelIndex& index);

    Program& m_program;
    const FaultLineFeed& m_feed;
    FaultsPanelModel* m_model;
    QLabel* m_title;
    QTreeView* m_events;
    QLabel* m_processing;
    QLabel* m_database;
    QPushButton* m_copy;
};

}  // namespace qv
