#include "capture/ConsoleStore.h"

#include <QLatin1StringView>
#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// Reading the whole text in windows this long keeps a search's memory small.
constexpr qint64 kSearchWindow = qint64(1) << 20;

}  // namespace

void ConsoleStore::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_lines.push_back(LineStart{0, 0});
    m_size = 0;
    m_crCount = 0;
    m_longestCompletedLine = 0;
    m_longestCompleted = 0;
}

void ConsoleStore::append(QStringView text)
{
    const char16_t* units = text.utf16();
    qint64 left = text.size();
    while (left > 0) {
        if (m_blocks.empty() || m_blocks.back().length == kBlockUnits) {
            Block block;
            block.crBefore = m_crCount;
            block.narrow.reserve(kBlockUnits);
            m_blocks.push_back(std::move(block));
        }
        const qint64 take = std::min(left, kBlockUnits - m_blocks.back().length);
        storeInLastBlock(units, take);
        indexUnits(units, take);
        units += take;
        left -= take;
    }
}

void ConsoleStore::storeInLastBlock(const char16_t* units, qint64 count)
{
    Block& block = m_blocks.back();
    if (!block.isWide) {
        char16_t all = 0;
        for (qint64 i = 0; i < count; ++i) all |= units[i];
        if (all <= 0xff) {
            const qsizetype at = block.narrow.size();
            block.narrow.resize(at + count);
            char* out = block.narrow.data() + at;
            for (qint64 i = 0; i < count; ++i) out[i] = static_cast<char>(units[i]);
            block.length += count;
            return;
        }
        // A unit that Latin-1 cannot hold: this block, and only this one, turns to UTF-16.
        block.wide.reserve(kBlockUnits);
        block.wide.append(QLatin1StringView(block.narrow.constData(), block.narrow.size()));
        block.narrow = QByteArray();
        block.isWide = true;
    }
    block.wide.append(QStringView(units, count));
    block.length += count;
}

void ConsoleStore::indexUnits(const char16_t* units, qint64 count)
{
    const qint64 at = m_size;
    qint64 crs = m_crCount;
    for (qint64 i = 0; i < count; ++i) {
        const char16_t c = units[i];
        if (c > u'\r') continue;
        if (c == u'\r') {
            ++crs;
        } else if (c == u'\n') {
            const qint64 exactBreak = at + i;
            const qint64 shownBreak = exactBreak - crs;
            const qint64 length = shownBreak - m_lines.back().shown;
            if (length > m_longestCompleted) {
                m_longestCompleted = length;
                m_longestCompletedLine = lineCount() - 1;
            }
            m_lines.push_back(LineStart{exactBreak + 1, shownBreak + 1});
        }
    }
    m_crCount = crs;
    m_size = at + count;
}

template <typename Take>
void ConsoleStore::forEachPiece(qint64 from, qint64 length, Take take) const
{
    if (from < 0 || length <= 0) return;
    std::size_t b = static_cast<std::size_t>(from / kBlockUnits);
    qint64 offset = from - static_cast<qint64>(b) * kBlockUnits;
    while (length > 0 && b < m_blocks.size()) {
        const Block& block = m_blocks[b];
        const qint64 n = std::min(length, block.length - offset);
        if (n <= 0) break;
        take(block, offset, n);
        length -= n;
        offset = 0;
        ++b;
    }
}

QString ConsoleStore::mid(qint64 from, qint64 length) const
{
    from = std::clamp<qint64>(from, 0, m_size);
    length = std::clamp<qint64>(length, 0, m_size - from);
    QString out;
    out.reserve(length);
    forEachPiece(from, length, [&out](const Block& block, qint64 offset, qint64 n) {
        if (block.isWide)
            out.append(QStringView(block.wide).mid(offset, n));
        else
            out.append(QLatin1StringView(block.narrow.constData() + offset, n));
    });
    return out;
}

bool ConsoleStore::contains(QStringView needle) const
{
    if (needle.isEmpty()) return true;
    const qint64 overlap = needle.size() - 1;
    for (qint64 from = 0; from < m_size; from += kSearchWindow) {
        if (mid(from, kSearchWindow + overlap).contains(needle)) return true;
        if (from + kSearchWindow >= m_size) break;
    }
    return false;
}

void ConsoleStore::appendShown(QString& out, qint64 from, qint64 to) const
{
    forEachPiece(from, to - from, [&out](const Block& block, qint64 offset, qint64 n) {
        if (block.isWide) {
            const QStringView units = QStringView(block.wide).mid(offset, n);
            qsizetype run = 0;
            for (qsizetype i = 0; i < units.size(); ++i) {
                if (units[i] != u'\r') continue;
                out.append(units.mid(run, i - run));
                run = i + 1;
            }
            out.append(units.mid(run));
            return;
        }
        const char* bytes = block.narrow.constData() + offset;
        const char* const end = bytes + n;
        while (bytes < end) {
            const void* cr = std::memchr(bytes, '\r', static_cast<std::size_t>(end - bytes));
            const char* stop = cr ? static_cast<const char*>(cr) : end;
            out.append(QLatin1StringView(bytes, stop - bytes));
            bytes = stop + (cr ? 1 : 0);
        }
    });
}

