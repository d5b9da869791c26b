// Port discovery: DigitsOf, the port list for scripted system port lists under
// both naming rules, and which port a list text stands for.
#include <gtest/gtest.h>

#include <ostream>

#include "serial/PortList.h"
#include "serial/PortNaming.h"

namespace qv {
namespace {

// Checks how system port lists become list entries and how a list text leads back to a port, under
// the Windows and Unix naming rules. The port helper builds a SerialPortEntry and sets hasUsbIds
// only when a vendor is given, so ids are never marked real by accident. FillCase rows go through
// FillPortList and compare the entries, the selected index and, for Windows, the error text and
// title. TargetCase rows check refuses, messageName and target for one list text each.
SerialPortEntry port(const char* name, const char* description = "", int vendor = -1,
                     int product = -1)
{
    SerialPortEntry p;
    p.portName = QString::fromUtf8(name);
    p.description = QString::fromUtf8(description);
    if (vendor >= 0) {
        p.hasUsbIds = true;
        p.vendorId = static_cast<quint16>(vendor);
        p.productId = static_cast<quint16>(product);
    }
    return p;
}

TEST(DigitsOf, KeepsOnlyAsciiDigitsInOrder)
{
    const struct {
        QString text;
        QString digits;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("..."), QString()},
        {QStringLiteral("4 - Box"), QStringLiteral("4")},
        {QStringLiteral("   7 - Box"), QStringLiteral("7")},
        {QStringLiteral("12"), QStringLiteral("12")},
        {QStringLiteral("a1b2 c3"), QStringLiteral("123")},
        {QStringLiteral("ttyUSB0 - Box"), QStringLiteral("0")},
        // Digits of other scripts are not 0 to 9.
        {QStringLiteral("\u0661\u0662 5"), QStringLiteral("5")},
    };
    // The text is streamed as std::string so a failing row shows which input it was.
    for (const auto& c : cases) EXPECT_EQ(DigitsOf(c.text), c.digits) << c.text.toStdString();
}

// One row type serves both suites; the Unix suite reads only entries and selected and expects no
// failure, so its rows leave errorText and errorTitle empty.
struct FillCase {
    const char* name;
    QList<SerialPortEntry> ports;
    QStringList entries;
    int selected;
    QString errorText;  // empty: no error
    QString errorTitle;
};

// Lets gtest name each parameter by its name field instead of dumping the struct.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class WindowsPortList : public ::testing::TestWithParam<FillCase> {};

TEST_P(WindowsPortList, FillsAsTheSystemListsThePorts)
{
    const FillCase& c = GetParam();
    const PortListFill fill = FillPortList(c.ports, WindowsPortNaming());
    EXPECT_EQ(fill.entries, c.entries);
    EXPECT_EQ(fill.selected, c.selected);
    // A fill counts as failed exactly when the row expects an error text, so the error rows also
    // check that nothing else flags failure.
    EXPECT_EQ(fill.failed, !c.errorText.isEmpty());
    EXPECT_EQ(fill.errorText, c.errorText);
    EXPECT_EQ(fill.errorTitle, c.errorTitle);
}

const QString kCh340 = QStringLiteral("USB-SERIAL CH340");

// Selected is the index of the first Box entry, or -1 when there is none or an error cut the fill
// short; e.g. COM3 plain then COM4 with CH340 gives "3", "4 - Box" and selected 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsPortList,
    ::testing::Values(
        FillCase{"no ports", {}, {}, -1, {}, {}},
        FillCase{"only COM1 is never listed", {port("COM1")}, {}, -1, {}, {}},
        FillCase{"plain then box: the box is selected",
                 {port("COM3", "Communications Port"), port("COM4", "USB-SERIAL CH340")},
                 {QStringLiteral("3"), QStringLiteral("4 - Box")},
                 1,
                 {},
                 {}},
        FillCase{"two boxes: both marked, the first selected",
                 {port("COM12", "USB-SERIAL CH340"), port("COM5", "CH340 (COM5)")},
                 {QStringLiteral("12 - Box"), QStringLiteral("5 - Box")},
                 0,
                 {},
                 {}},
        FillCase{"system order kept; COM11 is not COM1",
                 {port("COM9"), port("COM1"), port("COM11")},
                 {QStringLiteral("9"), QStringLiteral("11")},
                 -1,
                 {},
                 {}},
        FillCase{"the chip name is case-sensitive; USB ids do not count here",
                 {port("COM6", "usb-serial ch340"), port("COM7", "USB Serial", 0x1a86, 0x7523)},
                 {QStringLiteral("6"), QStringLiteral("7")},
                 -1,
                 {},
                 {}},
        FillCase{
            "a name that is no number: box, earlier entries kept, nothing selected",
            {port("COM4", "USB-SERIAL CH340"), port("COMX2"), port("COM5")},
            {QStringLiteral("4 - Box")},
            -1,
            QStringLiteral("Type mismatch Nº: 13\r\nErro ao carregar portas - Iniciando Modo 2"),
            QStringLiteral("Nº 13")},
        FillCase{"a number beyond 32 bits",
                 {port("COM3"), port("COM99999999999")},
                 {QStringLiteral("3")},
                 -1,
                 QStringLiteral("Overflow Nº: 6\r\nErro ao carregar portas - Iniciando Modo 2"),
                 QStringLiteral("Nº 6")}));

class UnixPortList : public ::testing::TestWithParam<FillCase> {};

TEST_P(UnixPortList, FillsAsTheSystemListsThePorts)
{
    const FillCase& c = GetParam();
    // Unix names are kept as the system gives them, so this suite only checks the entries and
    // which one is selected.
    const PortListFill fill = FillPortList(c.ports, UnixPortNaming());
    EXPECT_EQ(fill.entries, c.entries);
    EXPECT_EQ(fill.selected, c.selected);
    EXPECT_FALSE(fill.failed);
}

