#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <vector>

#include "capture/LineIndex.h"

namespace qv {

// The console's text, derived from bytes it does not own (the capture's blocks,
// or the program's own text as UTF-8) through a LineIndex: only the lines being
// painted, searched or copied are decoded (DeviceTextDecoder), and nothing keeps
// a second copy of the whole as text.
//
// Lines are LineBreaks' lines. A "shown position" counts the shown characters
// of the lines joined by one LF each, which is the text a reader or a copy gets.
class ConsoleStore {
public:
    // Reads from `blocks`, every one but the last `blockBytes` long. The blocks
    // must outlive the store; they may grow between calls.
    void setBlocks(const QList<QByteArray>* blocks, qint64 blockBytes);
    // Forgets the index (the text is empty until shown again).
    void clear();
    // Indexes the blocks' bytes up to byte `end`. A character cut at `end` waits
    // for the next call unless `atEnd` (then it shows byte by byte, for good).
    void showUpTo(qint64 end, bool atEnd);
    // Bytes shown so far.
    qint64 shownBytes() const { return m_index.indexedBytes(); }

    // The decoded text of every byte shown, line ends as received (for short texts).
    QString text() const;
    bool contains(QStringView needle) const { return text().contains(needle); }

    // Shown text.
    qint64 shownSize() const { return m_index.shownSize(); }
    // The shown characters in [from, to).
    QString shownText(qint64 from, qint64 to) const;

    qint64 lineCount() const { return m_index.lineCount(); }
    qint64 lineShownStart(qint64 line) const { return m_index.lineShownStart(line); }
    qint64 lineShownLength(qint64 line) const { return m_index.lineShownLength(line); }
    qint64 lineAt(qint64 shownPos) const { return m_index.lineAt(shownPos); }
    // `length` shown characters of `line` from shown column `from` (-1: to its end).
    QString lineText(qint64 line, qint64 from = 0, qint64 length = -1) const;
    // The bytes of the line's text (its break left out).
    QByteArray lineBytes(qint64 line) const;
    qint64 longestLine() const { return m_index.longestLine(); }
    const LineIndex& index() const { return m_index; }

    // What a reader on another thread needs to read the shown text from the bytes
    // themselves: the blocks (shared, not copied), where the shown bytes end, and
    // where decoding starts afresh (a cut character shown byte by byte).
    struct Snapshot {
        QList<QByteArray> blocks;
        qint64 blockBytes = 1;
        qint64 end = 0;
        std::vector<qint64> forcedEnds;
    };
    Snapshot snapshot() const;

    // Bytes held for the index (for measurements).
    std::size_t memoryUsed() const { return m_index.memoryUsed(); }

private:
    void indexUpTo(qint64 end, bool atEnd);
    // The bytes in [from, to), copied (a line may cross a block's edge).
    QByteArray bytes(qint64 from, qint64 to) const;
    // Decodes the shown bytes in [from, to), each piece between two forced ends alone.
    QString decode(qint64 from, qint64 to) const;
    // The same appended to `out`: a long text is made without a string per line.
    void appendDecoded(qint64 from, qint64 to, QString& out) const;
    // Appends the text of the bytes in [from, to), read in place within one block.
    void appendPiece(qint64 from, qint64 to, QString& out) const;
    // Appends `length` shown characters of `line` from shown column `from` (both
    // within the line, whose shown length is `shownLength`).
    void appendLineText(qint64 line, qint64 from, qint64 length, qint64 shownLength,
                        QString& out) const;
    // Where the line's text ends in the bytes.
    qint64 lineByteEnd(qint64 line) const;

    const QList<QByteArray>* m_blocks = nullptr;
    qint64 m_blockBytes = 1;
    LineIndex m_index;
    // Where a cut character was shown byte by byte: decoding never joins across them.
    std::vector<qint64> m_forcedEnds;
};

}  // namespace qv
