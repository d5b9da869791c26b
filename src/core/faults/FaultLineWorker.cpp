/*
 * Runs fault matching on a low-priority thread of its own. post() queues jobs under m_mutex, and
 * run() takes them one at a time, applying each in process() to state only this thread touches.
 * Bytes are cut into lines by m_breaks, and an incomplete tail waits in m_pending, capped at
 * m_maxLineBytes, until its line end arrives or a flush. Each hit goes into m_tally, and every
 * change moves m_results.version on. publish() copies m_results into m_published under the lock
 * and calls ready once until take() collects it.
 */
#include "faults/FaultLineWorker.h"

#include <QThread>
#include <algorithm>
#include <optional>

#include "capture/DeviceTextDecoder.h"

namespace qv {

namespace {

// While a long job runs, what it found so far is published this often.
constexpr qint64 kPublishEveryMs = 100;

}  // namespace

FaultLineWorker::FaultLineWorker(std::function<void()> ready, qsizetype maxLineBytes)
    : m_ready(std::move(ready)), m_maxLineBytes(std::max<qsizetype>(1, maxLineBytes))
{
    // The thread is started only in the body, after every member run() uses is constructed.
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("fault matching"));
    m_thread->start(QThread::LowPriority);
}

FaultLineWorker::~FaultLineWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // No job carries this generation, so a running recheck stops before its next block.
        m_latestGeneration = ~quint64(0);
    }
    m_wake.notify_all();
    // run() sees m_stopping only when it next waits, so the job in hand finishes first; queued
    // jobs are discarded unrun.
    m_thread->wait();
    delete m_thread;
}

void FaultLineWorker::post(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (job.kind == Job::Kind::Reset || job.kind == Job::Kind::Recheck) {
            // A reset forgets the text, not the rules: the newest rules still waiting
            // (alone or with a recheck) stay queued before it. A recheck brings its own.
            std::optional<Job> rules;
            for (Job& dropped : m_jobs) {
                // Rechecks dropped unrun still count as done.
                if (dropped.kind == Job::Kind::Recheck) ++m_droppedRechecks;
                // The loop keeps overwriting `rules`, so only the last Rules or Recheck in the
                // queue survives.
                if (dropped.kind == Job::Kind::Rules || dropped.kind == Job::Kind::Recheck)
                    rules = std::move(dropped);
            }
            m_jobs.clear();
            if (rules && job.kind == Job::Kind::Reset) {
                // A surviving recheck becomes a plain Rules job. Its text and boot starts go,
                // since the reset forgets both.
                rules->kind = Job::Kind::Rules;
                rules->held.clear();
                rules->bootStarts.clear();
                m_jobs.push_back(std::move(*rules));
            }
        }
        // A running recheck reads this without the lock and stops once it no longer equals its own
        // generation.
        m_latestGeneration = job.generation;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void FaultLineWorker::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // run() notifies m_idle when it finds the queue empty. m_working covers a job already taken
    // but not yet finished.
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_working; });
}

FaultLineWorker::Results FaultLineWorker::take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clearing this lets the next publish() call ready again.
    m_announced = false;
    Results results = m_published;
    // Adding rechecks dropped unrun lets the feed's done count reach the count it asked for.
    results.rechecksDone += m_droppedRechecks;
    return results;
}

void FaultLineWorker::run()
{
    m_sincePublished.start();
    resetText();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_working = false;
            if (m_jobs.empty()) m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_working = true;
        }
        process(job);
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            last = m_jobs.empty();
        }
        // Publishes after the last queued job, and otherwise at most once every kPublishEveryMs,
        // so a flood of small chunks is not copied out one by one.
        if (last || m_sincePublished.elapsed() >= kPublishEveryMs) publish();
    }
}

void FaultLineWorker::process(Job& job)
{
    // Every job stamps the results with its generation, so results after a reset or recheck carry
    // the new one.
    m_results.generation = job.generation;
    switch (job.kind) {
        case Job::Kind::Bytes:
            read(job.bytes);
            break;
        case Job::Kind::Flush:
            // The pending line is matched without being counted, so lineCount stays the same. Its
            // rules are remembered in m_flushedRules, so neither a second flush nor the completed
            // line records them again.
            if (!m_pending.isEmpty()) {
                DeviceTextDecoder::decodeWholeInto(m_pending, m_lineText);
                match();
                for (const int rule : m_hits) {
                    if (std::find(m_flushedRules.begin(), m_flushedRules.end(), rule) !=
                        m_flushedRules.end())
                        continue;
                    m_flushedRules.push_back(rule);
                    record(rule);
                }
            }
            break;
        case Job::Kind::Reset:
            resetText();
            m_tally.setBootStarts({});
            break;
        case Job::Kind::Boots:
            m_tally.setBootStarts(std::move(job.bootStarts));
            // Events depend on the boots, so the version moves on and takeTally() rebuilds them.
            ++m_results.version;
            break;
        case Job::Kind::Rules:
            setRules(job.database, job.model);
            break;
        case Job::Kind::Recheck:
            // Rules first, then the text: setRules() keeps the lines, and resetText() keeps the
            // rules.
            setRules(job.database, job.model);
            resetText();
            m_tally.setBootStarts(std::move(job.bootStarts));
            for (const QByteArray& block : std::as_const(job.held)) {
                // A newer reset or recheck makes this one moot.
                if (m_latestGeneration != job.generation) break;
                // Read in slices of at most 1 MiB so progress can be published between them. A
                // line cut at a slice edge carries over in m_pending.
                for (qsizetype at = 0; at < block.size(); at += 1 << 20) {
                    read(QByteArrayView(block).sliced(
                        at, std::min<qsizetype>(1 << 20, block.size() - at)));
                    if (m_sincePublished.elapsed() >= kPublishEveryMs) publish();
                }
            }
            // Counted even when cut short by a newer reset or recheck, so every recheck that runs
            // counts as done once.
            ++m_results.rechecksDone;
            break;
    }
}

