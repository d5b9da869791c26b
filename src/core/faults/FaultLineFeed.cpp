#include "faults/FaultLineFeed.h"

#include <algorithm>

namespace qv {

FaultLineFeed::FaultLineFeed(QObject* parent) : QObject(parent)
{
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &FaultLineFeed::readSlice);
}

void FaultLineFeed::setDatabase(const FaultDatabase& database, const QString& model)
{
    m_database = database;
    m_model = model;
    m_matcher = FaultMatcher(m_database, m_model);
    m_switchedOffAnnounced = 0;
    // The events found so far name rules of the old set; the date shown changes too.
    forgetEvents();
    m_changed = true;
    announce();
}

void FaultLineFeed::forgetEvents()
{
    if (!m_events.empty()) m_changed = true;
    m_events.clear();
    m_eventOfRule.assign(static_cast<size_t>(m_database.size()), -1);
    m_flushedRules.clear();
}

void FaultLineFeed::forgetText()
{
    m_backlog.clear();
    m_backlogOffset = 0;
    m_pending.clear();
    m_afterCr = false;
    m_lineCount = 0;
}

void FaultLineFeed::feed(QStringView chunk)
{
    if (chunk.isEmpty()) return;
    if (isBusy()) {
        m_backlog.push_back(chunk.toString());
        return;
    }
    consume(chunk);
    announce();
}

void FaultLineFeed::flush()
{
    if (isBusy()) finishNow();
    if (m_pending.isEmpty()) return;
    m_matcher.matchLine(m_pending, m_hits);
    for (const int rule : m_hits) {
        if (std::find(m_flushedRules.begin(), m_flushedRules.end(), rule) != m_flushedRules.end())
            continue;
        m_flushedRules.push_back(rule);
        record(rule, m_lineCount);
    }
    announce();
}

void FaultLineFeed::reset()
{
    const bool wasBusy = isBusy();
    m_sliceTimer.stop();
    forgetText();
    forgetEvents();
    announce();
    if (wasBusy) Q_EMIT busyChanged(false);
}

void FaultLineFeed::recheck(const QString& heldText)
{
    const bool wasBusy = isBusy();
    forgetText();
    forgetEvents();
    if (!heldText.isEmpty()) m_backlog.push_back(heldText);
    announce();
    if (isBusy()) {
        m_sliceTimer.start();
        if (!wasBusy) Q_EMIT busyChanged(true);
    } else {
        m_sliceTimer.stop();
        if (wasBusy) Q_EMIT busyChanged(false);
    }
}

void FaultLineFeed::recheckFor(const QString& model, const QString& heldText)
{
    recheckFor(m_database, model, heldText);
}

void FaultLineFeed::recheckFor(const FaultDatabase& database, const QString& model,
                               const QString& heldText)
{
    // Copied first: `database` may be our own.
    const FaultDatabase copy = database;
    m_database = copy;
    m_model = model;
    m_matcher = FaultMatcher(m_database, m_model);
    m_switchedOffAnnounced = 0;
    // The date shown changes even when no event did.
    m_changed = true;
    recheck(heldText);
}

void FaultLineFeed::finishNow()
{
    while (isBusy()) readSlice();
}

const FaultEvent* FaultLineFeed::eventFor(int rule) const
{
    if (rule < 0 || rule >= static_cast<int>(m_eventOfRule.size())) return nullptr;
    const int index = m_eventOfRule[static_cast<size_t>(rule)];
    return index < 0 ? nullptr : &m_events[static_cast<size_t>(index)];
}

void FaultLineFeed::readSlice()
{
    qsizetype budget = kSliceChars;
    while (budget > 0 && !m_backlog.empty()) {
        const QString& front = m_backlog.front();
        const qsizetype take = std::min(budget, front.size() - m_backlogOffset);
        consume(QStringView(front).mid(m_backlogOffset, take));
        m_backlogOffset += take;
        budget -= take;
        if (m_backlogOffset >= front.size()) {
            m_backlog.pop_front();
            m_backlogOffset = 0;
        }
    }
    announce();
    if (m_backlog.empty()) {
        m_sliceTimer.stop();
        Q_EMIT busyChanged(false);
    }
}

void FaultLineFeed::consume(QStringView chunk)
{
    const qsizetype n = chunk.size();
    qsizetype i = 0;
    // The LF of a CR LF whose CR ended the previous chunk.
    if (m_afterCr && n > 0 && chunk[0] == QLatin1Char('\n')) i = 1;
    m_afterCr = false;
    qsizetype start = i;
    const QChar* const data = chunk.data();
    for (; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r') continue;
        const QStringView piece = chunk.mid(start, i - start);
        if (m_pending.isEmpty()) {
            matchCompleteLine(piece);
        } else {
            m_pending += piece;
            matchCompleteLine(m_pending);
            m_pending.clear();
        }
        if (c == u'\r') {
            if (i + 1 < n) {
                if (data[i + 1] == QLatin1Char('\n')) ++i;
            } else {
                m_afterCr = true;
            }
        }
        start = i + 1;
    }
    if (start < n) m_pending += chunk.mid(start);
}

void FaultLineFeed::matchCompleteLine(QStringView line)
{
    m_matcher.matchLine(line, m_hits);
    for (const int rule : m_hits) {
        if (!m_flushedRules.empty() &&
            std::find(m_flushedRules.begin(), m_flushedRules.end(), rule) != m_flushedRules.end())
            continue;
        record(rule, m_lineCount);
    }
    m_flushedRules.clear();
    ++m_lineCount;
}

void FaultLineFeed::record(int rule, qint64 line)
{
    int& index = m_eventOfRule[static_cast<size_t>(rule)];
    if (index < 0) {
        index = static_cast<int>(m_events.size());
        FaultEvent event;
        event.rule = rule;
        m_events.push_back(event);
    }
    FaultEvent& event = m_events[static_cast<size_t>(index)];
    ++event.count;
    if (event.lines.size() < kMaxLinesPerEvent) event.lines.append(line);
    m_changed = true;
}

void FaultLineFeed::announce()
{
    if (m_switchedOffAnnounced < m_matcher.switchedOffRules().size()) {
        m_switchedOffAnnounced = m_matcher.switchedOffRules().size();
        Q_EMIT rulesSwitchedOff();
    }
    if (!m_changed) return;
    m_changed = false;
    Q_EMIT eventsChanged();
}

}  // namespace qv
