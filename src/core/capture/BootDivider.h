#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

#include "capture/ArrivalTimes.h"

namespace qv {

// One boot of the phone: from a connection's first byte, or from a line that
// starts a boot after silence, to the next boot. Its first line is the one
// holding its first byte.
struct Boot {
    enum class Start { Connection, Reconnection, BootLine };
    Start start = Start::Connection;
    qint64 firstLine = 0;
    qint64 startMs = -1;  // since the capture's first byte; -1 when not known
    qint64 endMs =
        -1;  // the next boot's start when the phone restarted into it, else its last byte's arrival
    qint64 lengthMs() const { return startMs < 0 || endMs < 0 ? -1 : endMs - startMs; }
};

// A complete line of the capture as the division reads it.
struct BootLine {
    qint64 line = 0;         // its number
    qint64 byteStart = 0;    // its first byte in the capture
    qint64 byteEnd = 0;      // after its last text byte (its break not counted)
    qint64 startMs = -1;     // its first byte's arrival (-1: not known)
    qint64 lastTextMs = -1;  // its last text byte's arrival (-1: not known, or no text)
    QStringView text;
};

// Divides a capture into boots, line by line as lines complete. A boot starts
// at the line holding a connection's (or reconnection's) first byte, and at a
// line the boot-start test accepts when at least kSilenceMs passed between the
// last text before it and its first byte (blank lines between do not break the
// silence; the test is only asked then). The capture's first line always starts
// a boot.
class BootDivider {
public:
    static constexpr qint64 kSilenceMs = 1000;
    using BootStartTest = std::function<bool(QStringView line)>;

    explicit BootDivider(BootStartTest isBootStart = {});
    void setBootStartTest(BootStartTest isBootStart) { m_isBootStart = std::move(isBootStart); }

    struct Connection {
        qint64 byte = 0;  // its first byte
        ArrivalTimes::ConnectionKind kind = ArrivalTimes::ConnectionKind::Connect;
        qint64 ms = -1;  // that byte's arrival
    };
    // Connections begin at these bytes, in order (the list grows at its end; its
    // last entry may change while no line followed it).
    void setConnectionStarts(const std::vector<Connection>& starts);
    void addLine(const BootLine& line);
    // The capture's last byte so far arrived at `ms` (the last boot's end).
    void reachedMs(qint64 ms);
    void clear();

    const std::vector<Boot>& boots() const { return m_boots; }
    // A connection began after the last line given: bytes from here on are not
    // the last boot's.
    bool connectionPending() const { return m_nextConnection < m_connections.size(); }
    // The boot that line `line` belongs to (-1 before the first line).
    int bootOfLine(qint64 line) const;
    // How often the phone restarts: the median time between the starts of two
    // boots where the second began with a boot-start line. Nothing without one.
    std::optional<qint64> medianRestartMs() const;

private:
    void startBoot(Boot::Start start, const BootLine& line, qint64 startMs);

    BootStartTest m_isBootStart;
    std::vector<Connection> m_connections;
    std::size_t m_nextConnection = 0;
    std::vector<Boot> m_boots;
    qint64 m_lastTextMs = -1;  // the last text's arrival
};

}  // namespace qv
