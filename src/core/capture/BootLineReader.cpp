/*
 * Feeds a BootDivider from capture bytes that arrive in any cuts. read() gets each chunk's breaks
 * from LineBreaks and gathers the open line's text, capped at kTextBytes. At each line end,
 * endLine() decodes that text and passes a BootLine with its byte range and arrival times to the
 * divider. Before each read, and at finish(), the divider's connection list is rebuilt from
 * ArrivalTimes.
 */
#include "capture/BootLineReader.h"

#include "capture/ArrivalTimes.h"
#include "capture/DeviceTextDecoder.h"

namespace qv {

// The whole list is rebuilt each time, since ArrivalTimes may have added entries or changed its
// last one; each entry's ms is its first byte's arrival.
void BootLineReader::takeConnections(const ArrivalTimes& times)
{
    const std::vector<ArrivalTimes::ConnectionStart>& starts = times.connectionStarts();
    std::vector<BootDivider::Connection> connections;
    connections.reserve(starts.size());
    for (const ArrivalTimes::ConnectionStart& start : starts)
        connections.push_back({start.byte, start.kind, times.timeOfByte(start.byte)});
    m_divider.setConnectionStarts(connections);
}

// Resets only the reader's position and open line; the divider keeps its boots.
void BootLineReader::clear()
{
    m_breaks.reset();
    m_at = 0;
    m_line = 0;
    m_lineStart = 0;
    m_inText = false;
    m_text.clear();
}

void BootLineReader::addText(QByteArrayView text)
{
    // An empty piece does not begin a line's text; bytes past kTextBytes are dropped but still
    // mark the line as begun.
    if (text.isEmpty()) return;
    m_inText = true;
    const qsizetype room = kTextBytes - m_text.size();
    if (room > 0) m_text.append(text.first(qMin(room, text.size())));
}

void BootLineReader::endLine(qint64 end, const ArrivalTimes& times)
{
    const QString text = DeviceTextDecoder::decodeWhole(m_text);
    BootLine line;
    line.line = m_line;
    line.byteStart = m_lineStart;
    line.byteEnd = end;
    line.startMs = times.timeOfByte(m_lineStart);
    // A line with no bytes before its break has no last text time.
    line.lastTextMs = end > m_lineStart ? times.timeOfByte(end - 1) : -1;
    // The view points into the local `text`, so it is valid only during the addLine call below.
    line.text = text;
    m_divider.addLine(line);
    ++m_line;
    m_text.clear();
    m_inText = false;
}

void BootLineReader::read(QByteArrayView bytes, const ArrivalTimes& times)
{
    if (bytes.isEmpty()) return;
    takeConnections(times);
    // Positions from LineBreaks are stream positions, and subtracting base makes them offsets in
    // this chunk. E.g. base 100 and a break at 104: chunk bytes 0..3 finish the open line, which
    // ends at 104, and the next line starts at 105.
    const qint64 base = m_at;
    qint64 textFrom = base;  // where the text not yet added starts
    m_breaks.read(
        bytes, base,
        [&](qint64 position) {
            addText(bytes.sliced(textFrom - base, position - textFrom));
            endLine(position, times);
            m_lineStart = position + 1;
            textFrom = position + 1;
        },
        [&](qint64 position) {
            // This callback moves the line's start past its byte without ending a line.
            m_lineStart = position + 1;
            textFrom = position + 1;
        });
    // What follows the last break is the open line's text, continued by the next read.
    addText(bytes.sliced(textFrom - base));
    m_at = base + bytes.size();
    // The line being read is the last boot's, unless a connection begins in it.
    if (!m_divider.connectionPending()) m_divider.reachedMs(times.timeOfByte(m_at - 1));
}

void BootLineReader::finish(const ArrivalTimes& times)
{
    // Connections marked since the last read are taken before the last line ends; a line with text
    // but no break ends at the stream's end.
    takeConnections(times);
    if (m_inText) endLine(m_at, times);
}

BootDivider BootLineReader::divide(QByteArrayView bytes, const ArrivalTimes& times,
                                   BootDivider::BootStartTest isBootStart)
{
    BootDivider divider(std::move(isBootStart));
    BootLineReader reader(divider);
    reader.read(bytes, times);
    reader.finish(times);
    return divider;
}

}  // namespace qv
