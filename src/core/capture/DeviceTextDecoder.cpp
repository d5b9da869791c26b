#include "capture/DeviceTextDecoder.h"

#include <algorithm>
#include <array>

#include "capture/LineBreaks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// Windows-1252 for 0x80 to 0x9F; the undefined bytes stay the C1 controls they are.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The bytes that show as themselves: printable ASCII, tab, LF and CR.
constexpr std::array<bool, 256> kPassesThrough = [] {
    std::array<bool, 256> table{};
    for (int b = 0x20; b < 0x7F; ++b) table[std::size_t(b)] = true;
    table['\t'] = table['\n'] = table['\r'] = true;
    return table;
}();

// How many bytes the sequence led by `lead` has (0: not a lead byte), and the
// range its second byte must fall in (which rules out overlong forms,
// surrogates and code points above U+10FFFF).
int sequenceLength(unsigned char lead, unsigned char& secondMin, unsigned char& secondMax)
{
    secondMin = 0x80;
    secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0) secondMin = 0xA0;
        if (lead == 0xED) secondMax = 0x9F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) secondMin = 0x90;
        if (lead == 0xF4) secondMax = 0x8F;
        return 4;
    }
    return 0;
}

}  // namespace

qsizetype DeviceTextDecoder::plainRunLength(const unsigned char* bytes, qsizetype size)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen at a time: a byte passes unless it is below 0x20 (tab, LF and CR
    // aside), DEL, or 0x80 and above (negative as a signed byte).
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i del = _mm_set1_epi8(0x7F);
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i ends = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, cr));
        const __m128i low = _mm_andnot_si128(ends, _mm_cmplt_epi8(v, space));
        const int stops = _mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(v, del)));
        if (stops != 0) return i + __builtin_ctz(static_cast<unsigned>(stops));
    }
#endif
    while (i < size && kPassesThrough[bytes[i]]) ++i;
    return i;
}

qsizetype DeviceTextDecoder::cutTail(QByteArrayView bytes)
{
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype k = 1; k <= std::min<qsizetype>(3, size); ++k) {
        const unsigned char lead = data[size - k];
        if (isContinuation(lead)) continue;
        unsigned char secondMin = 0, secondMax = 0;
        const int length = sequenceLength(lead, secondMin, secondMax);
        if (length <= k) return 0;
        if (k >= 2 && (data[size - k + 1] < secondMin || data[size - k + 1] > secondMax)) return 0;
        return k;
    }
    return 0;
}

char16_t DeviceTextDecoder::singleByteCharacter(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0) return kWindows1252High[byte - 0x80];
    return visible(byte);
}

char16_t DeviceTextDecoder::visible(char16_t c)
{
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return char16_t(0x2400 + c);
    if (c == 0x7F) return 0x2421;
    return c;
}

namespace {

// Where a decoded run goes: appended to a string, or only counted.
struct AppendTo {
    QString& out;
    void plain(const unsigned char* bytes, qsizetype n)
    {
        out.append(QLatin1StringView(reinterpret_cast<const char*>(bytes), n));
    }
    void unit(char16_t c) { out.append(QChar(c)); }
};

struct CountUnits {
    qint64 units = 0;
    void plain(const unsigned char*, qsizetype n) { units += n; }
    void unit(char16_t) { ++units; }
};

// Decodes `bytes` from the start; returns how many were consumed. A cut
// sequence at the end is left unconsumed when `atEnd` is false.
template <typename Out>
qsizetype decodeRunInto(const unsigned char* bytes, qsizetype size, bool atEnd, Out& out)
{
    qsizetype i = 0;
    while (i < size) {
        // Runs of printable ASCII, tabs and line ends go straight through.
        const qsizetype run = i + DeviceTextDecoder::plainRunLength(bytes + i, size - i);
        if (run > i) {
            out.plain(bytes + i, run - i);
            i = run;
            continue;
        }
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.unit(DeviceTextDecoder::visible(lead));
            ++i;
            continue;
        }
        unsigned char secondMin = 0, secondMax = 0;
        const int length = sequenceLength(lead, secondMin, secondMax);
        if (length == 0) {
            out.unit(DeviceTextDecoder::singleByteCharacter(lead));
            ++i;
            continue;
        }
        // Check as much of the sequence as is here.
        int good = 1;
        while (good < length && i + good < size) {
            const unsigned char b = bytes[i + good];
            const bool fits = good == 1 ? (b >= secondMin && b <= secondMax) : isContinuation(b);
            if (!fits) break;
            ++good;
        }
        if (good < length) {
            if (i + good == size && !atEnd) return i;  // cut by the read: wait for the rest
            out.unit(DeviceTextDecoder::singleByteCharacter(lead));
            ++i;
            continue;
        }
        char32_t code = lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) code = (code << 6) | (bytes[i + k] & 0x3F);
        if (code >= 0x10000) {
            out.unit(QChar::highSurrogate(code));
            out.unit(QChar::lowSurrogate(code));
        } else {
            out.unit(DeviceTextDecoder::visible(char16_t(code)));
        }
        i += length;
    }
    return i;
}

}  // namespace

