#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace qv {

// The one definition of a line, for everything that numbers the device's lines
// (the console, fault matching, find, the marks).
//
// A line break is a run of CR and LF bytes of one of these forms:
//   CR... LF   (CR LF, CR CR LF)   one break
//   LF CR...   (LF CR)             one break
//   LF                             one break
//   CR...                          one break (a device that ends lines with CR alone)
// so every usual line end gives one break, and two LFs give an empty line. A line's
// text never holds a CR or an LF. The bytes saved are not touched by this: it is
// only how lines are shown and numbered.
//
// Bytes are read in any cuts: the state between two reads is kept here.
class LineBreaks {
public:
    // Reads `bytes`, which start at byte `at` of the stream. Calls
    // `breakStarts(position)` at the first byte of every break (the line before it
    // is complete there) and `breakGoesOn(position)` at every later byte of the same
    // break (the next line starts after it). Returns nothing; other bytes are text.
    template <typename Starts, typename GoesOn>
    void read(QByteArrayView bytes, qint64 at, Starts&& breakStarts, GoesOn&& breakGoesOn);

    // Where the next CR or LF is in `data` from `from` (`size` for none).
    static qsizetype nextLineEndByte(const char* data, qsizetype from, qsizetype size);

    void reset() { m_state = State::Text; }
    // Whether the last byte read was part of a break.
    bool inBreak() const { return m_state != State::Text; }

private:
    enum class State : unsigned char { Text, CrRun, AfterLf };
    State m_state = State::Text;
};

template <typename Starts, typename GoesOn>
void LineBreaks::read(QByteArrayView bytes, qint64 at, Starts&& breakStarts, GoesOn&& breakGoesOn)
{
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype end = nextLineEndByte(data, i, size);
        if (end > i) m_state = State::Text;
        if (end == size) return;
        const char b = data[end];
        const qint64 position = at + end;
        if (b == '\n') {
            if (m_state == State::CrRun) {
                breakGoesOn(position);  // CR... LF: complete
                m_state = State::Text;
            } else {
                breakStarts(position);  // after text, or a second LF
                m_state = State::AfterLf;
            }
        } else if (m_state == State::Text) {
            breakStarts(position);
            m_state = State::CrRun;
        } else {
            breakGoesOn(position);  // CR after CR, or after LF
        }
        i = end + 1;
    }
}

}  // namespace qv
