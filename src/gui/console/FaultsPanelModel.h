#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QStringList>
#include <vector>

#include "faults/FaultDatabase.h"

namespace qv {

class FaultLineFeed;
class Program;

// The events of a capture as the faults panel shows them: a row per event (its
// name and count, coloured by severity), under it a row per probable part and one
// for the rails to measure. Rows follow the feed's order and are kept by rule id
// across updates, so that a view keeps its selection and scroll; only what changed
// is inserted, moved, removed or repainted. Events are the top level now; the boots
// they happened in can become a level above them.
class FaultsPanelModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        LineRole = Qt::UserRole + 1,  // the capture line to show: the event's first
        RuleIdRole,                   // the event's rule id (on every row of an event)
        HeadingRole,                  // the event's heading (on every row of an event)
    };

    FaultsPanelModel(Program& program, const FaultLineFeed& feed, QObject* parent = nullptr);

    // Takes the feed's events again, in the current language.
    void refresh();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QColor severityColour(FaultSeverity severity);

private:
    struct Event {
        quintptr key = 0;  // names the event to its detail rows, wherever it moves
        QString ruleId;
        qint64 line = -1;
        FaultSeverity severity = FaultSeverity::Event;
        QString heading;
        QStringList details;
    };
    std::vector<Event> eventsNow() const;
    void update(int row, Event&& now);
    int rowOfKey(quintptr key) const;
    QString wholeText(const Event& event) const;

    Program& m_program;
    const FaultLineFeed& m_feed;
    std::vector<Event> m_events;
    quintptr m_nextKey = 1;
};

}  // namespace qv
