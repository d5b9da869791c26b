#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "faults/FaultDatabase.h"

namespace qv {

// One rule that matched somewhere in the capture.
struct FaultEvent {
    int rule = -1;        // index into the database's rules
    qint64 count = 0;     // matching lines
    QList<qint64> lines;  // their numbers, in order (at most kMaxLinesPerEvent kept)
    qint64 firstLine() const { return lines.isEmpty() ? -1 : lines.first(); }
};

class FaultLineWorker;

// Reads the capture's bytes as they arrive and checks every line (LineBreaks'
// lines, numbered from 0 as the console numbers them) against the fault
// database once, whole, however the bytes were cut.
//
// The matching runs on a worker thread: feed() and the other commands only hand
// the work over, and the results come back through eventsChanged() (taken on
// this object's thread), so a flood of lines or a recheck of a long capture
// never holds up the windows. finishNow() waits for everything handed over.
//
// A line is checked when its line end starts. The last line stays pending until
// then, or until flush().
class FaultLineFeed : public QObject {
    Q_OBJECT
public:
    // Line numbers kept per event: enough to mark and show where it happened, and
    // memory stays small however many rules match every line.
    static constexpr int kMaxLinesPerEvent = 100;

    explicit FaultLineFeed(QObject* parent = nullptr);
    ~FaultLineFeed() override;

    // The database and model to check against. Does not recheck by itself: the
    // events found so far are dropped, the line count goes on.
    void setDatabase(const FaultDatabase& database, const QString& model);
    const FaultDatabase& database() const { return m_database; }
    QString model() const { return m_model; }

    // Bytes as received.
    void feed(const QByteArray& bytes);
    // The capture ended: checks the pending last line as it stands. Bytes that
    // come later continue that line; rules it already raised are not counted twice.
    void flush();
    // Forgets every result, the pending line and the line count.
    void reset();
    // Checks `held` (the whole capture so far, as blocks) again from line 0 with
    // the current database and model; the results are replaced as it goes.
    void recheck(const QList<QByteArray>& held);
    // The same with another model or database first.
    void recheckFor(const QString& model, const QList<QByteArray>& held);
    void recheckFor(const FaultDatabase& database, const QString& model,
                    const QList<QByteArray>& held);
    // The first lines of the capture's boots (line 0 need not be named), all of
    // them or one more; the events count "the same boot" by them. Until some are
    // given the whole capture is one boot. A reset forgets them; a recheck keeps them.
    void setBootStarts(const QList<qint64>& lines);
    void addBootStart(qint64 line);
    const QList<qint64>& bootStarts() const { return m_bootStarts; }
    // Whether a recheck is still running.
    bool isBusy() const { return m_rechecksAsked != m_rechecksDone; }
    // Waits until everything handed over is checked, and takes the results.
    void finishNow();

    // Events by severity, then concrete before generic, then by their first line;
    // lines explained by another rule's match in the same boot are left out of them.
    const std::vector<FaultEvent>& events() const { return m_events; }
    // The event of rule `rule`, or nothing when it has not matched.
    const FaultEvent* eventFor(int rule) const;
    // Complete lines read so far (the number the pending line will get).
    qint64 lineCount() const { return m_lineCount; }
    // How many rules are checked for the current model.
    int checkedRuleCount() const { return m_checkedRules; }
    // Rules switched off for reaching a match limit (database indexes), in order.
    const std::vector<int>& switchedOffRules() const { return m_switchedOff; }

Q_SIGNALS:
    // The list of events or a count changed.
    void eventsChanged();
    void busyChanged(bool busy);
    // A rule was switched off since the last announcement (see switchedOffRules()).
    void rulesSwitchedOff();

private:
    void takeResults();

    FaultDatabase m_database;
    QString m_model;
    std::vector<FaultEvent> m_events;
    std::vector<int> m_eventOfRule;
    qint64 m_lineCount = 0;
    int m_checkedRules = 0;
    std::vector<int> m_switchedOff;
    QList<qint64> m_bootStarts;
    quint64 m_generation = 0;  // of the results wanted: a reset or recheck moves it on
    quint64 m_rechecksAsked = 0;
    quint64 m_rechecksDone = 0;
    quint64 m_takenVersion = ~quint64(0);
    std::unique_ptr<FaultLineWorker> m_worker;
};

}  // namespace qv
