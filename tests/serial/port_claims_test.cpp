// Who else has a port: Qt's lock file, read as Qt names and places it, and the
// processes with the device open, over a scripted /proc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "serial/PortClaims.h"

namespace qv {
namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(SerialLockFilePath, IsQtsNameInTheFirstUsableDirectory)
{
    QTemporaryDir dirs;
    const QString first = dirs.filePath(QStringLiteral("missing"));
    const QString second = dirs.filePath(QStringLiteral("locks"));
    QDir().mkpath(second);
    const QStringList list{first, second};
    const struct {
        const char* port;
        const char* lockName;
    } cases[] = {
        {"/dev/ttyUSB0", "LCK..ttyUSB0"},
        {"/dev/pts/3", "LCK..pts_3"},
        {"/tmp/box/adapter", "LCK.._tmp_box_adapter"},  // a link is locked by its own path
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serialLockFilePath(QString::fromUtf8(c.port), list),
                  QDir(second).canonicalPath() + u'/' + QLatin1String(c.lockName))
            << c.port;
    }
    // A bare name is Qt's /dev/<name>.
    EXPECT_EQ(serialSystemLocation(QStringLiteral("ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(serialSystemLocation(QStringLiteral("/dev/pts/3")), QStringLiteral("/dev/pts/3"));
    // A linked directory is named by its real path (/var/lock is /run/lock).
    const QString link = dirs.filePath(QStringLiteral("var-lock"));
    ASSERT_TRUE(QFile::link(second, link));
    EXPECT_EQ(serialLockFilePath(QStringLiteral("/dev/ttyUSB0"), {link}),
              QDir(second).canonicalPath() + QStringLiteral("/LCK..ttyUSB0"));
    EXPECT_EQ(serialLockFilePath(QStringLiteral("/dev/ttyUSB0"), {first}), QString());
}

// A scripted /proc: process directories with their command names.
class FakeProc : public ::testing::Test {
protected:
    QString proc() const { return root.path(); }
    void process(qint64 pid, const QByteArray& comm)
    {
        writeFile(root.filePath(QString::number(pid) + QStringLiteral("/comm")), comm + '\n');
    }
    QString lock(const QByteArray& content)
    {
        const QString path = root.filePath(QStringLiteral("LCK..ttyUSB0"));
        writeFile(path, content);
        return path;
    }
    QTemporaryDir root;
};

TEST(DescribeHolder, NamesTheProgramAndItsPid)
{
    EXPECT_EQ(describeHolder({4242, QStringLiteral("cat")}), QStringLiteral("cat (pid 4242)"));
    EXPECT_EQ(describeHolder({9, QString()}), QStringLiteral("pid 9"));
}

// A real pseudo-terminal, its terminal side named in scripted fd tables.
class PortHolders : public FakeProc {
protected:
    PortHolders()
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            port = QString::fromLocal8Bit(name);
            index = QFileInfo(port).fileName().toLong();
        }
    }
    ~PortHolders() override
    {
        if (m_master >= 0) ::close(m_master);
        if (m_slave >= 0) ::close(m_slave);
    }
    void openFile(qint64 pid, int fd, const QString& target)
    {
        const QString dir = root.filePath(QString::number(pid) + QStringLiteral("/fd"));
        QDir().mkpath(dir);
        ASSERT_TRUE(QFile::link(target, dir + u'/' + QString::number(fd)));
    }
    void masterOf(qint64 pid, int fd, long ptyIndex)
    {
        openFile(pid, fd, QStringLiteral("/dev/ptmx"));
        writeFile(
            root.filePath(QStringLiteral("%1/fdinfo/%2").arg(pid).arg(fd)),
            "pos:\t0\nflags:\t02\nmnt_id:\t24\ntty-index:\t" + QByteArray::number(ptyIndex) + "\n");
    }
    QStringList holders(qint64 self = 1)
    {
        return describeHolders(findPortHolders(port, self, proc()));
    }
    QString port;
    long index = -1;

private:
    int m_master = -1;
    int m_slave = -1;
};

TEST_F(PortHolders, ProcessesWithTheDeviceOpenAreFoundByTheDeviceNotThePath)
{
    ASSERT_FALSE(port.isEmpty());
    const QString link = root.filePath(QStringLiteral("adapter"));
    ASSERT_TRUE(QFile::link(port, link));
    process(10, "cat");
    openFile(10, 0, QStringLiteral("/dev/null"));
    openFile(10, 3, port);
    process(11, "minicom");
    openFile(11, 5, link);  // opened through a link: the same device
    process(12, "bash");
    openFile(12, 0, QStringLiteral("/dev/null"));
    openFile(12, 1, root.filePath(QStringLiteral("10/comm")));  // a regular file
    ASSERT_TRUE(QFile::link(QStringLiteral("socket:[1234]"),
                            root.filePath(QStringLiteral("12/fd/2"))));  // not a path
    QStringList found = holders();
    found.sort();
    EXPECT_EQ(found,
              (QStringList{QStringLiteral("cat (pid 10)"), QStringLiteral("minicom (pid 11)")}));
    // Through the link the port is the same, and so are its holders.
    QStringList viaLink = describeHolders(findPortHolders(link, 1, proc()));
    viaLink.sort();
    EXPECT_EQ(viaLink, found);
    // Ourselves, never.
    EXPECT_EQ(holders(10), QStringList{QStringLiteral("minicom (pid 11)")});
}

TEST_F(PortHolders, TheDeviceEndOfAPseudoTerminalIsNotASecondReader)
{
    ASSERT_FALSE(port.isEmpty());
    // The simulated device keeps both sides of its terminal open.
    process(20, "quillon-devsim");
    masterOf(20, 3, index);
    openFile(20, 4, port);
    // The master of another terminal does not make a process the device.
    process(21, "cat");
    masterOf(21, 3, index + 1);
    openFile(21, 4, port);
    EXPECT_EQ(holders(), QStringList{QStringLiteral("cat (pid 21)")});
}

// A lock names a process; only one that has the port open holds it.
TEST_F(PortHolders, OnlyALiveProcessOtherThanUsWithThePortOpenHoldsALock)
{
    ASSERT_FALSE(port.isEmpty());
    const qint64 self = 500;
    process(self, "quillon");
    openFile(self, 3, port);
    process(4242, "minicom");
    openFile(4242, 3, port);
    process(77, "qv_port_holder");
    openFile(77, 3, port);
    // Pid 1, or a pid reused by a program that has nothing to do with the port.
    process(1, "systemd");
    openFile(1, 0, QStringLiteral("/dev/null"));
    const struct {
        const char* name;
        QByteArray content;
        LockFileState::Kind kind;
        qint64 pid;
        const char* holder;
    } cases[] = {
        {"empty", "", LockFileState::Stale, 0, ""},
        {"garbage", "hello \x01\x02 world\n", LockFileState::Stale, 0, ""},
        {"zero", "0\nx\n", LockFileState::Stale, 0, ""},
        {"absurd pid", "99999999999999999999999999\nx\n", LockFileState::Stale, 0, ""},
        {"negative pid", "-77\nx\n", LockFileState::Stale, 0, ""},
        {"Qt's form, dead process", "31337\nqv_port_holder\nvm\n", LockFileState::Stale, 0, ""},
        {"Qt's form, live process", "77\nqv_port_holder\nvm\n", LockFileState::Held, 77,
         "qv_port_holder"},
        {"ten-column ASCII, live process", "      4242\n", LockFileState::Held, 4242, "minicom"},
        {"ten-column ASCII, dead process", "      4243\n", LockFileState::Stale, 0, ""},
        {"cut short", "      42", LockFileState::Stale, 0, ""},
        {"ours", "500\nquillon\nvm\n", LockFileState::Stale, 0, ""},
        {"pid 1 without the port", "1\nprocess_api\nvm\n", LockFileState::Stale, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LockFileState s = inspectLockFile(lock(c.content), port, self, proc());
        EXPECT_EQ(s.kind, c.kind);
        if (c.kind == LockFileState::Held) {
            EXPECT_EQ(s.holder.pid, c.pid);
            EXPECT_EQ(s.holder.name, QString::fromUtf8(c.holder));
        }
    }
    EXPECT_EQ(inspectLockFile(root.filePath(QStringLiteral("LCK..none")), port, self, proc()).kind,
              LockFileState::Absent);
}

// A process whose fds we may not read is taken at its word only when it runs as
// the user who wrote the lock.
TEST_F(PortHolders, AProcessWhoseFdsAreClosedToUsHoldsOnlyItsOwnUsersLock)
{
    ASSERT_FALSE(port.isEmpty());
    process(4242, "minicom");  // no fd folder: as another user's process looks
    const QString path = lock("4242\nminicom\nvm\n");
    EXPECT_EQ(inspectLockFile(path, port, 1, proc()).kind, LockFileState::Held);
    if (::geteuid() != 0) GTEST_SKIP() << "giving the lock to another user needs root";
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    EXPECT_EQ(inspectLockFile(path, port, 1, proc()).kind, LockFileState::Stale);
}

// What lies at the lock's place is never opened unless it is a regular file: a FIFO
// would hold the window up for ever, a link may lead anywhere.
TEST_F(PortHolders, WhatIsNoRegularFileIsNoLockAndIsNamed)
{
    ASSERT_FALSE(port.isEmpty());
    process(77, "qv_port_holder");
    openFile(77, 3, port);
    const QString path = root.filePath(QStringLiteral("LCK..ttyUSB0"));
    const QString heldLock = root.filePath(QStringLiteral("held"));
    writeFile(heldLock, "77\nqv_port_holder\nvm\n");
    const struct {
        const char* name;
        std::function<bool()> make;
        UntrustedFile::Kind shape;
    } cases[] = {
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         UntrustedFile::Kind::Fifo},
        {"link to a FIFO",
         [&] {
             const QByteArray fifo = QFile::encodeName(root.filePath(QStringLiteral("fifo")));
             return ::mkfifo(fifo.constData(), 0600) == 0 &&
                    QFile::link(root.filePath(QStringLiteral("fifo")), path);
         },
         UntrustedFile::Kind::Link},
        {"link to a held lock", [&] { return QFile::link(heldLock, path); },
         UntrustedFile::Kind::Link},
        {"link to /dev/zero", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); },
         UntrustedFile::Kind::Link},
        {"folder", [&] { return QDir().mkdir(path); }, UntrustedFile::Kind::Directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        const LockFileState s = inspectLockFile(path, port, 1, proc());
        EXPECT_EQ(s.kind, LockFileState::NotALockFile);
        EXPECT_EQ(s.shape, c.shape);
        if (!QFile::remove(path)) QDir().rmdir(path);
        QFile::remove(root.filePath(QStringLiteral("fifo")));
    }
}

TEST_F(PortHolders, NothingIsFoundForWhatIsNoDevice)
{
    process(30, "cat");
    openFile(30, 3, QStringLiteral("/dev/null"));
    EXPECT_TRUE(findPortHolders(root.filePath(QStringLiteral("30/comm")), 1, proc()).isEmpty());
    EXPECT_TRUE(findPortHolders(QStringLiteral("/dev/quillon-missing"), 1, proc()).isEmpty());
}

TEST(PortHoldersOnThisSystem, AProcessHoldingBothSidesIsTheDeviceEnd)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // This process holds both sides; taken for someone else (pid 1 as "us"),
    // the real fdinfo of its master still marks it as the device end.
    EXPECT_TRUE(findPortHolders(QString::fromLocal8Bit(name), 1).isEmpty());
    ::close(master);
    ::close(slave);
}

}  // namespace
}  // namespace qv
