/*
 * Arrival times are kept in segments of 32-bit offsets, with both byte and time strictly
 * increasing, so timeOfByte can find a time with two binary searches: first the segment, then the
 * read inside it.
 */
#include "capture/ArrivalTimes.h"

#include <algorithm>
#include <limits>

#include "capture/LineIndex.h"

namespace qv {

namespace {

// A read whose byte or time offset from its segment's base would go past this starts a new
// segment.
constexpr qint64 kMaxOffset = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void ArrivalTimes::record(qint64 byte, qint64 clockMs)
{
    if (!m_onClock) {
        // The first read is time 0; after restored reads, the clock takes up at the last.
        m_originMs = m_count == 0 ? clockMs : clockMs - m_lastMs;
        m_onClock = true;
    }
    add(byte, clockMs - m_originMs);
}

void ArrivalTimes::restore(qint64 byte, qint64 ms) { add(byte, ms); }

void ArrivalTimes::add(qint64 byte, qint64 ms)
{
    // Keeps both lasts strictly increasing: the upper_bound searches in timeOfByte depend on this
    // order.
    if (byte < 0 || ms < 0 || byte <= m_lastByte || ms <= m_lastMs) return;
    if (m_segments.empty() || m_segments.back().reads.size() >= kSegmentReads ||
        byte - m_segments.back().byteBase > kMaxOffset ||
        ms - m_segments.back().msBase > kMaxOffset) {
        m_segments.push_back(Segment{byte, ms, {}});
        // Only the first segment starts small, at 64 reads, so a short capture stays small; later
        // segments reserve the full 4096.
        m_segments.back().reads.reserve(m_segments.size() == 1 ? 64 : kSegmentReads);
    }
    Segment& segment = m_segments.back();
    segment.reads.emplace_back(std::uint32_t(byte - segment.byteBase),
                               std::uint32_t(ms - segment.msBase));
    m_lastByte = byte;
    m_lastMs = ms;
    ++m_count;
}

void ArrivalTimes::markConnection(qint64 byte, ConnectionKind kind)
{
    if (byte < 0) return;
    if (!m_connections.empty() && m_connections.back().byte >= byte) {
        // Nothing arrived since the last mark: this connection is the one its bytes belong to.
        m_connections.back().kind = kind;
        return;
    }
    m_connections.push_back({byte, kind});
}

void ArrivalTimes::clear()
{
    m_segments.clear();
    // Frees the segments' memory instead of only emptying them.
    m_segments.shrink_to_fit();
    m_connections.clear();
    m_count = 0;
    m_originMs = 0;
    m_onClock = false;
    m_lastByte = -1;
    m_lastMs = -1;
}

qint64 ArrivalTimes::timeOfByte(qint64 byte) const
{
    // The last segment starting at or before the byte, then its last read there.
    auto segment =
        std::upper_bound(m_segments.begin(), m_segments.end(), byte,
                         [](qint64 value, const Segment& s) { return value < s.byteBase; });
    // The byte lies before the first kept read, so no time is known for it.
    if (segment == m_segments.begin()) return -1;
    --segment;
    // A byte far past the segment's last read is clamped to 32 bits. It still lands after that
    // read, so it takes that read's time.
    const std::uint32_t offset = std::uint32_t(std::min(byte - segment->byteBase, kMaxOffset));
    auto read =
        std::upper_bound(segment->reads.begin(), segment->reads.end(), offset,
                         [](std::uint32_t value, const std::pair<std::uint32_t, std::uint32_t>& r) {
                             return value < r.first;
                         });
    // The segment's first read is at its base, so there is one at or before the byte.
    --read;
    return segment->msBase + read->second;
}

qint64 ArrivalTimes::timeOfLine(const LineIndex& lines, qint64 line) const
{
    // A line outside the index has no time: -1.
    if (line < 0 || line >= lines.lineCount()) return -1;
    return timeOfByte(lines.lineByteStart(line));
}

std::vector<ArrivalTimes::Read> ArrivalTimes::reads() const
{
    std::vector<Read> all;
    // m_count is the number of reads in all segments, so one allocation holds them all.
    all.reserve(std::size_t(m_count));
    for (const Segment& segment : m_segments)
        for (const auto& [byte, ms] : segment.reads)
            all.push_back({segment.byteBase + byte, segment.msBase + ms});
    return all;
}

std::size_t ArrivalTimes::memoryUsed() const
{
    // Counts capacity, not size, so reserved but unused room is counted too.
    std::size_t used = m_segments.capacity() * sizeof(Segment) +
                       m_connections.capacity() * sizeof(ConnectionStart);
    for (const Segment& segment : m_segments)
        used += segment.reads.capacity() * sizeof(segment.reads[0]);
    return used;
}

}  // namespace qv
