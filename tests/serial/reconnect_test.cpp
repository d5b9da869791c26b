// A pulled adapter found again: by its USB identity under whatever name it
// returns, never another adapter in its place; which port was reopened is
// said in the status strip and chosen in the port list.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "LinkRig.h"
#include "serial/DeviceEvents.h"
#include "serial/UsbIdentity.h"

namespace qv::test {
namespace {

// The system's word about devices, given by the test.
class ScriptedDeviceEvents : public DeviceEvents {
public:
    // Always reporting that it is watching puts the session on its event-driven path, where the
    // ports are looked at again only when announce() is called; the looks counter in the timing
    // test depends on this.
    bool isWatching() const override { return true; }
    // The signal is emitted from the caller's thread, so with ordinary connections its handlers
    // run before announce() returns; PulledRig::returns therefore sets its lists first.
    void announce() { Q_EMIT serialDevicesChanged(); }
};

// The vendor is fixed at 0x1a86, so the cases below tell adapters apart only by product and
// serial; the cases named "no serial" pass an empty serial.
SerialPortEntry usbAdapter(const char* name, quint16 product, const char* serial)
{
    SerialPortEntry port;
    port.portName = QString::fromLatin1(name);
    port.hasUsbIds = true;
    port.vendorId = 0x1a86;
    port.productId = product;
    port.serialNumber = QString::fromLatin1(serial);
    return port;
}

// Only the name is set and every USB field keeps the entry's defaults, so an identity built from
// it has nothing but the path to match on.
SerialPortEntry builtInPort(const char* name)
{
    SerialPortEntry port;
    port.portName = QString::fromLatin1(name);
    return port;
}

// A match needs vendor, product and serial to agree, so a new name does not matter. Two matches
// give Ambiguous rather than a guess. An identity without a serial is matched by make among
// serial-less adapters only: the "its make with one" case finds nothing although the product
// agrees.
TEST(AdapterIdentity, OnlyAnIdentityNoOtherAdapterSharesIsFound)
{
    // Both identities share a name and a product and differ only in the serial, so each table row
    // shows which of these two search paths it exercises.
    const UsbIdentity withSerial = UsbIdentity::of(usbAdapter("ttyUSB0", 0x7523, "A1"));
    const UsbIdentity without = UsbIdentity::of(usbAdapter("ttyUSB0", 0x7523, ""));
    struct Case {
        const char* what;
        UsbIdentity wanted;
        QList<SerialPortEntry> ports;
        AdapterSearch::Result result;
        // This is empty for every result but Found, and it is still compared below, so a failed
        // search must leave portName empty.
        const char* portName;
    } cases[] = {
        {"same serial, new name",
         withSerial,
         {builtInPort("ttyS0"), usbAdapter("ttyUSB1", 0x7523, "A1")},
         AdapterSearch::Found,
         "ttyUSB1"},
        {"same serial among others",
         withSerial,
         {usbAdapter("ttyUSB0", 0x7523, "B2"), usbAdapter("ttyUSB2", 0x7523, "A1")},
         AdapterSearch::Found,
         "ttyUSB2"},
        {"another serial on its name",
         withSerial,
         {usbAdapter("ttyUSB0", 0x7523, "B2")},
         AdapterSearch::Absent,
         ""},
        {"another product, same serial",
         withSerial,
         {usbAdapter("ttyUSB0", 0x5523, "A1")},
         AdapterSearch::Absent,
         ""},
        {"a cloned serial twice",
         withSerial,
         {usbAdapter("ttyUSB0", 0x7523, "A1"), usbAdapter("ttyUSB1", 0x7523, "A1")},
         AdapterSearch::Ambiguous,
         ""},
        {"no serial, the only one of its make",
         without,
         {usbAdapter("ttyUSB1", 0x7523, ""), usbAdapter("ttyUSB2", 0x5523, "")},
         AdapterSearch::Found,
         "ttyUSB1"},
        {"no serial, two of its make",
         without,
         {usbAdapter("ttyUSB0", 0x7523, ""), usbAdapter("ttyUSB1", 0x7523, "")},
         AdapterSearch::Ambiguous,
         ""},
        {"no serial, its make with one",
         without,
         {usbAdapter("ttyUSB0", 0x7523, "C3")},
         AdapterSearch::Absent,
         ""},
        {"not a USB adapter",
         UsbIdentity::of(builtInPort("ttyS0")),
         {builtInPort("ttyS0")},
         AdapterSearch::Absent,
         ""},
    };
    for (const Case& c : cases) {
        // This labels any failed expectation with the case's text, because all rows run inside one
        // test.
        SCOPED_TRACE(c.what);
        const AdapterSearch search = findAdapter(c.wanted, c.ports);
        EXPECT_EQ(search.result, c.result);
        EXPECT_EQ(search.portName, QString::fromLatin1(c.portName));
    }
}

// A session connected to `connected`, its line just failed and its port gone;
// every device node counts as there, so only the identity decides.
struct PulledRig {
    // Order matters here. The port source returns the connected adapter while connectTo runs,
    // fail() drops the session into reconnecting, and only then is the list cleared, so the
    // adapter looks gone until returns() is called. Because every path exists, only the identity
    // can decide where the session reopens.
    explicit PulledRig(const SerialPortEntry& connected)
    {
        ports = {connected};
        r.p.session.setPortExists([](const QString&) { return true; });
        r.p.session.setPortSource(
            [this] {
                // Every call the session makes to the port source is counted, so a test can tell
                // event-driven looks from timed ones.
                ++looks;
                return ports;
            },
            &events);
        r.connectTo(connected.portName);
        r.line().fail();
        ports.clear();
    }
    // The system lists `after` and says so.
    void returns(const QList<SerialPortEntry>& after)
    {
        // Both lists are replaced before announcing, so anything that reads either of them on the
        // signal sees the new ports.
        ports = after;
        r.p.outside.serial.ports = after;
        events.announce();
    }

