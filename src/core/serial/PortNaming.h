#pragma once

#include <QString>
#include <memory>

#include "serial/SerialBackend.h"

namespace qv {

// The decimal digits of `text`, in order; every other character is dropped.
QString DigitsOf(const QString& text);

// Marks a port-list entry that belongs to a repair box (a CH340 adapter).
inline QString boxMarker() { return QStringLiteral(" - Box"); }

// A port-list entry for one system port, or the reason it could not be made.
struct PortEntryText {
    bool skipped = false;  // the port is left out of the list
    bool failed = false;   // the port's name could not be turned into an entry
    QString text;          // the entry without its marker
    QString errorDescription;
    int errorNumber = 0;
};

// Which port to open for what the user has in the port list.
struct PortTarget {
    bool failed = false;  // no port can be named from the text (a number out of range)
    QString path;         // the name handed to the serial line
    QString errorDescription;
    int errorNumber = 0;
};

// How ports are named on one kind of system: the entries of the port list, the
// port a list text stands for, and the name the port messages show.
class PortNaming {
public:
    virtual ~PortNaming() = default;
    virtual PortEntryText entryFor(const SerialPortEntry& port) const = 0;
    virtual bool isBox(const SerialPortEntry& port) const = 0;
    // True when the list text names no port at all: connecting is refused.
    virtual bool refuses(const QString& listText) const = 0;
    virtual PortTarget target(const QString& listText) const = 0;
    // "N" of the port messages.
    virtual QString messageName(const QString& listText) const = 0;
};

// COM ports: the entry is the port's number, COM1 is never listed, and the
// number typed into the list picks the port.
class WindowsPortNaming : public PortNaming {
public:
    PortEntryText entryFor(const SerialPortEntry& port) const override;
    bool isBox(const SerialPortEntry& port) const override;
    bool refuses(const QString& listText) const override;
    PortTarget target(const QString& listText) const override;
    QString messageName(const QString& listText) const override;
};

// Device names (ttyUSB0) or paths (/dev/pts/7): the entry is the name itself.
class UnixPortNaming : public PortNaming {
public:
    PortEntryText entryFor(const SerialPortEntry& port) const override;
    bool isBox(const SerialPortEntry& port) const override;
    bool refuses(const QString& listText) const override;
    PortTarget target(const QString& listText) const override;
    QString messageName(const QString& listText) const override;

    // The list text without its marker and surrounding blanks.
    static QString withoutMarker(const QString& listText);
};

// The naming of the system the program was built for.
const PortNaming& platformPortNaming();

}  // namespace qv
