// A port someone else has, on real pseudo-terminals: lock files left behind are
// taken over, a live program's lock or open file refuses the port with its name,
// a lock naming a process without the port, a FIFO or a link is taken away, and a
// lock this user may not remove is named with the command that removes it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <ostream>

#include "CaptureRig.h"
#include "serial/PortClaims.h"

namespace qv::test {
namespace {

const QByteArray kLog = "boot: first line\nboot: second line\nboot: last line\n";

class Sharing : public Capture {
protected:
    ~Sharing() override
    {
        if (link.isConnected()) link.toggleConnection();
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(5000);
        }
        if (!lockPath.isEmpty() && !QFile::remove(lockPath)) QDir().rmdir(lockPath);
    }

    // A device that sends kLog after `delayMs` and stays; its lock file's path.
    QString startLoggingDevice(const QStringList& extra = {}, int delayMs = 300)
    {
        const QString port = startDevice(
            QStringList{QStringLiteral("--file"), writeLog(kLog), QStringLiteral("--delay"),
                        QString::number(delayMs), QStringLiteral("--line-end"),
                        QStringLiteral("keep"), QStringLiteral("--hold"), QStringLiteral("60000")} +
            extra);
        lockPath = serialLockFilePath(port);
        return port;
    }
    void writeLock(const QByteArray& content)
    {
        QFile f(lockPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray lockContent()
    {
        QFile f(lockPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A process id that was alive a moment ago and is no longer.
    qint64 deadPid()
    {
        QProcess p;
        p.start(binary("qv_port_holder"), {});  // no port: ends at once
        if (!p.waitForStarted(5000)) return 0;
        const qint64 pid = p.processId();
        p.waitForFinished(5000);
        return pid;
    }
    // Every text of the one port-in-use notice names `holder`; nothing was read.
    void expectRefusedNaming(const QString& holder)
    {
        EXPECT_FALSE(link.isConnected());
        ASSERT_EQ(outside.dialogs.notices.size(), 1);
        const ShownNotice& n = outside.dialogs.notices[0];
        EXPECT_EQ(n.title, QStringLiteral("Porta Serial em uso por outro software. Port Serial in "
                                          "use by another application."));
        EXPECT_TRUE(n.portuguese.contains(QStringLiteral("Com a porta aberta agora: ") + holder))
            << n.portuguese.toStdString();
        EXPECT_TRUE(n.english.contains(QStringLiteral("Open right now in: ") + holder))
            << n.english.toStdString();
        EXPECT_TRUE(n.spanish.contains(QStringLiteral("Con el puerto abierto ahora: ") + holder))
            << n.spanish.toStdString();
        EXPECT_EQ(session.log().byteCount(), 0);
        EXPECT_EQ(view.console(), nullptr);
    }
    // Connects and receives the device's whole log.
    void expectCaptures(const QString& port)
    {
        connectTo(port);
        ASSERT_TRUE(link.isConnected());
        EXPECT_TRUE(QTest::qWaitFor([&] { return session.log().bytes() == kLog; }, kWaitMs))
            << session.log().bytes().toStdString();
    }

    QString lockPath;
    QProcess other;
};

struct StaleLock {
    const char* name;
    // The lock's content; "%1" becomes the pid of a process that has ended, "%2" ours.
    const char* content;
};

void PrintTo(const StaleLock& c, std::ostream* os) { *os << c.name; }

class StaleLocks : public Sharing, public ::testing::WithParamInterface<StaleLock> {};

TEST_P(StaleLocks, AreTakenOverAndTheCaptureWorks)
{
    const QString port = startLoggingDevice();
    ASSERT_TRUE(lockPath.endsWith(QStringLiteral("/LCK..") + port.mid(5).replace(u'/', u'_')))
        << lockPath.toStdString();
    writeLock(QByteArray(GetParam().content)
                  .replace("%1", QByteArray::number(deadPid()))
                  .replace("%2", QByteArray::number(QCoreApplication::applicationPid())));

    expectCaptures(port);
    EXPECT_TRUE(outside.dialogs.notices.isEmpty());
    // The lock is ours now, and goes with the connection.
    EXPECT_TRUE(
        lockContent().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'))
        << lockContent().toStdString();
    link.toggleConnection();
    EXPECT_FALSE(QFile::exists(lockPath));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StaleLocks,
    ::testing::Values(StaleLock{"empty", ""}, StaleLock{"garbage", "\x7f\x45LF garbage \x01\n"},
                      StaleLock{"a dead program's, Qt's form", "%1\nqv_port_holder\nvm\n"},
                      StaleLock{"a dead program's, ten columns", "%1\n"},
                      StaleLock{"our own", "%2\nserial_e2e_tests\nvm\n"}));

TEST_F(Sharing, ALiveProgramsLockRefusesThePortWithItsName)
{
    const QString port = startLoggingDevice({}, 100);
    // A program that locks a port has it open.
    other.setStandardInputFile(port);
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted(5000));
    // The ten-column form names no program: Qt alone would take it over.
    const QByteArray lock = QByteArray::number(other.processId()).rightJustified(10, ' ') + '\n';
    writeLock(lock);

    connectTo(port);
    expectRefusedNaming(QStringLiteral("sleep (pid %1)").arg(other.processId()));
    EXPECT_EQ(lockContent(), lock);  // left as it was

    // Once that program has ended its lock is stale: taken over.
    other.kill();
    other.waitForFinished(5000);
    expectCaptures(port);
}

// Locks that lie: anyone may write one naming pid 1, pids are reused, and Qt waits
// for ever reading a FIFO at the lock's place and follows a link. None of them
// keeps the port, and nothing hangs.
struct LyingLock {
    const char* name;
    // Puts it at `lock`; `scratch` is a folder of the test's own, `live` the pid
    // of a running program that does not have the port open.
    std::function<bool(const QByteArray& lock, const QString& scratch, qint64 live)> make;
};

void PrintTo(const LyingLock& c, std::ostream* os) { *os << c.name; }

class LyingLocks : public Sharing, public ::testing::WithParamInterface<LyingLock> {};

TEST_P(LyingLocks, AreTakenAwayAndTheCaptureWorks)
{
    const QString port = startLoggingDevice();
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted(5000));
    QTemporaryDir scratch;
    ASSERT_TRUE(GetParam().make(QFile::encodeName(lockPath), scratch.path(), other.processId()));

    expectCaptures(port);
    EXPECT_TRUE(outside.dialogs.notices.isEmpty());
    link.toggleConnection();
    EXPECT_EQ(UntrustedFile::kindAt(lockPath), UntrustedFile::Kind::Missing);
}

bool writeTo(const QByteArray& path, const QByteArray& content)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LyingLocks,
    ::testing::Values(
        LyingLock{"pid_1", [](const QByteArray& lock, const QString&,
                              qint64) { return writeTo(lock, "1\nprocess_api\nvm\n"); }},
        LyingLock{"a_live_program_without_the_port",
                  [](const QByteArray& lock, const QString&, qint64 live) {
                      return writeTo(lock, QByteArray::number(live) + "\nprocess_api\nvm\n");
                  }},
        LyingLock{"fifo", [](const QByteArray& lock, const QString&,
                             qint64) { return ::mkfifo(lock.constData(), 0600) == 0; }},
        LyingLock{"link_to_a_fifo",
                  [](const QByteArray& lock, const QString& scratch, qint64) {
                      const QByteArray fifo = QFile::encodeName(scratch + "/fifo");
                      return ::mkfifo(fifo.constData(), 0600) == 0 &&
                             ::symlink(fifo.constData(), lock.constData()) == 0;
                  }},
        LyingLock{"link_to_dev_zero",
                  [](const QByteArray& lock, const QString&, qint64) {
                      return ::symlink("/dev/zero", lock.constData()) == 0;
                  }},
        LyingLock{"empty_folder", [](const QByteArray& lock, const QString&,
                                     qint64) { return ::mkdir(lock.constData(), 0700) == 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

struct Holder {
    const char* name;
    bool plain;    // a bare open() without lock (else through QSerialPort)
    bool viaLink;  // we open the port through a link to it
};

void PrintTo(const Holder& c, std::ostream* os) { *os << c.name; }

class Holders : public Sharing, public ::testing::WithParamInterface<Holder> {};

TEST_P(Holders, AnotherProgramWithThePortOpenIsNamedAndNothingIsRead)
{
    const Holder& c = GetParam();
    const QString adapter = files.filePath(QStringLiteral("adapter"));
    const QString port = startLoggingDevice({QStringLiteral("--link"), adapter}, 100);
    QStringList arguments{port};
    if (c.plain) arguments.prepend(QStringLiteral("--plain"));
    ASSERT_TRUE(startHolder(arguments));
    // The device has sent its log; only one reader may take it.
    QTest::qWait(400);

    connectTo(c.viaLink ? adapter : port);
    expectRefusedNaming(QStringLiteral("qv_port_holder (pid %1)").arg(holder.processId()));
    EXPECT_EQ(view.fills, 1);

    // The holder took nothing either: once it lets go, the log arrives whole.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    expectCaptures(c.viaLink ? adapter : port);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Holders,
                         ::testing::Values(Holder{"QSerialPort", false, false},
                                           Holder{"QSerialPort, we through a link", false, true},
                                           Holder{"plain read", true, false},
                                           Holder{"plain read, we through a link", true, true}));

TEST_F(Sharing, AnotherUsersStaleLockIsNamedWithTheCommandThatRemovesIt)
{
    // Only root can leave a lock that another user cannot remove and then be
    // that other user.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    if (!QFile::exists(QStringLiteral("/usr/bin/setpriv"))) GTEST_SKIP() << "no setpriv";
    const QString port = startLoggingDevice();
    ASSERT_EQ(::chmod(QFile::encodeName(port).constData(), 0666), 0);
    writeLock(QByteArray::number(deadPid()) + "\nqv_port_holder\nvm\n");
    // The probe runs from a folder "nobody" may enter, whatever the build folder is.
    QTemporaryDir bin;
    ASSERT_TRUE(QFile::setPermissions(
        bin.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString probe = bin.filePath(QStringLiteral("qv_open_probe"));
    ASSERT_TRUE(QFile::copy(binary("qv_open_probe"), probe));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/usr/bin/setpriv"),
            {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
             QStringLiteral("--clear-groups"), probe, port});
    ASSERT_TRUE(p.waitForFinished(kWaitMs));
    ASSERT_EQ(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("outcome=%1\n").arg(SerialOpenResult::InUse)))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("staleLock=") + lockPath + u'\n')) << out.toStdString();
    EXPECT_TRUE(QFile::exists(lockPath));

    // Root may remove it: the same port then opens for us.
    expectCaptures(port);
}

}  // namespace
}  // namespace qv::test
