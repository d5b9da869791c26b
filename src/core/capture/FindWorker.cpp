/*
 * Runs searches on a thread of their own. post() queues jobs under the mutex, and run() takes them
 * one at a time; process() feeds each job's snapshot to the finder. collect() then drains the
 * finder's matches into m_results, and publish() merges them into m_published, which take() hands
 * to the caller. Generations tie jobs to searches: a restart empties the queue and moves
 * m_latestGeneration, which the finder's callback checks to stop a read that has gone stale. The
 * ready callback fires once per batch, until take() clears m_announced.
 */
#include "capture/FindWorker.h"

#include <QElapsedTimer>
#include <QThread>

namespace qv {

FindWorker::FindWorker(std::function<void()> ready) : m_ready(std::move(ready))
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("find"));
    m_thread->start();
}

FindWorker::~FindWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // Moving the latest generation away from the running job's makes the finder's callback
        // return false, so a read under way ends before the thread is joined.
        m_latestGeneration = ~quint64(0);
    }
    m_wake.notify_all();
    m_thread->wait();
    delete m_thread;
}

void FindWorker::post(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A restart discards the queued jobs, since they only continue a search that is now given
        // up.
        if (job.restart) {
            m_jobs.clear();
            m_latestGeneration = job.generation;
        }
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void FindWorker::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_working; });
}

FindWorker::Results FindWorker::take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_announced = false;
    Results results;
    results.generation = m_published.generation;
    results.found.swap(m_published.found);
    results.count = m_published.count;
    results.readBytes = m_published.readBytes;
    results.shownRead = m_published.shownRead;
    return results;
}

void FindWorker::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_working = false;
            // Only an empty queue with no job being worked on wakes waitUntilIdle.
            if (m_jobs.empty()) m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_working = true;
        }
        process(job);
    }
}

void FindWorker::process(Job& job)
{
    if (job.restart) {
        m_finder.start(job.needle, job.sensitivity);
        m_results = Results();
        m_results.generation = job.generation;
        m_kept = 0;
    } else if (job.generation != m_results.generation) {
        return;  // goes on with a search given up since
    }
    QElapsedTimer sinceReported;
    sinceReported.start();
    const bool done = m_finder.read(job.shown, [&] {
        // Returning false stops the read as soon as a newer search has been posted.
        if (m_latestGeneration != job.generation) return false;
        if (sinceReported.elapsed() >= m_reportEveryMs) {
            collect();
            publish();
            sinceReported.restart();
        }
        return true;
    });
    // The snapshot goes before the results say so: the bytes it shares are
    // appended to next, and then need not be copied.
    job.shown = ConsoleStore::Snapshot();
    if (!done) return;
    collect();
    publish();
}

void FindWorker::collect()
{
    const std::vector<qint64> found = m_finder.takeFound();
    for (const qint64 position : found) {
        // Positions past kMaxKept are dropped, but count still includes their matches.
        if (m_kept >= qint64(kMaxKept)) break;
        m_results.found.push_back(position);
        ++m_kept;
    }
    m_results.count = m_finder.count();
    m_results.readBytes = m_finder.readBytes();
    m_results.shownRead = m_finder.shownRead();
}

void FindWorker::publish()
{
    bool announce = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A newer search's results replace an older one's.
        if (m_published.generation != m_results.generation) m_published = Results();
        m_published.generation = m_results.generation;
        m_published.found.insert(m_published.found.end(), m_results.found.begin(),
                                 m_results.found.end());
        m_published.count = m_results.count;
        m_published.readBytes = m_results.readBytes;
        m_published.shownRead = m_results.shownRead;
        // Only the first publish since a take calls ready; later ones merge into the same results
        // that wait to be taken.
        announce = !m_announced;
        m_announced = true;
    }
    m_results.found.clear();
    if (announce) m_ready();
}

}  // namespace qv
