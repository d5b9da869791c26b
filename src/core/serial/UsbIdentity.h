#pragma once

#include <QList>
#include <QString>

#include "serial/SerialBackend.h"

namespace qv {

// What tells one USB serial adapter from another whatever name the system
// gives it this time: vendor, product and, when it has one, serial number.
struct UsbIdentity {
    bool known = false;  // false: not a USB adapter (a built-in port, a pseudo-terminal)
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;  // empty: the adapter has none (most CH340 adapters)

    static UsbIdentity of(const SerialPortEntry& port);
    bool operator==(const UsbIdentity& other) const;
    bool operator!=(const UsbIdentity& other) const { return !(*this == other); }
};

// Where an adapter is listed now.
struct AdapterSearch {
    enum Result {
        Found,      // `portName` is that adapter
        Absent,     // no port has its identity
        Ambiguous,  // more than one has it (same make without serial numbers, or cloned ones)
    };
    Result result = Absent;
    QString portName;
};

// The port of the adapter with `wanted`'s identity among `ports`. Only an
// identity no other listed adapter shares is found: two adapters without a
// serial number and of the same make cannot be told apart, and opening the
// wrong one would mix another device into the capture.
AdapterSearch findAdapter(const UsbIdentity& wanted, const QList<SerialPortEntry>& ports);

}  // namespace qv
