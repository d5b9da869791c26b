#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/LineBreaks.h"

namespace qv {

// Where the lines of a byte stream start (LineBreaks decides where they end), and
// how long each is as shown text, in UTF-16 units (DeviceTextDecoder's), so that
// the console can find a line or a shown position without decoding what it does
// not show. It holds no bytes: about 8 bytes per line.
//
// Shown positions count the shown characters of the lines joined by one LF each,
// the text a reader or a copy gets.
class LineIndex {
public:
    void clear();
    // Reads the next bytes of the stream. A character cut at the end is left for
    // the next call (read again with what follows) unless `atEnd`; returns how
    // many bytes were taken.
    qsizetype append(QByteArrayView bytes, bool atEnd);
    qint64 indexedBytes() const { return m_indexed; }

    qint64 lineCount() const { return m_lineCount; }
    // Where the line's text starts in the stream.
    qint64 lineByteStart(qint64 line) const;
    qint64 lineShownStart(qint64 line) const;
    // Shown characters on the line, its break not counted.
    qint64 lineShownLength(qint64 line) const;
    qint64 shownSize() const { return m_lastShownStart + m_openUnits; }
    // The line holding shown position `shownPos` (a line's break belongs to it).
    qint64 lineAt(qint64 shownPos) const;
    // The line with the most shown characters (the first of equals).
    qint64 longestLine() const;

    std::size_t memoryUsed() const;

private:
    // Lines are kept in segments of offsets from the segment's first line, so
    // that a line costs two 32-bit numbers.
    struct Segment {
        qint64 firstLine;
        qint64 byteBase;
        qint64 shownBase;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> starts;  // byte, shown
    };
    static constexpr std::size_t kSegmentLines = 16384;
    static constexpr qint64 kMaxOffset = qint64(1) << 31;  // room left for a long break

    void pushLine(qint64 byteStart, qint64 shownStart);
    void moveLastLineStart(qint64 byteStart);
    const Segment& segmentOf(qint64 line) const;
    void addText(const char* bytes, qsizetype size);

    LineBreaks m_breaks;
    std::vector<Segment> m_segments;
    qint64 m_lineCount = 0;
    qint64 m_indexed = 0;
    qint64 m_lastShownStart = 0;
    qint64 m_openUnits = 0;  // shown length of the last line so far
    qint64 m_longestClosedLine = 0;
    qint64 m_longestClosed = -1;
};

}  // namespace qv
