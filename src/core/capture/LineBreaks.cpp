/*
 * Finds the next CR or LF for LineBreaks::read, sixteen bytes at a time where SSE2 is built in,
 * then byte by byte for the rest.
 */
#include "capture/LineBreaks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

qsizetype LineBreaks::nextLineEndByte(const char* data, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        // The mask's lowest set bit is the first matching byte of the sixteen.
        if (found != 0) return i + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == '\n' || data[i] == '\r') return i;
    }
    return size;
}

}  // namespace qv
