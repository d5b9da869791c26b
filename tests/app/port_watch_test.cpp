#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>

#include "main/MainWindow.h"
#include "main/Startup.h"
#include "serial/DeviceEvents.h"
#include "serial/PortNaming.h"
#include "serial/PortWatcher.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

SerialPortEntry port(const char* name, const char* description = "")
{
    SerialPortEntry entry;
    entry.portName = QString::fromLatin1(name);
    entry.description = QString::fromLatin1(description);
    return entry;
}

TEST(PortWatcher, ReportsEachChangeOfThePortSetOnce)
{
    FakeSerialBackend backend;
    backend.ports = {port("ttyS0")};
    PortWatcher watcher(backend);
    QSignalSpy changed(&watcher, &PortWatcher::portsChanged);
    watcher.start();
    EXPECT_FALSE(watcher.poll());
    backend.ports.append(port("ttyUSB0", "USB-Serial CH340"));
    EXPECT_TRUE(watcher.poll());
    EXPECT_FALSE(watcher.poll());
    // The same ports listed in another order are no change.
    std::reverse(backend.ports.begin(), backend.ports.end());
    EXPECT_FALSE(watcher.poll());
    backend.ports.removeFirst();
    EXPECT_TRUE(watcher.poll());
    EXPECT_EQ(changed.count(), 2);
}

// The system's word about devices, given by the test.
class ScriptedDeviceEvents : public DeviceEvents {
public:
    bool isWatching() const override { return watching; }
    void announce() { Q_EMIT serialDevicesChanged(); }
    bool watching = true;
};

class BackendWithEvents : public FakeSerialBackend {
public:
    DeviceEvents* deviceEvents() const override { return &events; }
    mutable ScriptedDeviceEvents events;
};

TEST(PortWatcher, FollowsTheSystemsDeviceEventsAndPollsOnlyWithoutThem)
{
    BackendWithEvents backend;
    backend.ports = {port("ttyS0")};
    PortWatcher watcher(backend);
    QSignalSpy changed(&watcher, &PortWatcher::portsChanged);
    watcher.start();
    EXPECT_TRUE(watcher.followsDeviceEvents());
    backend.ports.append(port("ttyUSB0", "USB-Serial CH340"));
    backend.events.announce();
    EXPECT_EQ(changed.count(), 1);
    // A device event that leaves the set of ports as it was is no change.
    backend.events.announce();
    EXPECT_EQ(changed.count(), 1);
    backend.ports.removeLast();
    backend.events.announce();
    EXPECT_EQ(changed.count(), 2);

    // Where the system says nothing, the ports are looked at every second.
    BackendWithEvents silent;
    silent.events.watching = false;
    PortWatcher polling(silent);
    QSignalSpy polled(&polling, &PortWatcher::portsChanged);
    polling.start();
    EXPECT_FALSE(polling.followsDeviceEvents());
    silent.ports.append(port("ttyUSB0"));
    silent.events.announce();
    EXPECT_EQ(polled.count(), 0);
    EXPECT_TRUE(polled.wait(3 * PortWatcher::kIntervalMs));
}

TEST(PortWatcher, ChoiceToKeepAfterARefill)
{
    const UnixPortNaming naming;
    auto existing = [](const QString& path) { return path == QLatin1String("/dev/pts/7"); };
    struct Case {
        const char* before;
        QStringList after;
        const char* kept;
    } cases[] = {
        {"ttyUSB1", {"ttyUSB0 - Box", "ttyUSB1"}, "ttyUSB1"},
        {"ttyUSB1 - Box", {"ttyUSB0 - Box", "ttyUSB1 - Box"}, "ttyUSB1 - Box"},
        {"ttyUSB1", {"ttyUSB1 - Box"}, "ttyUSB1 - Box"},  // the marker came with the new listing
        {"ttyUSB1 - Box", {"ttyUSB0 - Box"}, ""},         // pulled: the fill's choice stands
        {"/dev/pts/7", {"ttyUSB0 - Box"}, "/dev/pts/7"},  // typed, still there
        {"/dev/pts/8", {"ttyUSB0 - Box"}, ""},            // typed, gone
        {"", {"ttyUSB0 - Box"}, ""},
        {"...", {"ttyUSB0 - Box"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choiceToKeep(QString::fromLatin1(c.before), c.after, naming, existing),
                  QString::fromLatin1(c.kept))
            << c.before;
}

TEST(PortWatcher, MainWindowRefillsWithoutDisturbingTheUsersPort)
{
    FakeProgram p;
    p.allowStartup();
    QFile(p.outside.folders.program + QStringLiteral("/max.txt")).open(QIODevice::WriteOnly);
    p.outside.serial.ports = {port("ttyUSB1")};
    auto window = test::startProgram(p.program, p.session);
    ASSERT_TRUE(window);
    auto* list = window->findChild<QComboBox*>(QStringLiteral("cbPortas"));
    list->setCurrentIndex(0);
    ASSERT_EQ(list->currentText(), QStringLiteral("ttyUSB1"));

    // A repair box is plugged in: listed and marked, but the user's port stays chosen.
    p.outside.serial.ports.append(port("ttyUSB0", "USB-Serial CH340"));
    ASSERT_TRUE(window->portWatcher()->poll());
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), QStringLiteral("ttyUSB1"));

    // The user's port is pulled: the box is preselected as after any fill.
    p.outside.serial.ports.removeFirst();
    ASSERT_TRUE(window->portWatcher()->poll());
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentText(), QStringLiteral("ttyUSB0 - Box"));

    // A typed device path that still exists survives a change too.
    const QString typed = p.outside.folders.root.path() + QStringLiteral("/pts-7");
    QFile(typed).open(QIODevice::WriteOnly);
    list->setEditText(typed);
    p.outside.serial.ports.append(port("ttyACM0"));
    ASSERT_TRUE(window->portWatcher()->poll());
    EXPECT_EQ(list->currentText(), typed);
    EXPECT_TRUE(p.outside.dialogs.boxes.isEmpty());
}

}  // namespace
}  // namespace qv::test
