#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "capture/BootDivider.h"
#include "capture/LineBreaks.h"

namespace qv {

class ArrivalTimes;

// Reads the capture's bytes as they come, in any cuts, and hands each complete
// line (as LineBreaks has lines), with its times and its shown text, to a
// BootDivider. A line's text is read up to kTextBytes: a boot loader's banner
// is short, and a line without end must not fill the memory.
class BootLineReader {
public:
    static constexpr qsizetype kTextBytes = 4096;

    explicit BootLineReader(BootDivider& divider) : m_divider(divider) {}

    // The capture's next bytes; `times` knows when they arrived.
    void read(QByteArrayView bytes, const ArrivalTimes& times);
    // The capture ends here: its last line counts even without a line end.
    void finish(const ArrivalTimes& times);
    void clear();

    // The boots of a whole capture.
    static BootDivider divide(QByteArrayView bytes, const ArrivalTimes& times,
                              BootDivider::BootStartTest isBootStart);

private:
    void takeConnections(const ArrivalTimes& times);
    void addText(QByteArrayView text);
    void endLine(qint64 end, const ArrivalTimes& times);

    BootDivider& m_divider;
    LineBreaks m_breaks;
    qint64 m_at = 0;         // stream position of the next byte
    qint64 m_line = 0;       // number of the line being read
    qint64 m_lineStart = 0;  // its first byte
    bool m_inText = false;   // its text has begun
    QByteArray m_text;       // its first kTextBytes
};

}  // namespace qv
