/*
 * Indexes lines over a block list it does not own and decodes only the ranges asked for.
 * showUpTo() feeds the line index piece by piece from the blocks, reading a character cut by a
 * block's edge across that edge. When showing must reach the end while a character is still cut,
 * that point is kept as a forced end. Every decode splits its range at the forced ends. Line
 * queries map shown columns back to bytes, and shownText() joins lines with one newline per break.
 */
#include "capture/ConsoleStore.h"

#include <algorithm>

#include "capture/DeviceTextDecoder.h"

namespace qv {

void ConsoleStore::setBlocks(const QList<QByteArray>* blocks, qint64 blockBytes)
{
    m_blocks = blocks;
    // A block size of at least 1 keeps the divisions below from dividing by zero.
    m_blockBytes = std::max<qint64>(1, blockBytes);
    // The index is rebuilt from nothing over the new blocks.
    clear();
}

void ConsoleStore::clear()
{
    m_index.clear();
    m_forcedEnds.clear();
}

void ConsoleStore::showUpTo(qint64 end, bool atEnd)
{
    if (!m_blocks) return;
    indexUpTo(end, false);
    // Only at the end, and only when the index stopped short of end, is the rest indexed as it
    // stands and that point kept; the index only grows between clears, so forced ends stay
    // ascending, which the search in appendDecoded needs.
    if (!atEnd || m_index.indexedBytes() >= end) return;
    indexUpTo(end, true);
    m_forcedEnds.push_back(m_index.indexedBytes());
}

void ConsoleStore::indexUpTo(qint64 end, bool atEnd)
{
    while (m_index.indexedBytes() < end) {
        const qint64 from = m_index.indexedBytes();
        const qint64 block = from / m_blockBytes;
        const qint64 offset = from - block * m_blockBytes;
        // Each piece lies inside one block, ending at the block's edge or at end.
        const qint64 pieceEnd = std::min(end, (block + 1) * m_blockBytes);
        const QByteArray& bytes = m_blocks->at(block);
        const QByteArrayView piece(bytes.constData() + offset, pieceEnd - from);
        const bool last = pieceEnd == end;
        if (m_index.append(piece, atEnd && last) == piece.size()) continue;
        if (last) break;  // a cut character: the rest of it comes later
        // A character cut by the block's edge is read across it.
        const qint64 at = m_index.indexedBytes();
        const qint64 to = std::min(end, at + 4);
        if (m_index.append(this->bytes(at, to), atEnd && to == end) == 0) break;
    }
}

ConsoleStore::Snapshot ConsoleStore::snapshot() const
{
    Snapshot shown;
    if (m_blocks) shown.blocks = *m_blocks;
    shown.blockBytes = m_blockBytes;
    shown.end = shownBytes();
    shown.forcedEnds = m_forcedEnds;
    return shown;
}

QByteArray ConsoleStore::bytes(qint64 from, qint64 to) const
{
    QByteArray out;
    if (!m_blocks || to <= from) return out;
    out.reserve(to - from);
    while (from < to) {
        const qint64 block = from / m_blockBytes;
        const qint64 offset = from - block * m_blockBytes;
        const QByteArray& bytes = m_blocks->at(block);
        const qint64 n = std::min(to - from, qint64(bytes.size()) - offset);
        // A block shorter than the offset means the range runs past the stored bytes, and the copy
        // comes back short.
        if (n <= 0) break;
        out.append(bytes.constData() + offset, n);
        from += n;
    }
    return out;
}

QString ConsoleStore::decode(qint64 from, qint64 to) const
{
    QString out;
    out.reserve(std::max<qint64>(0, to - from));  // a byte never shows as more than one unit
    appendDecoded(from, to, out);
    return out;
}

void ConsoleStore::appendDecoded(qint64 from, qint64 to, QString& out) const
{
    // This finds the first forced end after from, and the range is decoded in pieces split at each
    // forced end. A character cut at one therefore shows byte by byte, as it did when shown, not
    // joined with later bytes. E.g. forced ends {10} and decode(5, 20) give pieces 5..10 and
    // 10..20.
    auto cut = std::upper_bound(m_forcedEnds.begin(), m_forcedEnds.end(), from);
    while (from < to) {
        const qint64 pieceEnd = cut == m_forcedEnds.end() ? to : std::min(to, *cut);
        appendPiece(from, pieceEnd, out);
        from = pieceEnd;
        if (cut != m_forcedEnds.end()) ++cut;
    }
}

void ConsoleStore::appendPiece(qint64 from, qint64 to, QString& out) const
{
    if (!m_blocks || to <= from) return;
    const qint64 block = from / m_blockBytes;
    const qint64 offset = from - block * m_blockBytes;
    const QByteArray& bytes = m_blocks->at(block);
    // Within one block the bytes are decoded in place; across an edge they are copied first.
    if (to - from <= bytes.size() - offset)
        DeviceTextDecoder::appendWhole(QByteArrayView(bytes.constData() + offset, to - from), out);
    else
        DeviceTextDecoder::appendWhole(this->bytes(from, to), out);
}

QString ConsoleStore::text() const { return decode(0, shownBytes()); }

qint64 ConsoleStore::lineByteEnd(qint64 line) const
{
    // The last line has no next line's start to measure from, so it runs to the shown end.
    if (line + 1 >= lineCount()) return shownBytes();
    // The line's break is the CRs and LFs before the next line's start.
    qint64 end = m_index.lineByteStart(line + 1);
    const qint64 start = m_index.lineByteStart(line);
    // The walk stops at the line's start, so an empty line ends where it starts. E.g. start 0,
    // next start 7 and bytes "hello\r\n": end goes from 7 to 5.
    while (end > start) {
        const qint64 block = (end - 1) / m_blockBytes;
        const char b = m_blocks->at(block).at(end - 1 - block * m_blockBytes);
        if (b != '\n' && b != '\r') break;
        --end;
    }
    return end;
}

QByteArray ConsoleStore::lineBytes(qint64 line) const
{
    if (line < 0 || line >= lineCount()) return QByteArray();
    return bytes(m_index.lineByteStart(line), lineByteEnd(line));
}

QString ConsoleStore::lineText(qint64 line, qint64 from, qint64 length) const
{
    if (line < 0 || line >= lineCount()) return QString();
    const qint64 shownLength = lineShownLength(line);
    // from and length count shown units; from is clamped to the line, and a negative length means
    // the rest.
    from = std::clamp<qint64>(from, 0, shownLength);
    const qint64 n = length < 0 ? shownLength - from : std::min(length, shownLength - from);
    if (n <= 0) return QString();
    QString out;
    out.reserve(n);
    appendLineText(line, from, n, shownLength, out);
    return out;
}

void ConsoleStore::appendLineText(qint64 line, qint64 from, qint64 length, qint64 shownLength,
                                  QString& out) const
{
    const qint64 start = m_index.lineByteStart(line);
    const qint64 end = lineByteEnd(line);
    // Every byte of a multi-byte character makes fewer units than bytes, so a line
    // with as many units as bytes has one byte per unit: its columns are its bytes.
    if (end - start == shownLength)
        appendDecoded(start + from, start + from + length, out);
    else
        out += QStringView(decode(start, end)).mid(from, length);
}

QString ConsoleStore::shownText(qint64 from, qint64 to) const
{
    // Positions count each line's units plus one for each break between lines.
    from = std::clamp<qint64>(from, 0, shownSize());
    to = std::clamp<qint64>(to, from, shownSize());
    QString out;
    if (from == to) return out;
    out.reserve(to - from);
    qint64 line = lineAt(from);
    qint64 column = from - lineShownStart(line);
    while (from < to) {
        const qint64 length = lineShownLength(line);
        const qint64 take = std::min(to - from, length - column);
        if (take > 0) appendLineText(line, column, take, length, out);
        from += std::max<qint64>(take, 0);
        // A break adds one newline and one position, whatever CR or LF bytes made it up.
        if (from < to) {
            out += QLatin1Char('\n');
            ++from;
        }
        ++line;
        column = 0;
    }
    return out;
}

}  // namespace qv
