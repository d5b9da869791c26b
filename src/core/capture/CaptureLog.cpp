/*
 * Keeps the device's bytes in a list of blocks of at most kBlockBytes, filling the last block
 * before starting another, and lets ConsoleText index them in place through a pointer to that
 * list. store() appends and signals. append() then shows the new bytes, while appendUnshown()
 * leaves that to a later append or showPending(). showSlices() hands bytes to the text kSliceBytes
 * at a time and resumes on a timer once its budget is spent; finishShowing() shows the rest at
 * once, a cut character included.
 */
#include "capture/CaptureLog.h"

#include <QElapsedTimer>
#include <algorithm>

namespace qv {

CaptureLog::CaptureLog(QObject* parent) : QObject(parent)
{
    // A zero-interval single-shot timer lets the rest of a large read be shown on the next
    // event-loop turn.
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &CaptureLog::showSlices);
    // The text reads the blocks through this pointer, so m_blocks must stay the same object for
    // the log's life.
    m_text.showBytes(&m_blocks, kBlockBytes);
}

QByteArray CaptureLog::bytes(qint64 from, qint64 length) const
{
    // from is clamped to the stored range, and a negative or too long length means the rest.
    from = std::clamp<qint64>(from, 0, m_byteCount);
    if (length < 0 || length > m_byteCount - from) length = m_byteCount - from;
    // A whole full block is never written again: it is shared, not copied (a
    // journal read back is appended a block at a time, and each goes to the
    // fault checks, which may lag behind).
    if (length == kBlockBytes && from % kBlockBytes == 0) {
        const QByteArray& block = m_blocks.at(from / kBlockBytes);
        if (block.size() == kBlockBytes) return block;
    }
    QByteArray out;
    out.reserve(length);
    qint64 at = 0;
    // `at` is each block's first byte. Once a block is copied from, from advances, so later blocks
    // are read from offset 0. E.g. from 1048570 with length 10: 6 bytes end block 0 and 4 start
    // block 1.
    for (const QByteArray& block : m_blocks) {
        if (length == 0) break;
        const qint64 end = at + block.size();
        if (end > from) {
            const qint64 offset = from - at;
            const qint64 n = std::min<qint64>(length, block.size() - offset);
            out.append(block.constData() + offset, n);
            from += n;
            length -= n;
        }
        at = end;
    }
    return out;
}

void CaptureLog::store(QByteArrayView bytes)
{
    const qint64 from = m_byteCount;
    while (!bytes.isEmpty()) {
        if (m_blocks.isEmpty() || m_blocks.last().size() >= kBlockBytes) {
            m_blocks.append(QByteArray());
            // Reserving a whole block keeps later appends to it from reallocating.
            m_blocks.last().reserve(kBlockBytes);
        }
        QByteArray& block = m_blocks.last();
        const qsizetype n = std::min<qsizetype>(bytes.size(), kBlockBytes - block.size());
        block.append(bytes.first(n));
        bytes = bytes.sliced(n);
        m_byteCount += n;
    }
    if (m_introShown) {
        // The first stored bytes point the text back at the blocks, replacing the intro.
        m_introShown = false;
        m_text.showBytes(&m_blocks, kBlockBytes);
        Q_EMIT introReplaced();
    }
    Q_EMIT bytesAppended(from, m_byteCount - from);
}

void CaptureLog::append(QByteArrayView bytes)
{
    if (!bytes.isEmpty()) store(bytes);
    showPending();
}

void CaptureLog::appendUnshown(QByteArrayView bytes)
{
    if (!bytes.isEmpty()) store(bytes);
}

void CaptureLog::showPending()
{
    // Text is shown in order: while an earlier read is still being shown, this one waits.
    if (m_shownUpTo < m_byteCount && !m_nextSlice.isActive()) showSlices();
}

void CaptureLog::showSlices()
{
    QElapsedTimer spent;
    spent.start();
    // At least one slice is shown per call, so a budget of 0 still moves on. E.g. with 1 MiB
    // pending there are four slices of 256 KiB; if 10 ms have passed after the second, the other
    // two wait for the timer.
    while (m_shownUpTo < m_byteCount) {
        showSlice(std::min<qint64>(kSliceBytes, m_byteCount - m_shownUpTo));
        if (m_shownUpTo < m_byteCount && spent.elapsed() >= m_sliceBudgetMs) {
            m_nextSlice.start();
            return;
        }
    }
}

void CaptureLog::showSlice(qint64 length)
{
    m_shownUpTo += length;
    // Not at the end: a character cut at m_shownUpTo stays unshown until its bytes arrive or
    // finishShowing() runs.
    m_text.showUpTo(m_shownUpTo, false);
}

void CaptureLog::finishShowing()
{
    m_nextSlice.stop();
    m_shownUpTo = m_byteCount;
    // Passing true lets the index take a trailing cut character as it stands.
    m_text.showUpTo(m_byteCount, true);
}

void CaptureLog::clear()
{
    m_nextSlice.stop();
    m_blocks.clear();
    // The arrival times are tied to byte positions, so they go with the bytes.
    m_times.clear();
    m_byteCount = 0;
    m_shownUpTo = 0;
    m_introShown = false;
    m_text.showBytes(&m_blocks, kBlockBytes);
    Q_EMIT cleared();
}

void CaptureLog::showIntro(const QString& intro)
{
    // Once device bytes exist, no intro is shown; clear() makes it possible again.
    if (hasDeviceBytes()) return;
    m_text.setText(intro);
    m_introShown = true;
}

bool CaptureLog::appendToIntro(const QString& more)
{
    if (!m_introShown) return false;
    m_text.append(more);
    return true;
}

void CaptureLog::load(const QByteArray& bytes)
{
    // clear() emits cleared() first, then append() emits bytesAppended() for the whole capture.
    clear();
    append(bytes);
    finishShowing();
}

}  // namespace qv
