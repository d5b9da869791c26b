#include "capture/Journal.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "system/Clock.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace qv {

namespace {

// Enough copies for any number of connections within one second.
constexpr int kMaxCopies = 9999;
// How often a running background sync is looked at.
constexpr int kSyncPollMs = 20;

// The system's words for a failed file call: errno when the call left one, else
// what the file reported.
QString reasonFor(int systemError, const QFileDevice& file)
{
    if (systemError != 0) return qt_error_string(systemError);
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty())
        return file.errorString();
    return qt_error_string(EIO);
}

// Makes the folder and the folders above it as needed. Returns 0, or the system's
// error number for the first folder that could not be made.
int makeFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir()) return 0;
#ifdef Q_OS_UNIX
    const QString parent = info.path();
    if (parent != path && !QFileInfo::exists(parent)) {
        if (const int error = makeFolder(parent)) return error;
    }
    // Captures may hold what a customer's phone printed: for this user's eyes only.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) return 0;
    const int error = errno;
    if (error == EEXIST) return QFileInfo(path).isDir() ? 0 : ENOTDIR;
    return error;
#else
    return QDir().mkpath(path) ? 0 : ENOENT;
#endif
}

// Puts a file's bytes (and, when named, its folder's entries) on the disk. Returns 0
// or the system's error number. Safe on any thread.
int syncToDisk(int fd, const QByteArray& folder)
{
#if defined(Q_OS_UNIX)
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        // EINVAL and ENOTSUP: a file system that cannot sync; the bytes are still
        // with the system. Anything else (EIO, ENOSPC) lost bytes.
        return errno;
    }
    struct stat status {};
    // Removed under us: what is written now would vanish with the last close.
    if (::fstat(fd, &status) == 0 && status.st_nlink == 0) return ENOENT;
    if (!folder.isEmpty()) {
        // The new file's name must survive a power cut too.
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return 0;
#elif defined(Q_OS_WIN)
    Q_UNUSED(folder);
    return ::_commit(fd) == 0 ? 0 : errno;
#else
    Q_UNUSED(fd);
    Q_UNUSED(folder);
    return 0;
#endif
}

}  // namespace

Journal::Journal(const QString& folder, const Clock& clock, QObject* parent)
    : QObject(parent), m_index(folder), m_clock(clock)
{
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_syncTimer, &QTimer::timeout, this, &Journal::onSyncTimer);
}

Journal::~Journal()
{
    if (m_open) end(m_clock.now());
}

QString Journal::filePath() const
{
    return m_fileName.isEmpty() ? QString() : m_index.pathOf(m_fileName);
}

bool Journal::begin(const QString& portName, const QDateTime& start)
{
    if (m_open) end(start);
    if (m_backgroundSync.valid()) m_backgroundSync.wait();  // of a journal that failed
    m_backgroundSync = std::future<int>();
    m_unsynced = false;
    m_lastSyncStart.invalidate();
    m_failed = false;
    m_folderSynced = false;
    m_bytes = 0;
    m_syncedBytes = 0;
    m_fileName.clear();
    m_open = true;  // the capture is on, whether or not its journal can be written

    if (const int error = makeFolder(m_index.folder())) {
        fail(qt_error_string(error));
        return false;
    }
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        const QString name = JournalIndex::journalFileName(start, portName, copy);
        const QString path = m_index.pathOf(name);
        const QFileInfo existing(path);
        if (existing.exists() || existing.isSymLink()) continue;
        m_file.setFileName(path);
        errno = 0;
        // NewOnly: never write into a file that appeared meanwhile.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            m_fileName = name;
            break;
        }
        const int error = errno;
        if (error == EEXIST) continue;
        fail(reasonFor(error, m_file));
        return false;
    }
    if (m_fileName.isEmpty()) {
        fail(qt_error_string(EEXIST));
        return false;
    }

#ifdef Q_OS_UNIX
    // Tells other programs (and our own index) that the journal is being written;
    // the system drops the lock when the program ends, however it ends.
    ::flock(m_file.handle(), LOCK_EX | LOCK_NB);
#endif

    JournalEntry entry;
    entry.fileName = m_fileName;
    entry.start = start;
    entry.port = portName;
    // Without its times the journal still holds the whole capture.
    m_times.begin(filePath());

    // The index is a summary that can be rebuilt from the files: a failure to
    // write it costs nothing of the capture.
    m_index.recordBegun(entry);
    return true;
}