void FaultLineWorker::resetText()
{
    m_breaks.reset();
    m_pending.clear();
    m_results.heldLineBytes = 0;
    m_flushedRules.clear();
    m_tally.clearMatches();
    m_results.lineCount = 0;
    ++m_results.version;
}

void FaultLineWorker::setRules(const FaultDatabase& database, const QString& model)
{
    m_matcher = FaultMatcher(database, model);
    m_results.checkedRules = m_matcher.ruleCount();
    // The new matcher starts with nothing switched off, so the length comparisons in match() and
    // in the feed start from zero.
    m_results.switchedOffRules.clear();
    m_tally.setRules(database);
    m_flushedRules.clear();
    ++m_results.version;
}

void FaultLineWorker::read(QByteArrayView bytes)
{
    // textFrom is where the current line's bytes begin within `bytes`. Both callbacks move it one
    // past `at`, but only the first matches a line.
    qsizetype textFrom = 0;
    m_breaks.read(
        bytes, 0,
        [&](qint64 at) {
            const QByteArrayView piece = bytes.sliced(textFrom, qsizetype(at) - textFrom);
            // With nothing pending, the line lies wholly in this chunk and is matched in place,
            // cut to the limit. Otherwise its start is pending from earlier chunks, and this piece
            // is appended first.
            if (m_pending.isEmpty()) {
                matchLine(piece.first(std::min(piece.size(), m_maxLineBytes)));
            } else {
                hold(piece);
                matchLine(m_pending);
                m_pending.clear();
            }
            textFrom = qsizetype(at) + 1;
        },
        [&](qint64 at) { textFrom = qsizetype(at) + 1; });
    // The bytes after the last break start or continue the pending line.
    if (textFrom < bytes.size()) hold(bytes.sliced(textFrom));
    m_results.heldLineBytes = m_pending.size();
}

void FaultLineWorker::hold(QByteArrayView piece)
{
    // Once the pending line is full, room is 0 and later bytes are dropped. With 65000 bytes held
    // and a limit of 65536, only 536 more are kept.
    const qsizetype room = m_maxLineBytes - m_pending.size();
    if (room > 0) m_pending.append(piece.first(std::min(piece.size(), room)));
}

void FaultLineWorker::matchLine(QByteArrayView line)
{
    DeviceTextDecoder::decodeWholeInto(line, m_lineText);
    match();
    for (const int rule : m_hits) {
        if (!m_flushedRules.empty() &&
            std::find(m_flushedRules.begin(), m_flushedRules.end(), rule) != m_flushedRules.end())
            continue;
        record(rule);
    }
    m_flushedRules.clear();
    // Incremented after recording, so record() numbers hits with this line's 0-based number.
    ++m_results.lineCount;
}

void FaultLineWorker::match()
{
    m_matcher.matchLine(m_lineText, m_hits);
    // A rule that reached its match limit on this line is off from now on.
    if (m_matcher.switchedOffRules().size() > m_results.switchedOffRules.size()) {
        m_results.switchedOffRules = m_matcher.switchedOffRules();
        ++m_results.version;
    }
}

void FaultLineWorker::record(int rule)
{
    m_tally.record(rule, m_results.lineCount);
    ++m_results.version;
}

void FaultLineWorker::takeTally()
{
    // Rebuilding copies all events from the tally, so it is skipped when nothing changed since the
    // last rebuild.
    if (m_talliedVersion == m_results.version) return;
    m_talliedVersion = m_results.version;
    m_results.events = m_tally.events();
    m_results.eventOfRule.assign(std::size_t(m_tally.ruleCount()), -1);
    for (std::size_t i = 0; i < m_results.events.size(); ++i)
        m_results.eventOfRule[std::size_t(m_results.events[i].rule)] = int(i);
}

void FaultLineWorker::publish()
{
    m_sincePublished.restart();
    takeTally();
    bool announce = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_published = m_results;
        announce = !m_announced;
        m_announced = true;
    }
    // Called outside the lock, so the callback may call take() without deadlocking on m_mutex.
    if (announce) m_ready();
}

}  // namespace qv
