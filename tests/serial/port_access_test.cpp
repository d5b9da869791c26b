// How failed opens are told apart, and the advice for a port this user may not open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "serial/PortAccessAdvice.h"
#include "serial/QtSerialBackend.h"

namespace qv {
namespace {

TEST(SerialOpenClassify, SortsQtErrorsIntoTheOutcomesThatPickAMessage)
{
    const struct {
        QSerialPort::SerialPortError error;
        const char* text;
        bool windows;
        SerialOpenResult::Outcome outcome;
    } cases[] = {
        {QSerialPort::DeviceNotFoundError, "No such file or directory", false,
         SerialOpenResult::NotFound},
        // The three permission errors of a pty on Linux.
        {QSerialPort::PermissionError, "Permission error while locking the device", false,
         SerialOpenResult::InUse},
        {QSerialPort::PermissionError, "Device or resource busy", false, SerialOpenResult::InUse},
        {QSerialPort::PermissionError, "Permission denied", false, SerialOpenResult::Forbidden},
        // On Windows a port held by another program is "access denied".
        {QSerialPort::PermissionError, "Access is denied.", true, SerialOpenResult::InUse},
        {QSerialPort::UnsupportedOperationError, "Inappropriate ioctl for device", false,
         SerialOpenResult::NotFound},
        {QSerialPort::OpenError, "Device is already open", false, SerialOpenResult::InUse},
        {QSerialPort::ResourceError, "Input/output error", false, SerialOpenResult::Other},
        {QSerialPort::UnknownError, "Unknown error", true, SerialOpenResult::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SerialOpenResult r =
            QtSerialLine::classify(c.error, QString::fromUtf8(c.text), c.windows);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.description, QString::fromUtf8(c.text));
        EXPECT_EQ(r.number, static_cast<int>(c.error));
    }
}

// A system tree in a temporary folder: etc/group, programs, processes, a port node.
class FakeSystem : public ::testing::Test {
protected:
    void write(const QString& relative, const QByteArray& content)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    PortAccessFacts probe(const QList<unsigned>& groups)
    {
        return probePortAccess(QStringLiteral("/dev/ttyUSB0"), root.path(), groups);
    }
    QTemporaryDir root;
};

TEST_F(FakeSystem, UserOutsideDialoutIsFound)
{
    write("etc/group", "root:x:0:\ndialout:x:20:alice\nplugdev:x:46:\n");
    write("dev/ttyUSB0", "");
    EXPECT_FALSE(probe({46, 1000}).inGroup);
    const PortAccessFacts in = probe({20, 1000});
    EXPECT_TRUE(in.inGroup);
    EXPECT_EQ(in.groupName, QStringLiteral("dialout"));
    EXPECT_FALSE(in.brlttyInstalled);
    EXPECT_FALSE(in.modemManagerRunning);
}

TEST_F(FakeSystem, ThePortNodesGroupNamesTheGroupToJoin)
{
    write("dev/ttyUSB0", "");
    const QByteArray node = QFile::encodeName(root.filePath(QStringLiteral("dev/ttyUSB0")));
    unsigned gid = QFileInfo(root.filePath(QStringLiteral("dev/ttyUSB0"))).groupId();
    if (gid == 0) {
        // A root-owned node names no group; give it one (we may, as its owner's root).
        ASSERT_EQ(::chown(node.constData(), static_cast<uid_t>(-1), 4242), 0);
        gid = 4242;
    }
    write("etc/group", "dialout:x:20:\nuucp:x:" + QByteArray::number(gid) + ":\n");
    const PortAccessFacts f = probe({20});
    EXPECT_EQ(f.groupName, QStringLiteral("uucp"));
    EXPECT_FALSE(f.inGroup);
    EXPECT_TRUE(probe({gid}).inGroup);
}

TEST_F(FakeSystem, BrlttyAndModemManagerAreFound)
{
    write("etc/group", "dialout:x:20:\n");
    write("usr/bin/brltty", "");
    write("proc/77/comm", "bash\n");
    write("proc/self/comm", "ModemManager\n");  // not a process number: ignored
    PortAccessFacts f = probe({20});
    EXPECT_TRUE(f.brlttyInstalled);
    EXPECT_FALSE(f.modemManagerRunning);
    write("proc/912/comm", "ModemManager\n");
    f = probe({20});
    EXPECT_TRUE(f.modemManagerRunning);
}

TEST(ForbiddenAdvice, SaysWhatIsWrongAndHowToFixIt)
{
    PortAccessFacts outside;
    outside.portPath = QStringLiteral("/dev/ttyUSB0");
    outside.inGroup = false;
    PortAccessFacts everything = outside;
    everything.brlttyInstalled = true;
    everything.modemManagerRunning = true;
    PortAccessFacts member;
    member.portPath = QStringLiteral("/dev/ttyUSB0");
    member.inGroup = true;

    const struct {
        const char* name;
        PortAccessFacts facts;
        int language;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {"english, not in the group",
         outside,
         2,
         {QStringLiteral("\"dialout\" group"), QStringLiteral("sudo usermod -aG dialout $USER"),
          QStringLiteral("log out and log in")},
         {QStringLiteral("brltty"), QStringLiteral("ModemManager")}},
        {"portuguese, every cause",
         everything,
         1,
         {QStringLiteral("grupo \"dialout\""), QStringLiteral("sudo usermod -aG dialout $USER"),
          QStringLiteral("saia da sessão"), QStringLiteral("sudo apt remove brltty"),
          QStringLiteral("sudo systemctl stop ModemManager")},
         {}},
        {"spanish, every cause",
         everything,
         3,
         {QStringLiteral("grupo \"dialout\""), QStringLiteral("cierre la sesión"),
          QStringLiteral("brltty"), QStringLiteral("ModemManager")},
         {}},
        {"member of the group: look at the node",
         member,
         2,
         {QStringLiteral("ls -l /dev/ttyUSB0")},
         {QStringLiteral("usermod")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString advice = forbiddenAdvice(c.facts, c.language);
        for (const QString& s : c.present) EXPECT_TRUE(advice.contains(s)) << s.toStdString();
        for (const QString& s : c.absent) EXPECT_FALSE(advice.contains(s)) << s.toStdString();
    }
}

}  // namespace
}  // namespace qv
