#include "console/ConsoleSearch.h"

#include "capture/ConsoleText.h"

namespace qv {

ConsoleSearch::ConsoleSearch(const ConsoleText& text, QObject* parent)
    : QObject(parent), m_text(text)
{
    m_worker = std::make_unique<FindWorker>([this] {
        QMetaObject::invokeMethod(this, &ConsoleSearch::takeResults, Qt::QueuedConnection);
    });
    connect(&text, &ConsoleText::textReplaced, this, &ConsoleSearch::restart);
    connect(&text, &ConsoleText::textAppended, this, &ConsoleSearch::textAdded);
}

// The worker's thread ends before this object: nothing it announces comes later.
ConsoleSearch::~ConsoleSearch() { m_worker.reset(); }

void ConsoleSearch::start(const QString& needle, Qt::CaseSensitivity sensitivity)
{
    m_needle = needle;
    m_sensitivity = sensitivity;
    restart();
}

void ConsoleSearch::stop() { start(QString(), m_sensitivity); }

void ConsoleSearch::setReportEvery(int ms) { m_worker->setReportEvery(ms); }

bool ConsoleSearch::searching() const
{
    return m_looking && m_readBytes < m_text.store().shownBytes();
}

void ConsoleSearch::restart()
{
    m_matches.clear();
    m_matches.shrink_to_fit();
    m_count = 0;
    m_shownRead = 0;
    m_readBytes = 0;
    ++m_generation;
    m_looking = !m_needle.isEmpty() && !m_needle.contains(QLatin1Char('\n'));
    // Also a search given up needs the worker told, so that it stops.
    post(true);
    Q_EMIT changed();
}

void ConsoleSearch::textAdded()
{
    // One snapshot at a time: the next goes when the worker has read this one.
    if (m_looking && m_readBytes == m_postedEnd) post(false);
}

void ConsoleSearch::post(bool restart)
{
    FindWorker::Job job;
    job.generation = m_generation;
    job.restart = restart;
    if (m_looking) {
        job.needle = m_needle;
        job.sensitivity = m_sensitivity;
        job.shown = m_text.store().snapshot();
    }
    m_postedEnd = job.shown.end;
    m_worker->post(std::move(job));
}

void ConsoleSearch::takeResults()
{
    FindWorker::Results results = m_worker->take();
    if (results.generation != m_generation || !m_looking) return;
    const bool wasSearching = searching();
    const bool found = results.count != m_count;
    // Past a million matches room for every kept one is taken at once: doubling
    // would copy tens of MB at a time on this thread.
    const std::size_t needed = m_matches.size() + results.found.size();
    if (needed > m_matches.capacity() && needed > kMaxKept / 4) m_matches.reserve(kMaxKept);
    m_matches.insert(m_matches.end(), results.found.begin(), results.found.end());
    m_count = results.count;
    m_shownRead = results.shownRead;
    m_readBytes = results.readBytes;
    if (m_readBytes == m_postedEnd && m_postedEnd < m_text.store().shownBytes()) post(false);
    if (found || wasSearching != searching()) Q_EMIT changed();
}

void ConsoleSearch::finish()
{
    while (searching()) {
        if (m_readBytes == m_postedEnd) post(false);
        m_worker->waitUntilIdle();
        takeResults();
    }
}

}  // namespace qv
