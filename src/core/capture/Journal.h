#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <future>

#include "capture/JournalIndex.h"
#include "capture/TimesSidecar.h"

namespace qv {

class Clock;

// The capture journal: every byte a connection receives, appended as it comes to a
// file of its own in the captures folder ("YYYY-MM-DD HH-MM-SS <port>.raw") and
// recorded in the folder's index.
//
// Each append goes to the system at once (an unbuffered write), so a crash or a
// kill of the program loses nothing that was appended. While bytes arrive the file
// is synced to the disk (fdatasync) once a second, the first bytes after a quiet
// spell at once, on a thread of its own so that a slow disk never holds up the
// caller, and at once by sync() and end(): a power cut loses about the last second.
//
// A line that fails and comes back (an adapter pulled and put back) is the same
// capture: keep the journal open, call sync() when the line fails and go on
// calling append() once it is back; only end() closes the file.
//
// Nothing here ever stops a capture: when the journal cannot be written (a folder
// that cannot be written, a full disk, a file removed under it) it turns itself off
// until the next begin() and emits failed() once, with the system's reason.
class Journal : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultSyncIntervalMs = 1000;

    // `folder` is the captures folder, made when missing. `clock` dates the end of a
    // journal the destructor has to close.
    Journal(const QString& folder, const Clock& clock, QObject* parent = nullptr);
    ~Journal() override;

    // Starts the journal of a new connection; a journal still open is ended first.
    // The file is never one that exists already: a name taken gets " (2)", " (3)",
    // ... Returns whether the journal is written (false: failed() was emitted).
    bool begin(const QString& portName, const QDateTime& start);
    // The bytes exactly as the line gave them. Ignored when no journal is open or
    // it has failed.
    void append(QByteArrayView bytes);
    // The line came back after a replug: the next bytes are a reconnection's
    // (kept in the journal's times).
    void markReconnect();
    // Puts everything appended so far on the disk now, waiting for it (when the
    // line fails, say).
    void sync();
    // Syncs and closes the journal and records its clean end with its byte count.
    void end(const QDateTime& endTime);

    // Records where the capture of the last journal begun (open or ended) was
    // saved as text, holding `savedBytes` of its bytes; another journal's
    // through JournalIndex::markSaved.
    void markSaved(const QString& savedAs, qint64 savedBytes);

    bool isOpen() const { return m_open; }
    // Open and being written: false once it has failed.
    bool isWriting() const { return m_open && !m_failed; }
    bool hasFailed() const { return m_failed; }
    // The last journal begun: its file name and full path (empty before the first).
    QString fileName() const { return m_fileName; }
    QString filePath() const;
    // Bytes written to the file and bytes known to be on the disk.
    qint64 bytesWritten() const { return m_bytes; }
    qint64 syncedBytes() const { return m_syncedBytes; }

    JournalIndex& index() { return m_index; }
    const JournalIndex& index() const { return m_index; }

    // The least time between two syncs to the disk while bytes arrive.
    void setSyncInterval(int ms) { m_syncIntervalMs = ms; }
    int syncInterval() const { return m_syncIntervalMs; }

Q_SIGNALS:
    // The journal stopped for this capture; `reason` is the system's description.
    void failed(const QString& reason);

private:
    void fail(const QString& reason);
    void closeFile();
    void onSyncTimer();
    void startBackgroundSync();
    // Waits for a background sync and takes its outcome; false when it failed.
    bool finishBackgroundSync();
    bool syncHere();
    bool takeSyncOutcome(int systemError, qint64 syncedBytes);
    // How long until the next sync may start.
    qint64 untilNextSync() const;

    JournalIndex m_index;
    const Clock& m_clock;
    QFile m_file;
    TimesSidecarWriter m_times;  // when each append arrived, beside the file
    QTimer m_syncTimer;
    int m_syncIntervalMs = kDefaultSyncIntervalMs;
    bool m_unsynced = false;  // bytes appended that no sync has covered yet
    QElapsedTimer m_lastSyncStart;
    std::future<int> m_backgroundSync;
    qint64 m_backgroundTarget = 0;
    QString m_fileName;
    bool m_open = false;
    bool m_failed = false;
    bool m_folderSynced = false;
    qint64 m_bytes = 0;
    qint64 m_syncedBytes = 0;
};

}  // namespace qv
