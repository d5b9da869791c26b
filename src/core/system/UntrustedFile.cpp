/*
 * Reads a file from a path of unknown origin under a byte bound, and refuses anything that is not
 * a regular file. On Unix it first looks at the path with stat or lstat, then opens it without
 * blocking (and without following a final link unless asked), checks the open descriptor again
 * with fstat, and reads in fixed steps. Elsewhere QFileInfo and QFile do the same checks. Every
 * outcome lands in status, kind, bytes and error, through fail or the success return, and
 * errorString turns them into text afterwards.
 */
#include "system/UntrustedFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

// Read in steps of this much, so that a file whose size the system does not
// know (/proc) costs no more memory than it holds.
constexpr qint64 kStepBytes = 64 * 1024;

#ifdef Q_OS_UNIX
UntrustedFile::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode)) return UntrustedFile::Kind::Regular;
    if (S_ISLNK(mode)) return UntrustedFile::Kind::Link;
    if (S_ISFIFO(mode)) return UntrustedFile::Kind::Fifo;
    if (S_ISDIR(mode)) return UntrustedFile::Kind::Directory;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return UntrustedFile::Kind::Device;
    if (S_ISSOCK(mode)) return UntrustedFile::Kind::Socket;
    return UntrustedFile::Kind::Unknown;
}

// Closes the descriptor on every return from read, including failures after a successful open; -1
// marks that nothing was opened.
struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0) ::close(fd);
    }
};
#endif

}  // namespace

// A negative bound is raised to 0. readStart then yields no bytes, and readAll succeeds only on an
// empty file, since any other size is TooBig.
UntrustedFile::UntrustedFile(const QString& path, qint64 maxBytes, Links links)
    : m_path(path), m_maxBytes(std::max<qint64>(0, maxBytes)), m_links(links)
{
}

UntrustedFile::Status UntrustedFile::readAll() { return read(true); }

UntrustedFile::Status UntrustedFile::readStart() { return read(false); }

UntrustedFile::Kind UntrustedFile::kindAt(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return Kind::Missing;
    return kindOf(status.st_mode);
#else
    const QFileInfo info(path);
    // The link test comes before exists, because a dangling link does not exist for QFileInfo yet
    // must still be reported as a link.
    if (info.isSymLink()) return Kind::Link;
    if (!info.exists()) return Kind::Missing;
    if (info.isDir()) return Kind::Directory;
    return info.isFile() ? Kind::Regular : Kind::Unknown;
#endif
}

// Clears any partial bytes so that bytes() is empty after every failure, and stores the status it
// returns.
UntrustedFile::Status UntrustedFile::fail(Status status, int error)
{
    m_bytes.clear();
    m_error = error;
    return m_status = status;
}

UntrustedFile::Status UntrustedFile::read(bool whole)
{
    m_bytes.clear();
    m_error = 0;
    m_kind = Kind::Missing;
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(m_path);
    // A look first, so that nothing but a regular file is ever opened; the fstat
    // after opening is what decides, without a race.
    struct stat seen {};
    const bool follow = m_links == Links::Follow;
    if ((follow ? ::stat(name.constData(), &seen) : ::lstat(name.constData(), &seen)) != 0) {
        const int error = errno;
        // A link leading nowhere is still a link.
        if (follow && ::lstat(name.constData(), &seen) == 0) m_kind = kindOf(seen.st_mode);
        // Missing only when nothing at all is at the path. A dangling followed link has set
        // Kind::Link above, so it reports Failed with ENOENT.
        return fail(error == ENOENT && m_kind == Kind::Missing ? Status::Missing : Status::Failed,
                    error);
    }
    m_kind = kindOf(seen.st_mode);
    if (m_kind != Kind::Regular) return fail(Status::NotRegular, 0);

    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer if one appears after the
    // look. O_NOCTTY keeps a terminal from becoming the controlling terminal. O_CLOEXEC keeps the
    // descriptor out of executed children.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (!follow) flags |= O_NOFOLLOW;
    FdCloser file{-1};
    do {
        file.fd = ::open(name.constData(), flags);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) {
        const int error = errno;
        // With O_NOFOLLOW, a link at the last path component makes open fail with ELOOP.
        if (error == ELOOP && !follow) {
            m_kind = Kind::Link;  // put there since the look
            return fail(Status::NotRegular, 0);
        }
        return fail(error == ENOENT ? Status::Missing : Status::Failed, error);
    }
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0) return fail(Status::Failed, errno);
    m_kind = kindOf(opened.st_mode);
    if (m_kind != Kind::Regular) return fail(Status::NotRegular, 0);
    // The size is checked before any byte is read, so an oversized file costs no reading.
    // readStart skips this check and stops at the bound instead.
    if (whole && opened.st_size > m_maxBytes) return fail(Status::TooBig, EFBIG);

    // One byte past the bound tells a whole read that the file grew beyond it.
    const qint64 limit = whole ? m_maxBytes + 1 : m_maxBytes;
    qint64 got = 0;
    while (got < limit) {
        // The buffer grows by at most one step at a time, so memory follows what the file actually
        // yields, not the size it reports.
        const qint64 room = std::min(limit - got, kStepBytes);
        m_bytes.resize(got + room);
        const ssize_t n = ::read(file.fd, m_bytes.data() + got, size_t(room));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(Status::Failed, errno);
        if (n == 0) break;
        got += n;
    }
    m_bytes.truncate(got);
    // Catches a file that grew after fstat. With a bound of 100, the loop asks for up to 101
    // bytes, and 101 bytes read means TooBig.
    if (whole && got > m_maxBytes) return fail(Status::TooBig, EFBIG);
    return m_status = Status::Read;
#else
    const QFileInfo info(m_path);
    if (info.isSymLink() && m_links == Links::Refuse) {
        m_kind = Kind::Link;
        return fail(Status::NotRegular, 0);
    }
    if (!info.exists()) return fail(Status::Missing, ENOENT);
    m_kind = info.isFile() ? Kind::Regular : info.isDir() ? Kind::Directory : Kind::Unknown;
    if (m_kind != Kind::Regular) return fail(Status::NotRegular, 0);
    if (whole && info.size() > m_maxBytes) return fail(Status::TooBig, EFBIG);
    QFile file(m_path);
    // QFile gives no errno, so a failed open is reported as EACCES.
    if (!file.open(QIODevice::ReadOnly)) return fail(Status::Failed, EACCES);
    // The same bound-plus-one rule as on Unix, read in a single call.
    m_bytes = file.read(whole ? m_maxBytes + 1 : m_maxBytes);
    if (whole && m_bytes.size() > m_maxBytes) return fail(Status::TooBig, EFBIG);
    return m_status = Status::Read;
#endif
}

QString UntrustedFile::errorString() const
{
    // The status decides first; only NotRegular falls through to describe the kind that was found.
    switch (m_status) {
        case Status::Read:
            return QString();
        case Status::Missing:
            return qt_error_string(ENOENT);
        case Status::TooBig:
            return qt_error_string(EFBIG);
        case Status::Failed:
            return qt_error_string(m_error);
        case Status::NotRegular:
            break;
    }
    switch (m_kind) {
        case Kind::Link:
            return QStringLiteral("Is a symbolic link, which is not followed here");
        case Kind::Fifo:
            return QStringLiteral("Is a named pipe (FIFO), not a file");
        case Kind::Directory:
            return qt_error_string(EISDIR);
        case Kind::Device:
            return QStringLiteral("Is a device, not a file");
        case Kind::Socket:
            return QStringLiteral("Is a socket, not a file");
        default:
            return QStringLiteral("Not a regular file");
    }
}

}  // namespace qv