qint64 ConsoleStore::exactPosition(qint64 shownPos) const
{
    if (shownPos >= shownSize()) return m_size;
    shownPos = std::max<qint64>(shownPos, 0);
    // Counting starts at the line's start, or at a later block edge before the
    // character sought, so that it never reads more than a line or a block.
    const LineStart& line = m_lines[std::size_t(lineAt(shownPos))];
    qint64 at = line.exact;
    qint64 shown = line.shown;
    auto block = std::upper_bound(m_blocks.begin(), m_blocks.end(), shownPos,
                                  [this](qint64 wanted, const Block& b) {
                                      const qint64 first = (&b - m_blocks.data()) * kBlockUnits;
                                      return wanted < first - b.crBefore;
                                  });
    if (block != m_blocks.begin()) {
        --block;
        const qint64 first = (&*block - m_blocks.data()) * kBlockUnits;
        if (first > at) {
            at = first;
            shown = first - block->crBefore;
        }
    }
    qint64 found = m_size;
    forEachPiece(at, m_size - at, [&](const Block& b, qint64 offset, qint64 n) {
        if (found < m_size) return;
        for (qint64 i = 0; i < n; ++i) {
            const char16_t unit = b.isWide ? b.wide.at(offset + i).unicode()
                                           : static_cast<uchar>(b.narrow.at(offset + i));
            if (unit == u'\r') continue;
            if (shown == shownPos) {
                found = at + i;
                return;
            }
            ++shown;
        }
        at += n;
    });
    return found;
}

QString ConsoleStore::shownText(qint64 from, qint64 to) const
{
    from = std::clamp<qint64>(from, 0, shownSize());
    to = std::clamp<qint64>(to, from, shownSize());
    QString out;
    if (from == to) return out;
    const qint64 exactFrom = exactPosition(from);
    const qint64 exactTo = exactPosition(to);
    out.reserve(to - from);
    appendShown(out, exactFrom, exactTo);
    return out;
}

qint64 ConsoleStore::lineExactEnd(qint64 line) const
{
    return line + 1 < lineCount() ? m_lines[std::size_t(line + 1)].exact - 1 : m_size;
}

qint64 ConsoleStore::lineShownLength(qint64 line) const
{
    const qint64 end =
        line + 1 < lineCount() ? m_lines[std::size_t(line + 1)].shown - 1 : shownSize();
    return end - m_lines[std::size_t(line)].shown;
}

qint64 ConsoleStore::lineAt(qint64 shownPos) const
{
    auto after =
        std::upper_bound(m_lines.begin(), m_lines.end(), shownPos,
                         [](qint64 wanted, const LineStart& line) { return wanted < line.shown; });
    if (after == m_lines.begin()) return 0;
    return static_cast<qint64>(after - m_lines.begin()) - 1;
}

QString ConsoleStore::lineText(qint64 line, qint64 from, qint64 length) const
{
    if (line < 0 || line >= lineCount()) return QString();
    const qint64 shownLength = lineShownLength(line);
    from = std::clamp<qint64>(from, 0, shownLength);
    const qint64 n = length < 0 ? shownLength - from : std::min(length, shownLength - from);
    if (n <= 0) return QString();
    const LineStart& start = m_lines[std::size_t(line)];
    // Most lines have their CRs (if any) just before their LF: then a shown
    // column is the same column of the exact text.
    const qint64 crs = lineExactEnd(line) - start.exact - shownLength;
    if (crs == 0 || mid(lineExactEnd(line) - crs, crs).count(QLatin1Char('\r')) == crs)
        return mid(start.exact + from, n);
    return shownText(start.shown + from, start.shown + from + n);
}

qint64 ConsoleStore::longestLine() const
{
    const qint64 last = lineCount() - 1;
    return lineShownLength(last) > m_longestCompleted ? last : m_longestCompletedLine;
}

std::size_t ConsoleStore::memoryUsed() const
{
    std::size_t bytes = m_blocks.capacity() * sizeof(Block) + m_lines.size() * sizeof(LineStart);
    for (const Block& block : m_blocks) {
        bytes += block.isWide ? std::size_t(block.wide.capacity()) * sizeof(QChar)
                              : std::size_t(block.narrow.capacity());
    }
    return bytes;
}

}  // namespace qv
