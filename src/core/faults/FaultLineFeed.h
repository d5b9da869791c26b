#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>

#include "faults/FaultDatabase.h"
#include "faults/FaultMatcher.h"

namespace qv {

// One rule that matched somewhere in the capture.
struct FaultEvent {
    int rule = -1;        // index into the database's rules
    qint64 count = 0;     // matching lines
    QList<qint64> lines;  // the first of their numbers, in order (kMaxLinesPerEvent kept)
    qint64 firstLine() const { return lines.isEmpty() ? -1 : lines.first(); }
};

// Reads the capture's text as it arrives and checks every complete line against the
// fault database once, whole, however the text was cut into chunks.
//
// Lines end at LF, at CR LF or at a lone CR; CR LF is one break (no empty line
// between them), even when the CR ends one chunk and the LF starts the next. Lines
// are numbered from 0 in the order they arrive. The last line stays pending until
// its line end comes, or until flush().
//
// Rechecking (another model, another database, or a capture already held) runs in
// slices from the event loop so that a long capture never freezes the windows; text
// fed meanwhile waits behind it and is read in order. busyChanged() tells when such a
// recheck starts and ends.
class FaultLineFeed : public QObject {
    Q_OBJECT
public:
    // Line numbers kept per event: enough to mark and show where it happened, and
    // memory stays small however many rules match every line.
    static constexpr int kMaxLinesPerEvent = 100;
    // Characters read per event-loop turn while rechecking.
    static constexpr qsizetype kSliceChars = 1 << 20;

    explicit FaultLineFeed(QObject* parent = nullptr);

    // The database and model to check against. Does not recheck by itself: the
    // results so far stay until reset() or recheck().
    void setDatabase(const FaultDatabase& database, const QString& model);
    const FaultDatabase& database() const { return m_database; }
    QString model() const { return m_model; }

    // A chunk of decoded text, as received. Lines completed by it are checked before
    // it returns, unless a recheck is still running (then they wait behind it).
    void feed(QStringView chunk);
    // The capture ended: checks the pending last line as it stands. Text that comes
    // later continues that line; rules it already raised are not counted twice.
    void flush();
    // Forgets every result, the pending line and the line count.
    void reset();
    // Checks `heldText` (the whole capture so far) again from line 0 with the current
    // database and model, in slices; the results are replaced as it goes.
    void recheck(const QString& heldText);
    // The same with another model or database first.
    void recheckFor(const QString& model, const QString& heldText);
    void recheckFor(const FaultDatabase& database, const QString& model, const QString& heldText);
    // Whether a recheck is still running; finishNow() completes it at once.
    bool isBusy() const { return !m_backlog.empty(); }
    void finishNow();

    // Events in the order they were first raised.
    const std::vector<FaultEvent>& events() const { return m_events; }
    // The event of rule `rule`, or nothing when it has not matched.
    const FaultEvent* eventFor(int rule) const;
    // Complete lines read so far (the number the pending line will get).
    qint64 lineCount() const { return m_lineCount; }
    // How many rules are checked for the current model.
    int checkedRuleCount() const { return m_matcher.ruleCount(); }
    // Rules switched off for reaching a match limit (database indexes), in order.
    const std::vector<int>& switchedOffRules() const { return m_matcher.switchedOffRules(); }

Q_SIGNALS:
    // The list of events or a count changed; at most once per feed(), flush(),
    // reset() or recheck slice.
    void eventsChanged();
    void busyChanged(bool busy);
    // A rule was switched off since the last announcement (see switchedOffRules()).
    void rulesSwitchedOff();

private:
    // Drops the events found (and marks the list changed when it held any).
    void forgetEvents();
    // Drops the text read and waiting: the next line read is line 0.
    void forgetText();
    void consume(QStringView chunk);
    void matchCompleteLine(QStringView line);
    void record(int rule, qint64 line);
    void readSlice();
    void announce();

    FaultDatabase m_database;
    QString m_model;
    FaultMatcher m_matcher;
    std::vector<int> m_hits;  // scratch for the matcher
    std::vector<FaultEvent> m_events;
    std::vector<int> m_eventOfRule;  // per database rule, index into m_events or -1
    QString m_pending;               // the incomplete last line
    bool m_afterCr = false;          // the last character read was a CR
    qint64 m_lineCount = 0;
    std::vector<int> m_flushedRules;  // rules flush() recorded for the pending line
    bool m_changed = false;
    size_t m_switchedOffAnnounced = 0;
    // Text waiting behind a recheck, with the read position in the first entry.
    std::deque<QString> m_backlog;
    qsizetype m_backlogOffset = 0;
    QTimer m_sliceTimer;
};

}  // namespace qv
