// udev's device events and the port listing on a mock system: umockdev's fake
// /sys and /dev, where USB serial adapters are plugged in and pulled, and its
// fake netlink, which carries their events. Runs under umockdev-run; without
// it every test is skipped.
#include <gtest/gtest.h>
#include <umockdev.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "capture/CaptureSession.h"
#include "serial/PortWatcher.h"
#include "serial/QtSerialBackend.h"
#include "serial/UdevDeviceEvents.h"

namespace qv::test {
namespace {

constexpr int kEventWaitMs = 5000;
const char* const kInterface = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0";

// One CH340 adapter's USB side, whose serial port comes and goes under any name.
class MockSystem {
public:
    MockSystem() : m_testbed(umockdev_testbed_new())
    {
        add("P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\n"
            "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n"
            "A: idVendor=1a86\nA: idProduct=7523\n\n"
            "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0\n"
            "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nE: DRIVER=ch341\n\n");
    }
    ~MockSystem() { g_object_unref(m_testbed); }
    MockSystem(const MockSystem&) = delete;
    MockSystem& operator=(const MockSystem&) = delete;

    // The adapter's port appears as `name`, with udev's identity properties;
    // umockdev announces it.
    void plug(const QString& name, const QString& serial)
    {
        const QString serialPort = QString::fromLatin1(kInterface).mid(4) + QLatin1Char('/') + name;
        add(QStringLiteral("P: %1\nE: SUBSYSTEM=usb-serial\nE: DRIVER=ch341-uart\n\n"
                           "P: %1/tty/%2\nN: %2\nE: DEVNAME=/dev/%2\nE: SUBSYSTEM=tty\n"
                           "E: ID_VENDOR_ID=1a86\nE: ID_MODEL_ID=7523\nE: ID_SERIAL_SHORT=%3\n"
                           "E: ID_MODEL=USB_Serial\n\n")
                .arg(serialPort, name, serial));
    }
    // The adapter is pulled: its line hangs up, its port goes and that is announced.
    void pull(const QString& name)
    {
        hangUp(name);
        const QByteArray serialPort =
            QStringLiteral("%1/%2").arg(QLatin1String(kInterface), name).toLatin1();
        const QByteArray tty = serialPort + "/tty/" + name.toLatin1();
        umockdev_testbed_uevent(m_testbed, tty.constData(), "remove");
        umockdev_testbed_remove_device(m_testbed, tty.constData());
        umockdev_testbed_remove_device(m_testbed, serialPort.constData());
        // The testbed keeps the node, where Qt's listing would still find it.
        char* root = umockdev_testbed_get_root_dir(m_testbed);
        QFile::remove(QStringLiteral("%1/dev/%2").arg(QString::fromLocal8Bit(root), name));
        g_free(root);
    }
    // What the device sends on port `name`.
    void send(const QString& name, const QByteArray& bytes)
    {
        const QByteArray node = QStringLiteral("/dev/%1").arg(name).toLatin1();
        const int deviceSide = umockdev_testbed_get_dev_fd(m_testbed, node.constData());
        ASSERT_GE(deviceSide, 0);
        ASSERT_EQ(write(deviceSide, bytes.constData(), bytes.size()), bytes.size());
    }

private:
    void add(const QString& description)
    {
        GError* error = nullptr;
        const bool added =
            umockdev_testbed_add_from_string(m_testbed, description.toUtf8().constData(), &error);
        ASSERT_TRUE(added) << (error ? error->message : "");
    }
    // Ends the device side of the port's terminal as unplugging does. The
    // testbed keeps (and later closes) the descriptor number, so it is pointed
    // at a pipe instead of closed.
    void hangUp(const QString& name)
    {
        const QByteArray node = QStringLiteral("/dev/%1").arg(name).toLatin1();
        const int deviceSide = umockdev_testbed_get_dev_fd(m_testbed, node.constData());
        ASSERT_GE(deviceSide, 0);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        ASSERT_GE(dup2(pipeEnds[0], deviceSide), 0);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
    }

    UMockdevTestbed* m_testbed;
};

class UnderUmockdev : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!umockdev_in_mock_environment()) GTEST_SKIP() << "needs umockdev-run";
    }
};

