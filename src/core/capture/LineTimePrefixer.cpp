#include "capture/LineTimePrefixer.h"

#include "capture/ArrivalTimes.h"

namespace qv {

QByteArray LineTimePrefixer::prefix(qint64 ms)
{
    QByteArray text = "[+" + QByteArray::number(ms / 1000) + '.';
    const QByteArray fraction = QByteArray::number(ms % 1000);
    text.append(3 - fraction.size(), '0');
    return text + fraction + "] ";
}

void LineTimePrefixer::startLine(qint64 byte, QByteArray& out)
{
    m_atLineStart = false;
    const qint64 ms = m_times.timeOfByte(byte);
    if (ms >= 0) out.append(prefix(ms));
}

void LineTimePrefixer::apply(QByteArrayView bytes, QByteArray& out)
{
    const qint64 base = m_at;
    qint64 copied = base;  // stream position up to which `bytes` is in `out`
    // Text from `copied` up to `end`: a line starts at its first byte.
    const auto copyText = [&](qint64 end) {
        if (end <= copied) return;
        if (m_atLineStart) startLine(copied, out);
        out.append(bytes.sliced(copied - base, end - copied));
        copied = end;
    };
    m_breaks.read(
        bytes, base,
        [&](qint64 position) {
            copyText(position);
            // A break right after a break: the empty line between starts here.
            if (m_atLineStart) startLine(position, out);
            out.append(bytes[position - base]);
            copied = position + 1;
            m_atLineStart = true;
        },
        [&](qint64 position) {
            out.append(bytes[position - base]);
            copied = position + 1;
        });
    copyText(base + bytes.size());
    m_at = base + bytes.size();
}

}  // namespace qv
