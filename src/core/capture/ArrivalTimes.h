#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

class LineIndex;

// When each read of the capture arrived, in milliseconds since its first byte on a
// clock that only runs forward, and where a connection (or a reconnection after a
// replug) began. A byte's time is the arrival of the read that brought it; a line's
// time is its first byte's.
//
// Only reads that moved the time are kept, as (first byte, time) pairs in segments
// of offsets from the segment's start: about 8 bytes a kept read.
class ArrivalTimes {
public:
    enum class ConnectionKind : unsigned char { Connect, Reconnect };
    struct ConnectionStart {
        qint64 byte = 0;  // the connection's first byte (when it brings any)
        ConnectionKind kind = ConnectionKind::Connect;
        bool operator==(const ConnectionStart& o) const { return byte == o.byte && kind == o.kind; }
    };
    struct Read {
        qint64 byte = 0;  // the read's first byte
        qint64 ms = 0;    // since the capture's first byte
        bool operator==(const Read& o) const { return byte == o.byte && ms == o.ms; }
    };

    // A read whose first byte is `byte` arrived at `clockMs` (any monotonic
    // clock; the first read recorded is time 0). Reads are recorded in order and
    // each brings bytes: one that does not start after the last, or whose time
    // did not move, adds nothing. A clock that went back counts as not moving.
    void record(qint64 byte, qint64 clockMs);
    // A read whose time since the capture's first byte is already known (a
    // capture read back). Reads recorded afterwards go on from the last time
    // restored: the clock that timed these is gone.
    void restore(qint64 byte, qint64 ms);
    // A connection or reconnection whose bytes start at `byte`. A second mark at
    // the same byte (a connection that brought nothing) replaces the first.
    void markConnection(qint64 byte, ConnectionKind kind);
    void clear();

    bool isEmpty() const { return m_count == 0; }
    // Reads kept.
    qint64 count() const { return m_count; }
    // Milliseconds from the capture's first byte to the arrival of `byte`; -1 when
    // no time is known for it (nothing recorded at or before it).
    qint64 timeOfByte(qint64 byte) const;
    // The time of line `line` of `lines`: its first byte's.
    qint64 timeOfLine(const LineIndex& lines, qint64 line) const;
    // The kept reads, in order.
    std::vector<Read> reads() const;
    const std::vector<ConnectionStart>& connectionStarts() const { return m_connections; }

    std::size_t memoryUsed() const;

private:
    struct Segment {
        qint64 byteBase;
        qint64 msBase;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;  // byte, ms from the bases
    };
    static constexpr std::size_t kSegmentReads = 4096;

    void add(qint64 byte, qint64 ms);

    std::vector<Segment> m_segments;
    std::vector<ConnectionStart> m_connections;
    qint64 m_count = 0;
    qint64 m_originMs = 0;   // the clock's reading at time 0
    bool m_onClock = false;  // m_originMs is known
    qint64 m_lastByte = -1;
    qint64 m_lastMs = -1;
};

}  // namespace qv
