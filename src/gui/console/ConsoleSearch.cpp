#include "console/ConsoleSearch.h"

#include <QElapsedTimer>
#include <algorithm>

#include "capture/ConsoleText.h"

namespace qv {

ConsoleSearch::ConsoleSearch(const ConsoleText& text, QObject* parent)
    : QObject(parent), m_text(text)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ConsoleSearch::step);
    connect(&text, &ConsoleText::textReplaced, this, &ConsoleSearch::restart);
    connect(&text, &ConsoleText::textAppended, this, &ConsoleSearch::textAdded);
}

void ConsoleSearch::start(const QString& needle, Qt::CaseSensitivity sensitivity)
{
    m_needle = needle;
    m_sensitivity = sensitivity;
    restart();
}

void ConsoleSearch::stop() { start(QString(), m_sensitivity); }

void ConsoleSearch::restart()
{
    m_matches.clear();
    m_matches.shrink_to_fit();
    m_count = 0;
    m_position = 0;
    m_lastEnd = 0;
    m_timer.stop();
    if (!m_needle.isEmpty() && !m_needle.contains(QLatin1Char('\n'))) m_timer.start();
    Q_EMIT changed();
}

void ConsoleSearch::textAdded()
{
    if (!m_needle.isEmpty() && !m_needle.contains(QLatin1Char('\n')) && !m_timer.isActive())
        m_timer.start();
}

bool ConsoleSearch::lookOnce()
{
    const ConsoleStore& store = m_text.store();
    const qint64 size = store.shownSize();
    const qint64 n = m_needle.size();
    if (m_position + n > size) return false;
    const qint64 to = std::min(size, m_position + kWindow);
    const QString window = store.shownText(m_position, to);
    for (qsizetype at = window.indexOf(m_needle, 0, m_sensitivity); at >= 0;
         at = window.indexOf(m_needle, at + n, m_sensitivity)) {
        ++m_count;
        if (m_matches.size() < kMaxKept) m_matches.push_back(m_position + at);
        m_lastEnd = m_position + at + n;
    }
    // A match cut by the window's end is whole in the next window, which
    // starts just early enough for it, and never inside the last match.
    m_position = std::max(to - (n - 1), m_lastEnd);
    return to < size;
}

void ConsoleSearch::step()
{
    QElapsedTimer clock;
    clock.start();
    const qint64 before = m_count;
    bool more = lookOnce();
    while (more && clock.elapsed() < m_budgetMs) more = lookOnce();
    if (more) m_timer.start();
    if (m_count != before || !more) Q_EMIT changed();
}

void ConsoleSearch::finish()
{
    if (!m_timer.isActive()) return;
    m_timer.stop();
    while (lookOnce()) {
    }
    Q_EMIT changed();
}

}  // namespace qv
