#include "capture/BootDivider.h"

#include <algorithm>

namespace qv {

namespace {

bool isBlank(QStringView text) { return text.trimmed().isEmpty(); }

}  // namespace

BootDivider::BootDivider(BootStartTest isBootStart) : m_isBootStart(std::move(isBootStart)) {}

void BootDivider::setConnectionStarts(const std::vector<Connection>& starts)
{
    // Marks only ever grow at the end (the last one may change its kind), so
    // those already passed stay passed.
    m_connections = starts;
    m_nextConnection = std::min(m_nextConnection, m_connections.size());
}

void BootDivider::clear()
{
    m_connections.clear();
    m_nextConnection = 0;
    m_boots.clear();
    m_lastTextMs = -1;
}

void BootDivider::startBoot(Boot::Start start, const BootLine& line, qint64 startMs)
{
    if (!m_boots.empty()) {
        Boot& previous = m_boots.back();
        // Restarted into this one: the previous boot lasted until it; otherwise it
        // ended with its last byte (the line went away, or the phone was silent).
        if (start == Boot::Start::BootLine && startMs >= 0) previous.endMs = startMs;
    }
    Boot boot;
    boot.start = start;
    boot.firstLine = line.line;
    boot.startMs = startMs;
    boot.endMs = startMs;
    m_boots.push_back(boot);
}

void BootDivider::addLine(const BootLine& line)
{
    // A connection whose first byte lies before this line's end (or at its start,
    // for an empty line) starts a boot here; marks passed over within one line
    // count once, as the last of them.
    std::optional<Connection> connection;
    while (m_nextConnection < m_connections.size()) {
        const qint64 byte = m_connections[m_nextConnection].byte;
        if (byte >= line.byteEnd && byte > line.byteStart) break;
        connection = m_connections[m_nextConnection];
        ++m_nextConnection;
    }
    const bool blank = isBlank(line.text);
    if (connection) {
        // From the connection's first byte, or the line's when that came before.
        startBoot(connection->kind == ArrivalTimes::ConnectionKind::Reconnect
                      ? Boot::Start::Reconnection
                      : Boot::Start::Connection,
                  line, std::max(connection->ms, line.startMs));
    } else if (m_boots.empty()) {
        startBoot(Boot::Start::Connection, line, line.startMs);
    } else if (!blank && m_lastTextMs >= 0 && line.startMs >= 0 &&
               line.startMs - m_lastTextMs >= kSilenceMs && m_isBootStart &&
               m_isBootStart(line.text)) {
        startBoot(Boot::Start::BootLine, line, line.startMs);
    }
    if (!blank && line.lastTextMs >= 0) m_lastTextMs = line.lastTextMs;
    reachedMs(std::max(line.startMs, line.lastTextMs));
}

void BootDivider::reachedMs(qint64 ms)
{
    if (!m_boots.empty() && ms > m_boots.back().endMs) m_boots.back().endMs = ms;
}

int BootDivider::bootOfLine(qint64 line) const
{
    const auto after = std::upper_bound(m_boots.begin(), m_boots.end(), line,
                                        [](qint64 l, const Boot& b) { return l < b.firstLine; });
    return int(after - m_boots.begin()) - 1;
}

std::optional<qint64> BootDivider::medianRestartMs() const
{
    std::vector<qint64> intervals;
    for (std::size_t i = 1; i < m_boots.size(); ++i) {
        const Boot& before = m_boots[i - 1];
        const Boot& boot = m_boots[i];
        if (boot.start == Boot::Start::BootLine && before.startMs >= 0 && boot.startMs >= 0)
            intervals.push_back(boot.startMs - before.startMs);
    }
    if (intervals.empty()) return std::nullopt;
    const std::size_t middle = intervals.size() / 2;
    std::nth_element(intervals.begin(), intervals.begin() + qsizetype(middle), intervals.end());
    if (intervals.size() % 2 == 1) return intervals[middle];
    const qint64 upper = intervals[middle];
    const qint64 lower =
        *std::max_element(intervals.begin(), intervals.begin() + qsizetype(middle));
    return (lower + upper) / 2;
}

}  // namespace qv
