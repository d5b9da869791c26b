/*
 * Indexes lines as bytes arrive. append runs LineBreaks over each cut of the stream: at a break's
 * first byte it closes the open line, and at each later byte of that break it moves the new line's
 * start on. Meanwhile addText adds up the open line's UTF-16 units. Line starts are stored per
 * segment as 32-bit offsets from the segment's bases. Queries find a segment by binary search,
 * then the line inside it.
 */
#include "capture/LineIndex.h"

#include <algorithm>

#include "capture/DeviceTextDecoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// All-ASCII text is one UTF-16 unit per byte, so decoding is skipped; the movemask is nonzero when
// any byte has its top bit set.
bool allAscii(const char* bytes, qsizetype size)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(v) != 0) return false;
    }
#endif
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    }
    return true;
}

}  // namespace

void LineIndex::clear()
{
    m_breaks.reset();
    m_segments.clear();
    m_segments.shrink_to_fit();
    m_lineCount = 0;
    m_indexed = 0;
    m_lastShownStart = 0;
    m_openUnits = 0;
    m_longestClosedLine = 0;
    m_longestClosed = -1;
    pushLine(0, 0);
}

void LineIndex::pushLine(qint64 byteStart, qint64 shownStart)
{
    // A new segment opens when the last one is full, or when a byte or shown offset would reach
    // 2^31.
    if (m_segments.empty() || m_segments.back().starts.size() == kSegmentLines ||
        byteStart - m_segments.back().byteBase >= kMaxOffset ||
        shownStart - m_segments.back().shownBase >= kMaxOffset) {
        Segment segment{m_lineCount, byteStart, shownStart, {}};
        segment.starts.reserve(kSegmentLines);
        m_segments.push_back(std::move(segment));
    }
    Segment& segment = m_segments.back();
    segment.starts.emplace_back(std::uint32_t(byteStart - segment.byteBase),
                                std::uint32_t(shownStart - segment.shownBase));
    ++m_lineCount;
    m_lastShownStart = shownStart;
}

void LineIndex::moveLastLineStart(qint64 byteStart)
{
    Segment& segment = m_segments.back();
    const qint64 offset = byteStart - segment.byteBase;
    // Later break bytes may carry the start up to 2^32 from the base, which still fits the
    // unsigned field.
    if (offset < 2 * kMaxOffset) {
        segment.starts.back().first = std::uint32_t(offset);
        return;
    }
    // A break longer than a segment can say: the line moves to a segment of its own.
    segment.starts.pop_back();
    --m_lineCount;
    if (segment.starts.empty()) m_segments.pop_back();
    Segment moved{m_lineCount, byteStart, m_lastShownStart, {}};
    moved.starts.emplace_back(0, 0);
    m_segments.push_back(std::move(moved));
    ++m_lineCount;
}

void LineIndex::addText(const char* bytes, qsizetype size)
{
    if (allAscii(bytes, size)) {
        m_openUnits += size;
        return;
    }
    qint64 units = 0;
    DeviceTextDecoder::countUnits(QByteArrayView(bytes, size), true, units);
    m_openUnits += units;
}

qsizetype LineIndex::append(QByteArrayView bytes, bool atEnd)
{
    if (m_segments.empty()) clear();
    const qsizetype usable =
        atEnd ? bytes.size() : bytes.size() - DeviceTextDecoder::cutTail(bytes);
    const char* data = bytes.data();
    const qint64 base = m_indexed;
    qsizetype textFrom = 0;
    m_breaks.read(
        bytes.first(usable), base,
        [&](qint64 position) {
            const qsizetype at = qsizetype(position - base);
            addText(data + textFrom, at - textFrom);
            // Strictly greater keeps the first of equally long lines.
            if (m_openUnits > m_longestClosed) {
                m_longestClosed = m_openUnits;
                m_longestClosedLine = m_lineCount - 1;
            }
            // The next shown start adds this line's units plus one for the joining LF: a line
            // shown from 0 with 5 units puts the next line at 6.
            pushLine(position + 1, m_lastShownStart + m_openUnits + 1);
            m_openUnits = 0;
            textFrom = at + 1;
        },
        [&](qint64 position) {
            // Later bytes of the same break only move the new line's start; no line is added.
            moveLastLineStart(position + 1);
            textFrom = qsizetype(position - base) + 1;
        });
    addText(data + textFrom, usable - textFrom);
    // Bytes of a cut character are not counted as indexed, so the next call's base starts at them.
    m_indexed += usable;
    return usable;
}

const LineIndex::Segment& LineIndex::segmentOf(qint64 line) const
{
    auto after = std::upper_bound(
        m_segments.begin(), m_segments.end(), line,
        [](qint64 wanted, const Segment& segment) { return wanted < segment.firstLine; });
    return *(after - 1);
}

qint64 LineIndex::lineByteStart(qint64 line) const
{
    if (m_segments.empty()) return 0;
    const Segment& segment = segmentOf(line);
    return segment.byteBase + segment.starts[std::size_t(line - segment.firstLine)].first;
}

qint64 LineIndex::lineShownStart(qint64 line) const
{
    if (m_segments.empty()) return 0;
    const Segment& segment = segmentOf(line);
    return segment.shownBase + segment.starts[std::size_t(line - segment.firstLine)].second;
}

qint64 LineIndex::lineShownLength(qint64 line) const
{
    // The last line is still open; any other line ends one unit, its joining LF, before the next
    // line's shown start.
    if (line + 1 >= m_lineCount) return m_openUnits;
    return lineShownStart(line + 1) - 1 - lineShownStart(line);
}

qint64 LineIndex::lineAt(qint64 shownPos) const
{
    if (m_segments.empty() || shownPos <= 0) return 0;
    auto after = std::upper_bound(
        m_segments.begin(), m_segments.end(), shownPos,
        [](qint64 wanted, const Segment& segment) { return wanted < segment.shownBase; });
    const Segment& segment = *(after - 1);
    // Every start in a segment is below 2^31 from its base.
    const auto offset = std::uint32_t(std::min<qint64>(shownPos - segment.shownBase, 0xffffffff));
    auto line = std::upper_bound(
        segment.starts.begin(), segment.starts.end(), offset,
        [](std::uint32_t wanted, const std::pair<std::uint32_t, std::uint32_t>& start) {
            return wanted < start.second;
        });
    // The first start above the offset belongs to the line after the wanted one, so one is taken
    // off; a joining LF, being below the next start, stays with its own line.
    return segment.firstLine + (line - segment.starts.begin()) - 1;
}

qint64 LineIndex::longestLine() const
{
    // The open last line is compared here because it may still grow.
    return m_openUnits > m_longestClosed ? m_lineCount - 1 : m_longestClosedLine;
}

std::size_t LineIndex::memoryUsed() const
{
    std::size_t bytes = m_segments.capacity() * sizeof(Segment);
    for (const Segment& segment : m_segments)
        bytes += segment.starts.capacity() * sizeof(segment.starts[0]);
    return bytes;
}

}  // namespace qv
