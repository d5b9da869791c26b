/*
 * Maps system ports to port-list text, and list text back to a port, in two ways. On Windows the
 * entry is the COM number, which must be all digits that fit an int, and the port opened is "COM"
 * plus the digits of the list text. Elsewhere the entry is the device name, and the marker is
 * stripped before a /dev path is made. platformPortNaming picks one of the two when the program is
 * built.
 */
#include "serial/PortNaming.h"

namespace qv {

namespace {

// The error numbers and texts the port list and the connection show for a port
// name that is not a number, and for a port number that does not fit.
constexpr int kTypeMismatch = 13;
constexpr int kOverflow = 6;
constexpr int kLargestPortNumber = 32767;  // the serial control's port number is 16 bits

bool hasCh340Description(const SerialPortEntry& port)
{
    return port.description.contains(QLatin1String("CH340"), Qt::CaseSensitive);
}

}  // namespace

QString DigitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    return digits;
}

// ---- Windows ----

PortEntryText WindowsPortNaming::entryFor(const SerialPortEntry& port) const
{
    PortEntryText entry;
    if (port.portName == QLatin1String("COM1")) {
        entry.skipped = true;
        return entry;
    }
    // Drops the first three characters, the "COM" of usual names: "COM12" gives "12", while "COMA"
    // gives "A" and fails below.
    entry.text = port.portName.mid(3);
    const QString number = entry.text.trimmed();
    const bool allDigits = !number.isEmpty() && DigitsOf(number).size() == number.size();
    if (!allDigits) {
        entry.failed = true;
        entry.errorDescription = QStringLiteral("Type mismatch");
        entry.errorNumber = kTypeMismatch;
        return entry;
    }
    // All digits but too large for an int, such as "99999999999", is Overflow. The text stays set,
    // but FillPortList stops at failed.
    bool fits = false;
    number.toInt(&fits);
    if (!fits) {
        entry.failed = true;
        entry.errorDescription = QStringLiteral("Overflow");
        entry.errorNumber = kOverflow;
    }
    return entry;
}

bool WindowsPortNaming::isBox(const SerialPortEntry& port) const
{
    return hasCh340Description(port);
}

bool WindowsPortNaming::refuses(const QString& listText) const
{
    // Refused only when no digit appears anywhere: "Box" is refused, "COM 3x" is not.
    return listText.isEmpty() || DigitsOf(listText).isEmpty();
}

PortTarget WindowsPortNaming::target(const QString& listText) const
{
    PortTarget target;
    const QString digits = DigitsOf(listText);
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    // Only the digits are kept, so "12 - Box" opens COM12 and "007" opens COM7. More than 32767,
    // or too many digits to convert, is Overflow.
    if (!ok || number > static_cast<qulonglong>(kLargestPortNumber)) {
        target.failed = true;
        target.errorDescription = QStringLiteral("Overflow");
        target.errorNumber = kOverflow;
        return target;
    }
    target.path = QStringLiteral("COM") + QString::number(number);
    return target;
}

QString WindowsPortNaming::messageName(const QString& listText) const { return DigitsOf(listText); }

// ---- Linux and other systems ----

PortEntryText UnixPortNaming::entryFor(const SerialPortEntry& port) const
{
    PortEntryText entry;
    entry.text = port.portName;
    return entry;
}

bool UnixPortNaming::isBox(const SerialPortEntry& port) const
{
    // Outside Windows the description rarely names the chip; the USB ids do.
    constexpr quint16 kCh340Vendor = 0x1a86;
    // Counts only when the backend reported USB ids, the vendor matches and the product is one of
    // the two listed.
    const bool ch340Ids = port.hasUsbIds && port.vendorId == kCh340Vendor &&
                          (port.productId == 0x7523 || port.productId == 0x5523);
    return hasCh340Description(port) || ch340Ids;
}

QString UnixPortNaming::withoutMarker(const QString& listText)
{
    QString name = listText.trimmed();
    // " ttyUSB0 - Box " gives "ttyUSB0".
    if (name.endsWith(boxMarker())) name = name.chopped(boxMarker().size()).trimmed();
    return name;
}

bool UnixPortNaming::refuses(const QString& listText) const
{
    const QString name = withoutMarker(listText);
    // A name without any digit, such as "ttyS", is refused.
    return name.isEmpty() || DigitsOf(name).isEmpty();
}

PortTarget UnixPortNaming::target(const QString& listText) const
{
    PortTarget target;
    const QString name = withoutMarker(listText);
    // A bare name is looked up under /dev: "ttyUSB0" opens /dev/ttyUSB0, and "/dev/pts/7" stays as
    // it is.
    target.path = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    return target;
}

QString UnixPortNaming::messageName(const QString& listText) const
{
    return withoutMarker(listText);
}

const PortNaming& platformPortNaming()
{
#ifdef Q_OS_WIN
    // Built once on the first call, so the returned reference stays valid for the rest of the
    // program.
    static const WindowsPortNaming naming;
#else
    static const UnixPortNaming naming;
#endif
    return naming;
}

}  // namespace qv
