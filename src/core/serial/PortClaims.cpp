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

QString commandName(const QString& procRoot, qint64 pid)
{
    QFile comm(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(comm.readLine()).trimmed();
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

LockFileState inspectLockFile(const QString& lockPath, qint64 selfPid, const QString& procRoot)
{
    LockFileState state;
    QFile file(lockPath);
    if (!file.exists()) return state;
    state.kind = LockFileState::Stale;
    // One that cannot be read names no process we could see: treated as stale,
    // and whether it may be removed decides the rest.
    if (!file.open(QIODevice::ReadOnly)) return state;
    const QByteArray first = file.readLine(64).trimmed();
    qsizetype digits = 0;
    while (digits < first.size() && first.at(digits) >= '0' && first.at(digits) <= '9') ++digits;
    bool ok = false;
    const qint64 pid = first.left(digits).toLongLong(&ok);
    if (!ok || pid <= 0 || pid == selfPid) return state;
    if (!QFileInfo::exists(procRoot + QLatin1Char('/') + QString::number(pid))) return state;
    state.kind = LockFileState::Held;
    state.holder = PortHolder{pid, commandName(procRoot, pid)};
    return state;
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
    QFile info(QString::fromLocal8Bit(fdinfoPath));
    if (!info.open(QIODevice::ReadOnly)) return -1;
    // /proc files claim to be empty: read until the end rather than to a size.
    const QList<QByteArray> lines = info.read(4096).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("tty-index:")) {
            bool ok = false;
            const long index = line.mid(10).trimmed().toLong(&ok);
            return ok ? index : -1;
        }
    }
    return -1;
}

}  // namespace
#endif

QList<PortHolder> findPortHolders(const QString& systemLocation, qint64 selfPid,
                                  const QString& procRoot)
{
    QList<PortHolder> holders;
#ifdef Q_OS_LINUX
    struct stat port {};
    if (::stat(QFile::encodeName(systemLocation).constData(), &port) != 0 || !S_ISCHR(port.st_mode))
        return holders;
    // Unix98 pseudo-terminal slaves are major 136; the minor is the pts number.
    const bool ptySlave = major(port.st_rdev) == 136;
    const long ptyIndex = ptySlave ? static_cast<long>(minor(port.st_rdev)) : -1;

    const QByteArray root = QFile::encodeName(procRoot);
    DirHandle proc(::opendir(root.constData()));
    if (!proc) return holders;
    while (const dirent* process = ::readdir(proc.get())) {
        if (!isNumber(process->d_name)) continue;
        const qint64 pid = QByteArray(process->d_name).toLongLong();
        if (pid == selfPid) continue;
        const QByteArray base = root + '/' + process->d_name;
        // Another user's process: its fds are closed to us (not seen, not an error).
        DirHandle fds(::opendir((base + "/fd").constData()));
        if (!fds) continue;
        bool holdsPort = false;
        bool holdsMaster = false;
        while (const dirent* fd = ::readdir(fds.get())) {
            if (!isNumber(fd->d_name)) continue;
            const QByteArray link = base + "/fd/" + fd->d_name;
            char target[PATH_MAX];
            const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
            // Sockets, pipes and the like are not paths.
            if (n <= 0 || target[0] != '/') continue;
            target[n] = '\0';
            struct stat st {};
            if (::stat(link.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
            // Another devpts instance has its own pts numbers: the same device
            // numbers there are another terminal.
            if (st.st_rdev == port.st_rdev && (!ptySlave || st.st_dev == port.st_dev)) {
                holdsPort = true;
            } else if (ptySlave && QByteArray(target).endsWith("ptmx") &&
                       ptyIndexOfMaster(base + "/fdinfo/" + fd->d_name) == ptyIndex) {
                holdsMaster = true;
            }
        }
        if (holdsPort && !holdsMaster) holders.append(PortHolder{pid, commandName(procRoot, pid)});
    }
#else
    Q_UNUSED(systemLocation);
    Q_UNUSED(selfPid);
    Q_UNUSED(procRoot);
#endif
    return holders;
}

}  // namespace qv