void Journal::append(QByteArrayView bytes)
{
    if (!m_open || m_failed || bytes.isEmpty()) return;
    m_times.read(m_bytes, m_clock.monotonicMs());
    errno = 0;
    const qint64 written = m_file.write(bytes.data(), bytes.size());
    if (written > 0) m_bytes += written;
    if (written != bytes.size()) {
        fail(reasonFor(errno, m_file));
        return;
    }
    if (!m_unsynced) {
        m_unsynced = true;
        if (!m_syncTimer.isActive()) m_syncTimer.start(static_cast<int>(untilNextSync()));
    }
}

qint64 Journal::untilNextSync() const
{
    // One sync an interval while bytes keep coming: the first bytes after a quiet
    // spell go to the disk at once, and no byte waits longer than an interval
    // and one sync.
    if (!m_lastSyncStart.isValid()) return 0;
    return qMax<qint64>(0, m_syncIntervalMs - m_lastSyncStart.elapsed());
}

void Journal::onSyncTimer()
{
    if (!m_open || m_failed) return;
    if (m_backgroundSync.valid()) {
        if (m_backgroundSync.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            m_syncTimer.start(kSyncPollMs);
            return;
        }
        if (!finishBackgroundSync()) return;
    }
    if (!m_unsynced) return;
    const qint64 left = untilNextSync();
    if (left > 0) {
        m_syncTimer.start(static_cast<int>(left));
        return;
    }
    startBackgroundSync();
}

void Journal::startBackgroundSync()
{
#ifdef Q_OS_UNIX
    // A descriptor of its own, so that closing the journal meanwhile cannot hand
    // the sync another file's number.
    const int fd = ::fcntl(m_file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        syncHere();
        return;
    }
    const QByteArray folder = m_folderSynced ? QByteArray() : QFile::encodeName(m_index.folder());
    try {
        m_backgroundSync = std::async(std::launch::async, [fd, folder] {
            const int error = syncToDisk(fd, folder);
            ::close(fd);
            return error;
        });
    } catch (const std::system_error&) {  // no thread to be had
        ::close(fd);
        syncHere();
        return;
    }
    m_backgroundTarget = m_bytes;
    m_unsynced = false;
    m_lastSyncStart.start();
    m_syncTimer.start(kSyncPollMs);
#else
    syncHere();
#endif
}

bool Journal::finishBackgroundSync()
{
    if (!m_backgroundSync.valid()) return true;
    const int error = m_backgroundSync.get();  // waits when still running
    return takeSyncOutcome(error, m_backgroundTarget);
}

bool Journal::syncHere()
{
    m_syncTimer.stop();
    m_unsynced = false;
    m_lastSyncStart.start();
    const QByteArray folder = m_folderSynced ? QByteArray() : QFile::encodeName(m_index.folder());
    return takeSyncOutcome(syncToDisk(m_file.handle(), folder), m_bytes);
}

bool Journal::takeSyncOutcome(int systemError, qint64 syncedBytes)
{
    if (m_failed) return false;
    if (systemError != 0) {
        fail(qt_error_string(systemError));
        return false;
    }
    m_folderSynced = true;
    m_syncedBytes = qMax(m_syncedBytes, syncedBytes);
    return true;
}

void Journal::markReconnect()
{
    if (m_open && !m_failed) m_times.reconnect(m_bytes);
}

void Journal::sync()
{
    if (!m_open || m_failed) return;
    if (!finishBackgroundSync()) return;
    if (m_syncedBytes == m_bytes && m_folderSynced) return;
    syncHere();
}

void Journal::end(const QDateTime& endTime)
{
    if (!m_open) return;
    if (!m_failed && finishBackgroundSync()) syncHere();
    closeFile();
    m_open = false;
    // Ended by its own program, even after a failure: the file holds what it holds,
    // and it is no lost capture to offer back.
    if (!m_fileName.isEmpty()) m_index.recordEnded(m_fileName, endTime, m_bytes);
}

void Journal::markSaved(const QString& savedAs, qint64 savedBytes)
{
    if (m_fileName.isEmpty()) return;
    m_index.markSaved(m_fileName, savedAs, savedBytes);
}

void Journal::closeFile()
{
    m_syncTimer.stop();
    m_unsynced = false;
    m_times.end();
    if (m_file.isOpen()) m_file.close();  // also drops the lock
}

void Journal::fail(const QString& reason)
{
    if (m_failed) return;
    m_failed = true;
    closeFile();
    Q_EMIT failed(reason);
}

}  // namespace qv
