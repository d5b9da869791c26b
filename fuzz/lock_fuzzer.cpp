// A serial port's lock file, whatever it holds: read without a crash, and it is
// held only by a live process (here a scripted /proc) that has the device open.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzCheck.h"
#include "serial/PortClaims.h"

namespace {

// Passed as the caller's own pid. It also has the device open, so a lock shown as held by it fails
// the holder check.
constexpr qint64 kSelf = 500;
constexpr qint64 kHolder = 4242;   // has the device open
constexpr qint64 kBystander = 77;  // alive, without the device
const QString kDevice = QStringLiteral("/dev/null");

// A scripted /proc in a temporary folder, made once. Each of the three pids has a comm holding
// "prog" and its pid, and an fd/3 link: to the device for the holder and self, and to /dev/zero
// for the bystander.
struct Proc {
    Proc()
    {
        for (qint64 pid : {kSelf, kHolder, kBystander}) {
            const QString base = dir.filePath(QString::number(pid));
            QDir().mkpath(base + QStringLiteral("/fd"));
            QFile comm(base + QStringLiteral("/comm"));
            if (!comm.open(QIODevice::WriteOnly)) std::abort();
            // The comm ends in a newline; the holder check below expects the name without it.
            comm.write("prog" + QByteArray::number(pid) + '\n');
        }
        QFile::link(kDevice, dir.filePath(QStringLiteral("%1/fd/3").arg(kHolder)));
        QFile::link(kDevice, dir.filePath(QStringLiteral("%1/fd/3").arg(kSelf)));
        QFile::link(QStringLiteral("/dev/zero"),
                    dir.filePath(QStringLiteral("%1/fd/3").arg(kBystander)));
    }
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/qv-fuzz-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/qv-fuzz-XXXXXX")};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qvfuzz::check;
    static Proc proc;
    // Lock file named for /dev/null. Each input rewrites it in full.
    const QString lock = proc.dir.filePath(QStringLiteral("LCK..null"));
    {
        QFile file(lock);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    // The scripted folder is passed as the /proc root.
    const qv::LockFileState state = qv::inspectLockFile(lock, kDevice, kSelf, proc.dir.path());
    check(state.kind == qv::LockFileState::Held || state.kind == qv::LockFileState::Stale,
          "a regular lock file is held or stale");
    check(state.shape == qv::UntrustedFile::Kind::Regular, "seen as a regular file");
    if (state.kind == qv::LockFileState::Held) {
        // Whatever pid the input names, only kHolder may hold the lock; any other pid must give
        // Stale.
        check(state.holder.pid == kHolder, "only the process with the device open holds it");
        check(state.holder.name == QStringLiteral("prog4242"), "named after its comm");
    }
    return 0;
}
