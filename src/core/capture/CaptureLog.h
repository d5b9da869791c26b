#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include "capture/ArrivalTimes.h"
#include "capture/ConsoleText.h"

namespace qv {

// The capture: the device's bytes exactly as received, held once, and the text
// the console shows for them (ConsoleText: a line index over those same bytes,
// decoded only where read). Saving and the journal read the bytes.
//
// The text follows the bytes a slice at a time: a large read is indexed in
// slices of at most kSliceBytes, and when that has taken the slice budget the
// rest waits for the next turn of the event loop. The bytes themselves are
// always complete: a save reads every byte received up to the moment it starts.
//
// Before any device byte, the text may hold an introduction (the console's
// usage text and waiting block); the first device bytes replace it.
class CaptureLog : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kBlockBytes = 1024 * 1024;
    static constexpr qsizetype kSliceBytes = 256 * 1024;
    static constexpr int kSliceBudgetMs = 10;

    explicit CaptureLog(QObject* parent = nullptr);

    // The device's bytes.
    qint64 byteCount() const { return m_byteCount; }
    bool hasDeviceBytes() const { return m_byteCount > 0; }
    // The bytes from `from` on, `length` of them (clamped). Exactly one whole
    // block comes shared with the log rather than copied.
    QByteArray bytes(qint64 from = 0, qint64 length = -1) const;
    // The bytes as blocks, shared with the log (cheap): a snapshot for a writer.
    QList<QByteArray> blocks() const { return m_blocks; }

    // When the bytes arrived (recorded by whoever appends them); emptied with the log.
    ArrivalTimes& times() { return m_times; }
    const ArrivalTimes& times() const { return m_times; }

    // What the console shows.
    const ConsoleText& text() const { return m_text; }
    // Bytes received whose text is not shown yet.
    qint64 unshownBytes() const { return m_byteCount - m_shownUpTo; }
    bool introShown() const { return m_introShown; }

    // Commands.
    void append(QByteArrayView bytes);
    // Keeps the bytes without showing them yet: their text follows at the next
    // append or showPending() (a fast device read between two polls).
    void appendUnshown(QByteArrayView bytes);
    void showPending();
    // Shows every byte received (at a disconnect): a character left cut by the
    // line's end shows byte by byte; its bytes are in the log either way.
    void finishShowing();
    // Empties the log and the text.
    void clear();
    // With no device bytes: the text becomes `intro`, which the first device bytes replace.
    void showIntro(const QString& intro);
    // Adds to the introduction while it is shown; false (and nothing added) otherwise.
    bool appendToIntro(const QString& more);
    // Replaces the log with `bytes` (a capture read back), shown at once.
    void load(const QByteArray& bytes);

    // How long showing a read may take before the rest waits for the next turn
    // (kSliceBudgetMs unless set; 0 shows one slice per turn).
    void setSliceBudget(int ms) { m_sliceBudgetMs = ms; }

Q_SIGNALS:
    // Raw bytes were added at the end of the log (`from` is where they start).
    void bytesAppended(qint64 from, qint64 count);
    // The introduction gave way to the device's first bytes.
    void introReplaced();
    // The log was emptied or replaced.
    void cleared();

private:
    void store(QByteArrayView bytes);
    void showSlices();
    void showSlice(qint64 length);

    QList<QByteArray> m_blocks;
    qint64 m_byteCount = 0;
    qint64 m_shownUpTo = 0;  // bytes handed to the text so far
    ConsoleText m_text;
    ArrivalTimes m_times;
    bool m_introShown = false;
    QTimer m_nextSlice;
    int m_sliceBudgetMs = kSliceBudgetMs;
};

}  // namespace qv