    LinkRig r;
    ScriptedDeviceEvents events;
    QList<SerialPortEntry> ports;
    int looks = 0;
};

// A row with an empty reopened value expects no second open, no notice and a session still
// reconnecting. Otherwise the port must be reopened at its new path and named in the notice, the
// status and the port list. For example, "same serial, new name" expects openedPaths
// {/dev/ttyUSB0, /dev/ttyUSB1} and the list text "ttyUSB1 - Box".
TEST(Reconnect, TheSameAdapterIsReopenedUnderWhateverNameAndNoOtherIs)
{
    struct Case {
        const char* what;
        SerialPortEntry connected;
        QList<SerialPortEntry> after;
        const char* reopened;  // the port reopened, or "" when it still waits
        const char* listText;  // the port list's text once reopened
    } cases[] = {
        {"same serial, new name",
         usbAdapter("ttyUSB0", 0x7523, "A1"),
         {usbAdapter("ttyUSB1", 0x7523, "A1")},
         "ttyUSB1",
         "ttyUSB1 - Box"},
        {"same serial, same name",
         usbAdapter("ttyUSB0", 0x7523, "A1"),
         {usbAdapter("ttyUSB0", 0x7523, "A1")},
         "ttyUSB0",
         "ttyUSB0"},
        {"another adapter took its name",
         usbAdapter("ttyUSB0", 0x7523, "A1"),
         {usbAdapter("ttyUSB0", 0x7523, "B2")},
         "",
         ""},
        {"no serial, the only one of its make",
         usbAdapter("ttyUSB0", 0x7523, ""),
         {builtInPort("ttyS0"), usbAdapter("ttyUSB1", 0x7523, "")},
         "ttyUSB1",
         "ttyUSB1 - Box"},
        {"no serial, two of its make",
         usbAdapter("ttyUSB0", 0x7523, ""),
         {usbAdapter("ttyUSB0", 0x7523, ""), usbAdapter("ttyUSB1", 0x7523, "")},
         "",
         ""},
        {"no serial, another product",
         usbAdapter("ttyUSB0", 0x7523, ""),
         {usbAdapter("ttyUSB1", 0x5523, "")},
         "",
         ""},
        // Not a USB adapter: its path is all there is to go by.
        {"a built-in port", builtInPort("ttyS1"), {builtInPort("ttyS1")}, "ttyS1", "ttyS1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh rig, so opened paths, notices and looks never carry over from an
        // earlier row.
        PulledRig pulled(c.connected);
        LinkRig& r = pulled.r;
        ASSERT_EQ(r.p.session.state(), CaptureSession::State::Reconnecting);
        pulled.returns(c.after);
        const QString reopened = QString::fromLatin1(c.reopened);
        if (reopened.isEmpty()) {
            // The one open is the original connect, so no attempt was made on another adapter or
            // on the old name.
            EXPECT_EQ(r.line().openedPaths.size(), 1);
            EXPECT_EQ(r.p.session.state(), CaptureSession::State::Reconnecting);
            EXPECT_TRUE(r.view.notices.isEmpty());
            continue;
        }
        const QString path = QStringLiteral("/dev/") + reopened;
        EXPECT_EQ(r.line().openedPaths,
                  (QStringList{QStringLiteral("/dev/") + c.connected.portName, path}));
        EXPECT_EQ(r.p.session.state(), CaptureSession::State::Connected);
        EXPECT_EQ(r.p.session.portPath(), path);
        EXPECT_EQ(r.view.notices, QStringList{QStringLiteral("Reconectado na porta ") + reopened});
        // The port messages and the next connect name the port it is on now.
        EXPECT_EQ(r.view.editText, QString::fromLatin1(c.listText));
        EXPECT_EQ(r.link.portNameForMessages(), reopened);
        EXPECT_EQ(r.view.statusText, QStringLiteral("Conectado"));
    }
}

// While the session waits with events available, the port source is called once when waiting
// begins and once per announcement. The timed tries in between do not look, so the count rises by
// exactly one over four try periods.
TEST(Reconnect, WithTheSystemsEventsThePortsAreLookedAtOnlyAfterOne)
{
    PulledRig pulled(usbAdapter("ttyUSB0", 0x7523, "A1"));
    const int looksAfterConnect = pulled.looks;
    // Waiting runs the event loop, so the reconnect timer fires about four times during it.
    QTest::qWait(4 * CaptureSession::kReconnectTryMs);
    // One look when the waiting began, none at the tries after it.
    EXPECT_EQ(pulled.looks, looksAfterConnect + 1);
    pulled.returns({usbAdapter("ttyUSB3", 0x7523, "A1")});
    EXPECT_EQ(pulled.looks, looksAfterConnect + 2);
    EXPECT_EQ(pulled.r.p.session.portPath(), QStringLiteral("/dev/ttyUSB3"));
}

// This rig has no device-event source, so each timed try has to look at the ports itself; the
// adapter that comes back as ttyUSB1 is found without any announcement.
TEST(Reconnect, WithoutTheSystemsEventsEachTryLooksAndFindsTheNewName)
{
    LinkRig r;
    r.p.outside.serial.ports = {usbAdapter("ttyUSB0", 0x7523, "A1")};
    r.p.session.setPortExists([](const QString&) { return true; });
    r.connectTo(QStringLiteral("ttyUSB0 - Box"));
    r.line().pending = "first half ";
    r.p.session.onPollTimer();
    r.line().fail();
    r.p.outside.serial.ports = {usbAdapter("ttyUSB1", 0x7523, "A1")};
    QSignalSpy reopened(&r.p.session, &CaptureSession::reopened);
    // Waiting for five try periods leaves room for at least one timed try after the failure.
    ASSERT_TRUE(reopened.wait(5 * CaptureSession::kReconnectTryMs));
    // The reopened signal carries the new path first and the old path second.
    EXPECT_EQ(reopened.at(0).at(0).toString(), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(reopened.at(0).at(1).toString(), QStringLiteral("/dev/ttyUSB0"));
    r.line().pending = "second half";
    r.p.session.onPollTimer();
    // The log runs on across the reconnect with nothing inserted, so the two halves join into one
    // line.
    EXPECT_EQ(r.p.session.log().bytes(), QByteArray("first half second half"));
    // After the reopen, the port list holds the new name only, and that entry is selected.
    EXPECT_EQ(r.view.entries, QStringList{QStringLiteral("ttyUSB1 - Box")});
    EXPECT_EQ(r.view.selected, 0);
}

}  // namespace
}  // namespace qv::test