const SerialPortEntry* listed(const QList<SerialPortEntry>& ports, const QString& name)
{
    for (const SerialPortEntry& port : ports)
        if (port.portName == name) return &port;
    return nullptr;
}

TEST_F(UnderUmockdev, BothSourcesAnnounceAnAdapterPluggedAndPulled)
{
    for (const auto source : {UdevDeviceEvents::Source::Udev, UdevDeviceEvents::Source::Kernel}) {
        MockSystem system;
        UdevDeviceEvents events(source);
        ASSERT_TRUE(events.isWatching());
        SCOPED_TRACE(events.sourceName().toStdString());
        QSignalSpy changed(&events, &DeviceEvents::serialDevicesChanged);
        system.plug(QStringLiteral("ttyUSB0"), QStringLiteral("A1"));
        ASSERT_TRUE(changed.wait(kEventWaitMs));
        changed.clear();
        system.pull(QStringLiteral("ttyUSB0"));
        ASSERT_TRUE(changed.wait(kEventWaitMs));
    }
}

TEST_F(UnderUmockdev, TheListedPortCarriesTheAdaptersIdentity)
{
    MockSystem system;
    system.plug(QStringLiteral("ttyUSB0"), QStringLiteral("A1B2C3"));
    QtSerialBackend backend;
    const QList<SerialPortEntry> ports = backend.availablePorts();
    const SerialPortEntry* adapter = listed(ports, QStringLiteral("ttyUSB0"));
    ASSERT_NE(adapter, nullptr);
    EXPECT_TRUE(adapter->hasUsbIds);
    EXPECT_EQ(adapter->vendorId, 0x1a86);
    EXPECT_EQ(adapter->productId, 0x7523);
    EXPECT_EQ(adapter->serialNumber, QStringLiteral("A1B2C3"));
}

// Plug, read, unplug, another adapter plugged in, the first one back under a
// new name: the capture goes on from it and only from it.
TEST_F(UnderUmockdev, APulledAdapterIsReopenedUnderItsNewNameAndNoOtherIs)
{
    MockSystem system;
    const QString first = QStringLiteral("ttyUSB0");
    system.plug(first, QStringLiteral("A1"));
    QtSerialBackend backend;
    PortWatcher watcher(backend);
    watcher.start();
    ASSERT_TRUE(watcher.followsDeviceEvents());
    QSignalSpy portsChanged(&watcher, &PortWatcher::portsChanged);
    CaptureSession session(backend.line());
    session.setPortSource([&backend] { return backend.availablePorts(); }, backend.deviceEvents());
    QSignalSpy reopened(&session, &CaptureSession::reopened);

    ASSERT_EQ(session.connectTo(QStringLiteral("/dev/ttyUSB0")).outcome, SerialOpenResult::Opened);
    system.send(first, "before ");
    ASSERT_TRUE(QTest::qWaitFor([&session] { return session.log().bytes() == "before "; }));

    system.pull(first);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return session.state() == CaptureSession::State::Reconnecting && portsChanged.count() == 1;
    }));

    // Another adapter of the same make is plugged in: it is not ours. (That
    // it takes the old name is left to the tests without umockdev, whose
    // testbed cannot make a device node twice.)
    const QString other = QStringLiteral("ttyUSB2");
    system.plug(other, QStringLiteral("B2"));
    ASSERT_TRUE(QTest::qWaitFor([&portsChanged] { return portsChanged.count() == 2; }));
    EXPECT_EQ(reopened.count(), 0);
    EXPECT_EQ(session.state(), CaptureSession::State::Reconnecting);

    system.plug(QStringLiteral("ttyUSB1"), QStringLiteral("A1"));
    ASSERT_TRUE(QTest::qWaitFor([&reopened] { return reopened.count() == 1; }));
    EXPECT_EQ(reopened.at(0).at(0).toString(), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(reopened.at(0).at(1).toString(), QStringLiteral("/dev/ttyUSB0"));
    system.send(QStringLiteral("ttyUSB1"), "after");
    system.send(other, "not ours");
    ASSERT_TRUE(
        QTest::qWaitFor([&session] { return session.log().bytes().startsWith("before after"); }));
    session.disconnectLine();
    EXPECT_EQ(session.log().bytes(), QByteArray("before after"));
}

}  // namespace
}  // namespace qv::test
