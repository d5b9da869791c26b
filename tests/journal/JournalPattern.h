#pragma once

// The bytes the journal tests write: every byte value, in an order without a short
// period, so a chunk lost, doubled or moved shows. Byte k can be made on its own.

#include <QByteArray>
#include <QtGlobal>

namespace qv::test {

inline char patternByte(quint64 k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<char>(k & 0xFF);
}

inline QByteArray patternBytes(qint64 offset, qint64 count)
{
    QByteArray bytes(count, '\0');
    for (qint64 i = 0; i < count; ++i) bytes[i] = patternByte(static_cast<quint64>(offset + i));
    return bytes;
}

}  // namespace qv::test
