#include "serial/PortClaims.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <memory>
#endif

namespace qv {

namespace {

// A command name is at most 16 bytes; /proc files claim to be empty, so the
// bound is what stops the read.
constexpr qint64 kMaxCommBytes = 64;
// Qt's lock holds a pid, a program name and a host name; older ones ten digits.
constexpr qint64 kMaxLockBytes = 4096;

QString commandName(const QString& procRoot, qint64 pid)
{
    UntrustedFile comm(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/comm"),
                       kMaxCommBytes);
    if (comm.readStart() != UntrustedFile::Status::Read) return QString();
    const QByteArray& bytes = comm.bytes();
    return QString::fromLocal8Bit(bytes.left(bytes.indexOf('\n'))).trimmed();
}

}  // namespace

QString describeHolder(const PortHolder& holder)
{
    const QString pid = QStringLiteral("pid ") + QString::number(holder.pid);
    return holder.name.isEmpty() ? pid : holder.name + QStringLiteral(" (") + pid + u')';
}

QStringList describeHolders(const QList<PortHolder>& holders)
{
    QStringList names;
    for (const PortHolder& h : holders) names.append(describeHolder(h));
    return names;
}

QString serialSystemLocation(const QString& portName)
{
    if (portName.startsWith(u'/') || portName.startsWith(QLatin1String("./")) ||
        portName.startsWith(QLatin1String("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

QString serialLockFilePath(const QString& systemLocation, const QStringList& directories)
{
    // Qt names the lock after the path without "/dev/", every '/' made '_'.
    QString name = systemLocation;
    if (name.startsWith(QLatin1String("/dev/"))) name.remove(0, 5);
    name.replace(u'/', u'_');
    name.prepend(QStringLiteral("/LCK.."));
    for (const QString& dir : directories) {
        const QFileInfo info(dir);
        if (!info.isReadable()) continue;
        if (QFileInfo::exists(dir + name) || info.isWritable()) {
            const QString real = info.canonicalFilePath();
            return (real.isEmpty() ? dir : real) + name;
        }
    }
    return QString();
}

QString serialLockFilePath(const QString& systemLocation)
{
    // QSerialPort's own list, in its order.
    static const QStringList directories = {QStringLiteral("/var/lock"),
                                            QStringLiteral("/etc/locks"),
                                            QStringLiteral("/var/spool/locks"),
                                            QStringLiteral("/var/spool/uucp"),
                                            QStringLiteral("/tmp"),
                                            QStringLiteral("/var/tmp"),
                                            QStringLiteral("/var/lock/lockdev"),
                                            QStringLiteral("/run/lock")};
    return serialLockFilePath(systemLocation, directories);
}

#ifdef Q_OS_LINUX
namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool isNumber(const char* s)
{
    if (!*s) return false;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return false;
    }
    return true;
}

// The pseudo-terminal index an open master (ptmx) fd serves, or -1.
long ptyIndexOfMaster(const QByteArray& fdinfoPath)
{
    // /proc files claim to be empty: read until the end rather than to a size.
    UntrustedFile info(QString::fromLocal8Bit(fdinfoPath), 4096);
    if (info.readStart() != UntrustedFile::Status::Read) return -1;
    const QList<QByteArray> lines = info.bytes().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("tty-index:")) {
            bool ok = false;
            const long index = line.mid(10).trimmed().toLong(&ok);
            return ok ? index : -1;
        }
    }
    return -1;
}

// The serial device as the fd links show it.
struct Device {
    struct stat node {};
    bool ptySlave = false;
    long ptyIndex = -1;
};

bool deviceAt(const QString& systemLocation, Device& device)
{
    if (::stat(QFile::encodeName(systemLocation).constData(), &device.node) != 0 ||
        !S_ISCHR(device.node.st_mode))
        return false;
    // Unix98 pseudo-terminal slaves are major 136; the minor is the pts number.
    device.ptySlave = major(device.node.st_rdev) == 136;
    device.ptyIndex = device.ptySlave ? static_cast<long>(minor(device.node.st_rdev)) : -1;
    return true;
}

// How one process has the device open, from the links in <processDir>/fd.
struct OpenedBy {
    bool seen = false;         // its fds could be read
    bool holdsPort = false;    // the device itself
    bool holdsMaster = false;  // the master side of the device's pseudo-terminal
};

OpenedBy scanFds(const QByteArray& processDir, const Device& device)
{
    OpenedBy opened;
    // Another user's process: its fds are closed to us (not seen, not an error).
    DirHandle fds(::opendir((processDir + "/fd").constData()));
    if (!fds) return opened;
    opened.seen = true;
    while (const dirent* fd = ::readdir(fds.get())) {
        if (!isNumber(fd->d_name)) continue;
        const QByteArray link = processDir + "/fd/" + fd->d_name;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        // Sockets, pipes and the like are not paths.
        if (n <= 0 || target[0] != '/') continue;
        target[n] = '\0';
        struct stat st {};
        if (::stat(link.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
        // Another devpts instance has its own pts numbers: the same device
        // numbers there are another terminal.
        if (st.st_rdev == device.node.st_rdev &&
            (!device.ptySlave || st.st_dev == device.node.st_dev)) {
            opened.holdsPort = true;
        } else if (device.ptySlave && QByteArray(target).endsWith("ptmx") &&
                   ptyIndexOfMaster(processDir + "/fdinfo/" + fd->d_name) == device.ptyIndex) {
            opened.holdsMaster = true;
        }
    }
    return opened;
}

}  // namespace
#endif

LockFileState inspectLockFile(const QString& lockPath, const QString& systemLocation,
                              qint64 selfPid, const QString& procRoot)
{
    LockFileState state;
    UntrustedFile file(lockPath, kMaxLockBytes);
    const UntrustedFile::Status read = file.readStart();
    state.shape = file.kind();
    if (read == UntrustedFile::Status::Missing) return state;
    if (read == UntrustedFile::Status::NotRegular) {
        state.kind = LockFileState::NotALockFile;
        return state;
    }
    state.kind = LockFileState::Stale;
    // One that cannot be read names no process we could see: treated as stale,
    // and whether it may be removed decides the rest.
    if (read != UntrustedFile::Status::Read) return state;
    const QByteArray& bytes = file.bytes();
    const QByteArray first = bytes.left(bytes.indexOf('\n')).trimmed();
    qsizetype digits = 0;
    while (digits < first.size() && first.at(digits) >= '0' && first.at(digits) <= '9') ++digits;
    bool ok = false;
    const qint64 pid = first.left(digits).toLongLong(&ok);
    if (!ok || pid <= 0 || pid == selfPid) return state;
    const QString processDir = procRoot + QLatin1Char('/') + QString::number(pid);
    const QFileInfo process(processDir);
    if (!process.isDir()) return state;
#ifdef Q_OS_LINUX
    Device device;
    if (deviceAt(systemLocation, device)) {
        const OpenedBy opened = scanFds(QFile::encodeName(processDir), device);
        if (opened.seen && !opened.holdsPort) return state;
        // A process whose fds we may not read is believed only when it runs as
        // the user who wrote the lock: anyone may name someone else's pid.
        if (!opened.seen) {
            struct stat lock {};
            if (::lstat(QFile::encodeName(lockPath).constData(), &lock) != 0 ||
                lock.st_uid != process.ownerId())
                return state;
        }
    }
#else
    Q_UNUSED(systemLocation);
#endif
    state.kind = LockFileState::Held;
    state.holder = PortHolder{pid, commandName(procRoot, pid)};
    return state;
}

QList<PortHolder> findPortHolders(const QString& systemLocation, qint64 selfPid,
                                  const QString& procRoot)
{
    QList<PortHolder> holders;
#ifdef Q_OS_LINUX
    Device device;
    if (!deviceAt(systemLocation, device)) return holders;
    const QByteArray root = QFile::encodeName(procRoot);
    DirHandle proc(::opendir(root.constData()));
    if (!proc) return holders;
    while (const dirent* process = ::readdir(proc.get())) {
        if (!isNumber(process->d_name)) continue;
        const qint64 pid = QByteArray(process->d_name).toLongLong();
        if (pid == selfPid) continue;
        const OpenedBy opened = scanFds(root + '/' + process->d_name, device);
        if (opened.holdsPort && !opened.holdsMaster)
            holders.append(PortHolder{pid, commandName(procRoot, pid)});
    }
#else
    Q_UNUSED(systemLocation);
    Q_UNUSED(selfPid);
    Q_UNUSED(procRoot);
#endif
    return holders;
}

}  // namespace qv
