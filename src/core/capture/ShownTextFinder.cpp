/*
 * Searches the shown text a piece at a time. start() resets every field. read() decodes snapshot
 * bytes from readBytes() on into a window, and look() scans that window and trims it to where a
 * match may still begin. Because the line splitter, decoder and window carry over between read()
 * calls, each later snapshot is expected to extend the same bytes.
 */
#include "capture/ShownTextFinder.h"

#include <algorithm>

namespace qv {

void ShownTextFinder::start(const QString& needle, Qt::CaseSensitivity sensitivity)
{
    m_needle = needle;
    m_sensitivity = sensitivity;
    // The shown text joins lines with an LF and a match never spans one, so a needle holding an LF
    // can find nothing; an empty needle is not searched for either.
    m_looking = !needle.isEmpty() && !needle.contains(QLatin1Char('\n'));
    m_breaks.reset();
    m_decoder.reset();
    m_readBytes = 0;
    m_window.clear();
    m_windowStart = 0;
    m_lastEnd = 0;
    m_count = 0;
    m_found.clear();
}

bool ShownTextFinder::read(const ConsoleStore::Snapshot& shown, const std::function<bool()>& goOn)
{
    if (!m_looking) {
        // Without a needle the bytes are only counted as read, nothing is decoded, and shownRead()
        // stays 0.
        m_readBytes = std::max(m_readBytes, shown.end);
        return true;
    }
    const qint64 blockBytes = std::max<qint64>(1, shown.blockBytes);
    while (m_readBytes < shown.end) {
        if (!goOn()) return false;
        const qint64 from = m_readBytes;
        const qint64 block = from / blockBytes;
        if (block >= shown.blocks.size()) break;
        const QByteArray& bytes = shown.blocks.at(block);
        const qint64 offset = from - block * blockBytes;
        qint64 to = std::min({shown.end, block * blockBytes + bytes.size(), from + kReadBytes});
        if (to <= from) break;
        // The console decodes the bytes on either side of a forced end apart.
        const auto cut = std::upper_bound(shown.forcedEnds.begin(), shown.forcedEnds.end(), from);
        const bool forced = cut != shown.forcedEnds.end() && *cut <= to;
        if (forced) to = *cut;
        readPiece(QByteArrayView(bytes.constData() + offset, to - from), from);
        if (forced) m_decoder.finish(m_window);
        m_readBytes = to;
        // Scanning whenever the window reaches kWindow keeps its size bounded; the look() after
        // the loop scans whatever is left.
        if (m_window.size() >= kWindow) look();
    }
    look();
    return true;
}

void ShownTextFinder::readPiece(QByteArrayView bytes, qint64 at)
{
    m_decoder.decodeLines(bytes, at, m_breaks, m_window);
}

void ShownTextFinder::look()
{
    const qsizetype n = m_needle.size();
    // Starts no earlier than the last match's end, so matches never overlap across two scans.
    const qint64 from = std::max<qint64>(m_lastEnd - m_windowStart, 0);
    for (qsizetype at = m_window.indexOf(m_needle, from, m_sensitivity); at >= 0;
         at = m_window.indexOf(m_needle, at + n, m_sensitivity)) {
        ++m_count;
        m_found.push_back(m_windowStart + at);
        m_lastEnd = m_windowStart + at + n;
    }
    // A match cut by the window's end is whole once more text comes; it starts
    // in the last n - 1 characters, and never inside the last match.
    const qint64 end = m_windowStart + m_window.size();
    // Example: needle of 5, window at 1000 holding 200 characters, last match ending at 1100; end
    // is 1200, so 1196 is kept and only 4 characters remain. With the last match ending at 1198,
    // 1198 is kept instead.
    const qint64 keep = std::max({m_lastEnd, end - (n - 1), m_windowStart});
    m_window.remove(0, qsizetype(keep - m_windowStart));
    m_windowStart = keep;
}

std::vector<qint64> ShownTextFinder::takeFound()
{
    std::vector<qint64> found;
    // Hands the positions over and leaves the list empty for the next take.
    found.swap(m_found);
    return found;
}

}  // namespace qv
