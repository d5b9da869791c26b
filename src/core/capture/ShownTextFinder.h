#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "capture/ConsoleStore.h"
#include "capture/DeviceTextDecoder.h"
#include "capture/LineBreaks.h"

namespace qv {

// Finds a text in the console's shown text (ConsoleStore's: its lines joined by
// one LF) straight from the bytes, so it can run on any thread: it splits the
// lines (LineBreaks) and decodes them (DeviceTextDecoder) as the console does, a
// window of shown text at a time, and never holds a copy of the whole as text.
// The bytes are read in order, in as many calls as they arrive.
//
// Matches do not overlap and never span a line break (a needle holding an LF
// finds nothing). Positions are shown positions, in order.
class ShownTextFinder {
public:
    // Shown characters looked at in one go.
    static constexpr qsizetype kWindow = 128 * 1024;
    // Bytes read between two calls of read()'s `goOn`.
    static constexpr qint64 kReadBytes = 64 * 1024;

    // Forgets what was read and looks for `needle` from the first byte.
    void start(const QString& needle, Qt::CaseSensitivity sensitivity);
    // Whether the needle can be found at all (not empty, no LF).
    bool looking() const { return m_looking; }

    // Reads `shown`'s bytes from readBytes() to its end. `goOn` is asked before
    // each piece of at most kReadBytes; when it says no, reading stops there and
    // this returns false (a later call goes on from there).
    bool read(const ConsoleStore::Snapshot& shown, const std::function<bool()>& goOn);

    // Where the matches found since the last take start.
    std::vector<qint64> takeFound();
    // Every match found so far.
    qint64 count() const { return m_count; }
    qint64 readBytes() const { return m_readBytes; }
    // How much of the shown text has been read.
    qint64 shownRead() const { return m_windowStart + m_window.size(); }

private:
    void readPiece(QByteArrayView bytes, qint64 at);
    // Finds the matches in the window and keeps only its end, where a match may
    // still begin.
    void look();

    QString m_needle;
    Qt::CaseSensitivity m_sensitivity = Qt::CaseInsensitive;
    bool m_looking = false;
    LineBreaks m_breaks;
    DeviceTextDecoder m_decoder;
    qint64 m_readBytes = 0;
    QString m_window;          // shown text not looked at yet, or that may begin a match
    qint64 m_windowStart = 0;  // its shown position
    qint64 m_lastEnd = 0;      // end of the last match: the next one starts no earlier
    qint64 m_count = 0;
    std::vector<qint64> m_found;
};

}  // namespace qv
