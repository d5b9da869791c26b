/*
 * Turns the feed's found events into a two-level item model: each top row is an event built from
 * its rule and the texts in the current language, its children are that event's detail lines. A
 * top-level index carries the id kTopLevel and a detail index carries its event's key, so parent()
 * finds the event by key wherever refresh has moved it. refresh compares the feed's events with
 * the rows by rule id and emits row removals, moves, insertions and dataChanged for the
 * differences instead of a reset.
 */
#include "console/FaultsPanelModel.h"

#include <algorithm>

#include "faults/FaultLineFeed.h"
#include "faults/FaultReport.h"
#include "system/Program.h"

namespace qv {

namespace {

// Internal id of a top-level index; a detail row carries its event's key instead.
constexpr quintptr kTopLevel = 0;

}  // namespace

FaultsPanelModel::FaultsPanelModel(Program& program, const FaultLineFeed& feed, QObject* parent)
    : QAbstractItemModel(parent), m_program(program), m_feed(feed)
{
    m_events = eventsNow();
    // Keys start at 1 and only grow, so no detail row's id can equal kTopLevel and no two events
    // share a key.
    for (Event& event : m_events) event.key = m_nextKey++;
}

QColor FaultsPanelModel::severityColour(FaultSeverity severity)
{
    switch (severity) {
        case FaultSeverity::Fault:
            return QColor(0xff, 0x5a, 0x4f);
        case FaultSeverity::Warning:
            return QColor(0xf5, 0xb6, 0x42);
        case FaultSeverity::Event:
            break;
    }
    // Reached for Event and for any severity the switch does not list.
    return QColor(0x7f, 0xc8, 0xff);
}

std::vector<FaultsPanelModel::Event> FaultsPanelModel::eventsNow() const
{
    const FaultDatabase& database = m_feed.database();
    const int language = m_program.state.languageId;
    std::vector<Event> events;
    // One Event per feed event, in the feed's order, which refresh takes as the order the rows
    // must end in; keys are left at 0 for refresh or the constructor to assign.
    for (const FaultEvent& found : m_feed.events()) {
        const FaultRule& rule = database.rule(found.rule);
        const FaultEventLines lines = faultEventLines(database, found, m_program.texts, language);
        Event event;
        event.ruleId = rule.id;
        event.line = found.firstLine();
        event.severity = rule.severity;
        event.heading = lines.heading;
        event.details = lines.details;
        events.push_back(std::move(event));
    }
    return events;
}

void FaultsPanelModel::refresh()
{
    std::vector<Event> wanted = eventsNow();
    auto wants = [&wanted](const QString& id) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&id](const Event& event) { return event.ruleId == id; });
    };
    // Removes rows whose rule is gone, walking from the end so that rows still to be checked keep
    // their numbers.
    for (int row = static_cast<int>(m_events.size()) - 1; row >= 0; --row) {
        if (wants(m_events[static_cast<size_t>(row)].ruleId)) continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_events.erase(m_events.begin() + row);
        endRemoveRows();
    }
    // Rows before `row` already match wanted, so the search starts at `row`; e.g. rows [A,B,C] and
    // wanted [C,A,D]: B is removed leaving [A,C], C moves from 1 to 0, A stays at 1, D is inserted
    // at 2.
    for (int row = 0; row < static_cast<int>(wanted.size()); ++row) {
        Event& now = wanted[static_cast<size_t>(row)];
        const auto from = std::find_if(m_events.begin() + row, m_events.end(),
                                       [&now](const Event& e) { return e.ruleId == now.ruleId; });
        if (from == m_events.end()) {
            beginInsertRows(QModelIndex(), row, row);
            now.key = m_nextKey++;
            m_events.insert(m_events.begin() + row, std::move(now));
            endInsertRows();
            continue;
        }
        const int at = static_cast<int>(from - m_events.begin());
        if (at != row) {
            // Here at is always after row, so the destination lies above the source as Qt's move
            // requires; rotate shifts the rows between down by one, and the event keeps its key,
            // so its detail indexes follow it.
            beginMoveRows(QModelIndex(), at, at, QModelIndex(), row);
            std::rotate(m_events.begin() + row, from, from + 1);
            endMoveRows();
        }
        update(row, std::move(now));
    }
}

