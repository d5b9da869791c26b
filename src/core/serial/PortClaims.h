#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "system/UntrustedFile.h"

namespace qv {

// Who else has a serial port: the lock file Qt and other serial programs keep
// beside it, and (on Linux) the processes that have the device open.

// A process seen holding a port.
struct PortHolder {
    qint64 pid = 0;
    QString name;  // its command name (/proc/PID/comm), empty when unreadable
};

// "cat (pid 4242)", or "pid 4242" when the name is unknown.
QString describeHolder(const PortHolder& holder);
QStringList describeHolders(const QList<PortHolder>& holders);

// The device file Qt opens for `portName`: a bare name is looked up under /dev.
QString serialSystemLocation(const QString& portName);

// The lock file QSerialPort uses for `systemLocation`, in the first directory of
// Qt's list that is readable and holds the file or is writable, with the
// directory's real path (/var/lock is a link to /run/lock on Debian). Empty when
// no directory qualifies.
QString serialLockFilePath(const QString& systemLocation);
// The same within the given directories (tests).
QString serialLockFilePath(const QString& systemLocation, const QStringList& directories);

struct LockFileState {
    enum Kind {
        Absent,        // no lock file
        Stale,         // no live process other than us holds it: empty, unreadable as a
                       // process number, a dead process, this process, or a process
                       // that does not have the device open
        Held,          // a live process other than us, with the device open
        NotALockFile,  // a FIFO, link, folder, device or socket in the lock file's place
    };
    Kind kind = Absent;
    PortHolder holder;                                         // for Held
    UntrustedFile::Kind shape = UntrustedFile::Kind::Missing;  // what lies at the path
};

// Reads a lock file in either usual form (Qt's "PID\nname\nhost..." or the
// ten-column ASCII process number of older serial programs), never more than its
// first bytes and never through a link or from a FIFO. A process number alone
// proves nothing (anyone may write a lock file naming pid 1, and pids are
// reused): the process must have `systemLocation` open, as its fds in `procRoot`
// ("/proc" on a real system) show. When its fds are closed to us (another user's
// process), it holds the lock only if it runs as the user who owns the lock file.
LockFileState inspectLockFile(const QString& lockPath, const QString& systemLocation,
                              qint64 selfPid, const QString& procRoot = QStringLiteral("/proc"));

// Processes other than `selfPid` with the device behind `systemLocation` open,
// found from the links in <procRoot>/PID/fd as fuser does. The process that
// holds a pseudo-terminal's master side is the device end of that terminal,
// not a second reader, and is left out. Processes whose fds this user may not
// read (another user's, for a user other than root) are not seen. Always empty
// outside Linux.
QList<PortHolder> findPortHolders(const QString& systemLocation, qint64 selfPid,
                                  const QString& procRoot = QStringLiteral("/proc"));

}  // namespace qv
