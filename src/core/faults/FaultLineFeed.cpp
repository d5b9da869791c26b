/*
 * Runs the GUI-thread side of fault matching. Each command builds a Job stamped with the current
 * generation and posts it to the worker. Results come back through the worker's ready callback,
 * which queues takeResults() onto this object's thread. Resets and rechecks move m_generation on,
 * so results the worker still publishes for older work are ignored, except for their recheck
 * count. The feed is busy while fewer rechecks are done than were asked. A reset closes that gap
 * at once, and takeResults() never lets the worker's count move it back.
 */
#include "faults/FaultLineFeed.h"

#include <algorithm>

#include "faults/FaultLineWorker.h"

namespace qv {

using Job = FaultLineWorker::Job;

FaultLineFeed::FaultLineFeed(QObject* parent) : QObject(parent)
{
    m_worker = std::make_unique<FaultLineWorker>([this] {
        // The callback runs on the worker's thread. The queued call moves takeResults() onto this
        // object's thread, where the feed's members may be touched.
        QMetaObject::invokeMethod(this, &FaultLineFeed::takeResults, Qt::QueuedConnection);
    });
}

FaultLineFeed::~FaultLineFeed() = default;

void FaultLineFeed::setDatabase(const FaultDatabase& database, const QString& model)
{
    m_database = database;
    m_model = model;
    // From here on, takeResults() ignores results the worker publishes for jobs posted under the
    // old rules.
    ++m_generation;
    // The events found so far name rules of the old set, and the date shown changes
    // even when no event did.
    m_events.clear();
    m_eventOfRule.clear();
    m_switchedOff.clear();
    Job job;
    job.kind = Job::Kind::Rules;
    job.generation = m_generation;
    job.database = m_database;
    job.model = m_model;
    m_worker->post(std::move(job));
    Q_EMIT eventsChanged();
}

void FaultLineFeed::feed(const QByteArray& bytes)
{
    // An empty chunk would change nothing, so no job is posted for it.
    if (bytes.isEmpty()) return;
    Job job;
    job.kind = Job::Kind::Bytes;
    job.generation = m_generation;
    job.bytes = bytes;
    m_worker->post(std::move(job));
}

void FaultLineFeed::flush()
{
    Job job;
    job.kind = Job::Kind::Flush;
    job.generation = m_generation;
    m_worker->post(std::move(job));
}

void FaultLineFeed::setBootStarts(const QList<qint64>& lines)
{
    m_bootStarts = lines;
    Job job;
    job.kind = Job::Kind::Boots;
    job.generation = m_generation;
    // The worker replaces its boot starts with each Boots job, so the whole list is sent every
    // time.
    job.bootStarts.assign(m_bootStarts.begin(), m_bootStarts.end());
    m_worker->post(std::move(job));
}

void FaultLineFeed::addBootStart(qint64 line)
{
    m_bootStarts.append(line);
    // Reposts the full list, new entry included, because the worker replaces its boot starts
    // rather than adding to them.
    setBootStarts(m_bootStarts);
}

void FaultLineFeed::reset()
{
    // Read before the counters change, so busyChanged(false) fires only if a recheck was really
    // outstanding.
    const bool wasBusy = isBusy();
    ++m_generation;
    Job job;
    job.kind = Job::Kind::Reset;
    job.generation = m_generation;
    m_worker->post(std::move(job));
    // Rechecks still waiting are dropped: they count as done.
    m_rechecksDone = m_rechecksAsked;
    m_bootStarts.clear();
    // The signal fires only when there was something to clear, so resetting an empty feed stays
    // silent.
    const bool had = !m_events.empty() || m_lineCount > 0;
    m_events.clear();
    m_eventOfRule.clear();
    m_lineCount = 0;
    if (had) Q_EMIT eventsChanged();
    if (wasBusy) Q_EMIT busyChanged(false);
}

void FaultLineFeed::recheck(const QList<QByteArray>& held)
{
    recheckFor(m_database, m_model, held);
}

void FaultLineFeed::recheckFor(const QString& model, const QList<QByteArray>& held)
{
    recheckFor(m_database, model, held);
}

void FaultLineFeed::recheckFor(const FaultDatabase& database, const QString& model,
                               const QList<QByteArray>& held)
{
    const bool wasBusy = isBusy();
    // Copied first: `database` may be our own.
    const FaultDatabase copy = database;
    m_database = copy;
    m_model = model;
    ++m_generation;
    // Counted when posted; the worker's rechecksDone catches up in takeResults(), which then ends
    // the busy state.
    ++m_rechecksAsked;
    Job job;
    job.kind = Job::Kind::Recheck;
    job.generation = m_generation;
    job.database = m_database;
    job.model = m_model;
    job.held = held;
    job.bootStarts.assign(m_bootStarts.begin(), m_bootStarts.end());
    m_worker->post(std::move(job));
    m_events.clear();
    m_eventOfRule.clear();
    m_switchedOff.clear();
    m_lineCount = 0;
    // The date shown changes even when no event did.
    Q_EMIT eventsChanged();
    // Only the first outstanding recheck announces busy; further ones while busy stay silent.
    if (!wasBusy) Q_EMIT busyChanged(true);
}

void FaultLineFeed::finishNow()
{
    // The queued takeResults() that arrives later finds the same version and emits no
    // eventsChanged().
    m_worker->waitUntilIdle();
    takeResults();
}

const FaultEvent* FaultLineFeed::eventFor(int rule) const
{
    if (rule < 0 || rule >= static_cast<int>(m_eventOfRule.size())) return nullptr;
    const int index = m_eventOfRule[static_cast<size_t>(rule)];
    // An entry of -1 marks a rule without an event.
    return index < 0 ? nullptr : &m_events[static_cast<size_t>(index)];
}

void FaultLineFeed::takeResults()
{
    const bool wasBusy = isBusy();
    FaultLineWorker::Results results = m_worker->take();
    // Rechecks asked before a reset were counted done then.
    m_rechecksDone = std::max(m_rechecksDone, std::min(results.rechecksDone, m_rechecksAsked));
    // Results of older work, posted before the last reset or recheck, are not shown.
    if (results.generation == m_generation) {
        m_lineCount = results.lineCount;
        // The worker moves version on whenever anything changed, so a repeated publication neither
        // replaces the events nor signals.
        if (results.version != m_takenVersion) {
            m_takenVersion = results.version;
            // An empty list replaced by an empty one is not news.
            const bool news = !m_events.empty() || !results.events.empty();
            m_events = std::move(results.events);
            m_eventOfRule = std::move(results.eventOfRule);
            m_checkedRules = results.checkedRules;
            if (news) Q_EMIT eventsChanged();
        }
        // Compared by length: the worker's list only grows between rule changes, and the feed
        // clears its copy whenever it posts new rules.
        if (results.switchedOffRules.size() > m_switchedOff.size()) {
            m_switchedOff = std::move(results.switchedOffRules);
            Q_EMIT rulesSwitchedOff();
        }
    }
    if (wasBusy && !isBusy()) Q_EMIT busyChanged(false);
}

}  // namespace qv