qsizetype DeviceTextDecoder::decodeRun(const unsigned char* bytes, qsizetype size, bool atEnd,
                                       QString& out)
{
    AppendTo to{out};
    return decodeRunInto(bytes, size, atEnd, to);
}

QString DeviceTextDecoder::decodeWhole(QByteArrayView bytes)
{
    if (plainRunLength(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) ==
        bytes.size())
        return QString::fromLatin1(bytes.data(), bytes.size());
    QString out;
    decodeWholeInto(bytes, out);
    return out;
}

void DeviceTextDecoder::decodeWholeInto(QByteArrayView bytes, QString& out)
{
    out.resize(0);
    appendWhole(bytes, out);
}

void DeviceTextDecoder::appendWhole(QByteArrayView bytes, QString& out)
{
    AppendTo to{out};
    decodeRunInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true, to);
}

qsizetype DeviceTextDecoder::countUnits(QByteArrayView bytes, bool atEnd, qint64& units)
{
    CountUnits count;
    const qsizetype used = decodeRunInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         bytes.size(), atEnd, count);
    units = count.units;
    return used;
}

void DeviceTextDecoder::decode(QByteArrayView bytes, QString& out)
{
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype size = bytes.size();
    if (size == 0) return;
    if (out.isEmpty()) out.reserve(size + m_pendingSize);
    if (m_pendingSize > 0) {
        // The cut sequence with the bytes that may complete it (a sequence has at most 4).
        unsigned char joined[8];
        int n = 0;
        for (int k = 0; k < m_pendingSize; ++k) joined[n++] = m_pending[k];
        const qsizetype borrowed = std::min<qsizetype>(size, 4 - m_pendingSize);
        for (qsizetype k = 0; k < borrowed; ++k) joined[n++] = data[k];
        const qsizetype used = decodeRun(joined, n, false, out);
        if (used == 0) {
            // Still cut: every new byte continues it, and there are fewer than it needs.
            for (qsizetype k = 0; k < borrowed; ++k) m_pending[m_pendingSize++] = data[k];
            return;
        }
        // Decoding stops at most at a cut sequence that starts among the new bytes;
        // from there the new bytes are read again below.
        const qsizetype fromData = used - m_pendingSize;
        m_pendingSize = 0;
        data += fromData;
        size -= fromData;
    }
    const qsizetype used = decodeRun(data, size, false, out);
    for (qsizetype k = used; k < size; ++k) m_pending[m_pendingSize++] = data[k];
}

void DeviceTextDecoder::finish(QString& out)
{
    for (int k = 0; k < m_pendingSize; ++k) out.append(QChar(singleByteCharacter(m_pending[k])));
    m_pendingSize = 0;
}

void DeviceTextDecoder::decodeLines(QByteArrayView bytes, qint64 at, LineBreaks& breaks,
                                    QString& out)
{
    qsizetype textFrom = 0;
    breaks.read(
        bytes, at,
        [&](qint64 position) {
            const qsizetype end = qsizetype(position - at);
            decode(bytes.sliced(textFrom, end - textFrom), out);
            finish(out);
            out.append(QLatin1Char('\n'));
            textFrom = end + 1;
        },
        [&](qint64 position) { textFrom = qsizetype(position - at) + 1; });
    decode(bytes.sliced(textFrom), out);
}

}  // namespace qv