void FaultsPanelModel::update(int row, Event&& now)
{
    Event& event = m_events[static_cast<size_t>(row)];
    const QModelIndex top = index(row, 0);
    const int had = static_cast<int>(event.details.size());
    const int has = static_cast<int>(now.details.size());
    // The detail count is adjusted first, with its own notices, so the comparison below only
    // signals rows views already know; details just appended equal now's and emit nothing.
    if (has < had) {
        beginRemoveRows(top, has, had - 1);
        event.details = event.details.mid(0, has);
        endRemoveRows();
    } else if (has > had) {
        beginInsertRows(top, had, has - 1);
        event.details.append(now.details.mid(had));
        endInsertRows();
    }
    if (event.heading != now.heading || event.line != now.line || event.severity != now.severity) {
        event.heading = now.heading;
        event.line = now.line;
        event.severity = now.severity;
        Q_EMIT dataChanged(top, top);
    }
    for (int i = 0; i < has; ++i) {
        if (event.details[i] == now.details[i]) continue;
        event.details[i] = now.details[i];
        const QModelIndex detail = index(i, 0, top);
        Q_EMIT dataChanged(detail, detail);
    }
}

int FaultsPanelModel::rowOfKey(quintptr key) const
{
    for (size_t row = 0; row < m_events.size(); ++row)
        if (m_events[row].key == key) return static_cast<int>(row);
    return -1;
}

QModelIndex FaultsPanelModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0) return {};
    if (!parent.isValid())
        return row < static_cast<int>(m_events.size()) ? createIndex(row, 0, kTopLevel)
                                                       : QModelIndex();
    // Only top rows have children: a detail index as parent, or a top row past the end, gives no
    // index, which keeps the tree two levels deep.
    if (parent.internalId() != kTopLevel || parent.row() >= static_cast<int>(m_events.size()))
        return {};
    const Event& event = m_events[static_cast<size_t>(parent.row())];
    return row < event.details.size() ? createIndex(row, 0, event.key) : QModelIndex();
}

QModelIndex FaultsPanelModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel) return {};
    // Linear search on the key; the key of an event removed since the index was made gives an
    // invalid parent.
    const int row = rowOfKey(child.internalId());
    return row < 0 ? QModelIndex() : createIndex(row, 0, kTopLevel);
}

int FaultsPanelModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) return static_cast<int>(m_events.size());
    if (parent.internalId() != kTopLevel || parent.row() >= static_cast<int>(m_events.size()))
        return 0;
    return static_cast<int>(m_events[static_cast<size_t>(parent.row())].details.size());
}

int FaultsPanelModel::columnCount(const QModelIndex&) const { return 1; }

Qt::ItemFlags FaultsPanelModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString FaultsPanelModel::wholeText(const Event& event) const
{
    return (QStringList{event.heading} + event.details).join(QLatin1Char('\n'));
}

QVariant FaultsPanelModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const bool top = index.internalId() == kTopLevel;
    const int row = top ? index.row() : rowOfKey(index.internalId());
    if (row < 0 || row >= static_cast<int>(m_events.size())) return {};
    const Event& event = m_events[static_cast<size_t>(row)];
    if (!top && index.row() >= event.details.size()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return top ? event.heading : event.details.at(index.row());
        case Qt::ToolTipRole:
            // The whole event wherever the pointer rests, however narrow the panel.
            return wholeText(event);
        case Qt::ForegroundRole:
            if (top) return severityColour(event.severity);
            return {};
        // Line, rule id and heading are answered on detail rows too, from their event, so a click
        // anywhere in an event resolves the same way.
        case LineRole:
            return event.line;
        case RuleIdRole:
            return event.ruleId;
        case HeadingRole:
            return event.heading;
        default:
            return {};
    }
}

}  // namespace qv
