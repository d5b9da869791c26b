#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <deque>
#include <vector>

namespace qv {

// The console's exact text, held compactly, with an index of its line starts.
//
// A long capture is tens of MB of mostly ASCII, so the text lives in blocks of
// kBlockUnits UTF-16 units, each kept as Latin-1 bytes (one byte per unit)
// until a unit above U+00FF lands in it; only that block then turns to UTF-16.
// Positions are UTF-16 offsets, as in a QString of the same text.
//
// The text as shown differs from the exact text in one way: every CR is left
// out, and every LF breaks the line. So CR LF and CR CR LF are one line break,
// LF alone is one, a lone CR shows nothing, and where an append was cut does
// not matter. A "shown position" counts the shown characters, one per line
// break included, which is the text a reader or a copy gets.
class ConsoleStore {
public:
    static constexpr qint64 kBlockUnits = 65536;

    void clear();
    void append(QStringView text);

    // Exact text.
    qint64 size() const { return m_size; }
    QString text() const { return mid(0, m_size); }
    QString mid(qint64 from, qint64 length) const;
    bool contains(QStringView needle) const;

    // Shown text.
    qint64 shownSize() const { return m_size - m_crCount; }
    // The shown characters in [from, to): CRs left out, LF between lines.
    QString shownText(qint64 from, qint64 to) const;
    // Where the shown character at `shownPos` stands in the exact text
    // (size() for the end).
    qint64 exactPosition(qint64 shownPos) const;

    // Lines: line 0 starts the text, line n starts after the n-th LF.
    qint64 lineCount() const { return static_cast<qint64>(m_lines.size()); }
    qint64 lineShownStart(qint64 line) const { return m_lines[std::size_t(line)].shown; }
    // Shown characters on the line, its line break not counted.
    qint64 lineShownLength(qint64 line) const;
    // The line holding shown position `shownPos` (a line's break belongs to it).
    qint64 lineAt(qint64 shownPos) const;
    // `length` shown characters of `line` from shown column `from` (-1: to its end).
    QString lineText(qint64 line, qint64 from = 0, qint64 length = -1) const;

    // The line with the most shown characters (the first of equals).
    qint64 longestLine() const;

    // Bytes held for the text and the index (for measurements).
    std::size_t memoryUsed() const;

private:
    struct Block {
        QByteArray narrow;  // Latin-1 while every unit fits
        QString wide;       // UTF-16 once one does not
        bool isWide = false;
        qint64 crBefore = 0;  // CRs in the text before the block
        qint64 length = 0;
    };
    struct LineStart {
        qint64 exact;  // position after the LF that ends the line before
        qint64 shown;
    };

    // Calls `take(block, offset, count)` for the stored units in [from, from + length).
    // Every block but the last is full, so a position's block is found by division.
    template <typename Take>
    void forEachPiece(qint64 from, qint64 length, Take take) const;
    void storeInLastBlock(const char16_t* units, qint64 count);
    void indexUnits(const char16_t* units, qint64 count);
    // The exact text in [from, to) without its CRs, added to `out`.
    void appendShown(QString& out, qint64 from, qint64 to) const;
    qint64 lineExactEnd(qint64 line) const;

    std::vector<Block> m_blocks;
    std::deque<LineStart> m_lines{LineStart{0, 0}};
    qint64 m_size = 0;
    qint64 m_crCount = 0;
    qint64 m_longestCompletedLine = 0;  // the longest line that has its LF
    qint64 m_longestCompleted = 0;      // and its shown length
};

}  // namespace qv