// Under the Unix rule a box is found by the ids 1a86:7523 or 1a86:5523, or by CH340 in the
// description; 1a86:7522 stays a plain entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnixPortList,
    ::testing::Values(
        FillCase{"built-in port, no ids", {port("ttyS0")}, {QStringLiteral("ttyS0")}, -1, {}, {}},
        FillCase{
            "CH340 by USB ids 1a86:7523, after a plain adapter",
            {port("ttyACM0", "", 0x2341, 0x0043), port("ttyUSB0", "USB Serial", 0x1a86, 0x7523)},
            {QStringLiteral("ttyACM0"), QStringLiteral("ttyUSB0 - Box")},
            1,
            {},
            {}},
        FillCase{"CH340 by ids 1a86:5523 and by description; other 1a86 products are not",
                 {port("ttyUSB2", "", 0x1a86, 0x7522), port("ttyUSB3", "", 0x1a86, 0x5523),
                  port("ttyUSB4", "CH340 serial converter")},
                 {QStringLiteral("ttyUSB2"), QStringLiteral("ttyUSB3 - Box"),
                  QStringLiteral("ttyUSB4 - Box")},
                 1,
                 {},
                 {}}));

TEST(UnixPortNaming, IdsWithoutTheirFlagDoNotMarkABox)
{
    SerialPortEntry p = port("ttyUSB0");
    p.vendorId = 0x1a86;
    p.productId = 0x7523;  // hasUsbIds stays false: the numbers are not real
    // The port helper sets the ids and their flag together, so this case sets the ids by hand to
    // prove the flag is what counts.
    EXPECT_FALSE(UnixPortNaming().isBox(p));
}

// A row with refused set skips target, so its path stays empty.
struct TargetCase {
    QString listText;
    bool refused;
    QString path;  // what is opened
    QString name;  // N of the port messages
};

// Taking the array by reference lets N be deduced, so each table is walked whole; SCOPED_TRACE
// tags every failure with its list text.
template <std::size_t N>
void expectTargets(const PortNaming& naming, const TargetCase (&cases)[N])
{
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.listText.toStdString());
        EXPECT_EQ(naming.refuses(c.listText), c.refused);
        EXPECT_EQ(naming.messageName(c.listText), c.name);
        // Target is only asked of texts the naming accepts, and an accepted text must not fail.
        if (!c.refused) {
            const PortTarget t = naming.target(c.listText);
            EXPECT_FALSE(t.failed);
            EXPECT_EQ(t.path, c.path);
        }
    }
}

// A bare name gains /dev/, a path that starts with / is kept, outer spaces are trimmed and " -
// Box" is dropped; "ttyS - Box" is still refused while its message name is "ttyS".
TEST(UnixPortNaming, ListTextNamesThePortToOpen)
{
    const TargetCase cases[] = {
        {QStringLiteral("ttyUSB0 - Box"), false, QStringLiteral("/dev/ttyUSB0"),
         QStringLiteral("ttyUSB0")},
        {QStringLiteral("ttyACM1"), false, QStringLiteral("/dev/ttyACM1"),
         QStringLiteral("ttyACM1")},
        {QStringLiteral("/dev/pts/7"), false, QStringLiteral("/dev/pts/7"),
         QStringLiteral("/dev/pts/7")},
        {QStringLiteral("  /tmp/quillon-port3  "), false, QStringLiteral("/tmp/quillon-port3"),
         QStringLiteral("/tmp/quillon-port3")},
        {QStringLiteral("pts/4"), false, QStringLiteral("/dev/pts/4"), QStringLiteral("pts/4")},
        // Only the whole marker goes.
        {QStringLiteral("ttyBox1"), false, QStringLiteral("/dev/ttyBox1"),
         QStringLiteral("ttyBox1")},
        {QString(), true, {}, QString()},
        {QStringLiteral("..."), true, {}, QStringLiteral("...")},
        {QStringLiteral("ttyS - Box"), true, {}, QStringLiteral("ttyS")},
    };
    expectTargets(UnixPortNaming(), cases);
}

// The digits alone make the COM name: "007" opens COM7 while the message keeps "007"; unlike the
// Unix rule, "..." gives an empty message name.
TEST(WindowsPortNaming, ListTextNamesTheComPort)
{
    const TargetCase cases[] = {
        {QStringLiteral("4 - Box"), false, QStringLiteral("COM4"), QStringLiteral("4")},
        {QStringLiteral("   7 - Box"), false, QStringLiteral("COM7"), QStringLiteral("7")},
        {QStringLiteral("007"), false, QStringLiteral("COM7"), QStringLiteral("007")},
        {QStringLiteral("32767"), false, QStringLiteral("COM32767"), QStringLiteral("32767")},
        {QString(), true, {}, QString()},
        {QStringLiteral("..."), true, {}, QString()},
    };
    expectTargets(WindowsPortNaming(), cases);
}

// 32767 opens COM32767 above, yet 32768 already fails, with the same Overflow description and
// number 6 that the fill reports for COM99999999999.
TEST(WindowsPortNaming, NumbersBeyondSixteenBitsCannotNameAPort)
{
    for (const QString& text : {QStringLiteral("40000"), QStringLiteral("32768"),
                                QStringLiteral("123456789012345678901234567890")}) {
        const PortTarget t = WindowsPortNaming().target(text);
        EXPECT_TRUE(t.failed) << text.toStdString();
        EXPECT_EQ(t.errorDescription, QStringLiteral("Overflow"));
        EXPECT_EQ(t.errorNumber, 6);
    }
}

}  // namespace
}  // namespace qv
