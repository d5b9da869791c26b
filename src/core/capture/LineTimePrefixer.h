#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "capture/LineBreaks.h"

namespace qv {

class ArrivalTimes;

// Puts "[+S.mmm] " (seconds since the capture's first byte, three decimals, one
// space) before every line of the device's bytes as they stream by: lines as
// LineBreaks has them, each with its first byte's time. A line whose time is
// not known gets nothing. The line ends themselves pass unchanged (the saved
// file's rule comes after).
class LineTimePrefixer {
public:
    explicit LineTimePrefixer(const ArrivalTimes& times) : m_times(times) {}

    // The stream's next bytes, with their lines' prefixes, appended to `out`.
    void apply(QByteArrayView bytes, QByteArray& out);

    // "[+12.345] " for 12345 ms.
    static QByteArray prefix(qint64 ms);

private:
    void startLine(qint64 byte, QByteArray& out);

    const ArrivalTimes& m_times;
    LineBreaks m_breaks;
    qint64 m_at = 0;            // stream position of the next byte
    bool m_atLineStart = true;  // the next text or break byte begins a line
};

}  // namespace qv
