/*
 * Builds an adapter's identity from a port listing and looks for the one listed port that carries
 * a wanted identity. Identities come only from ports that report both USB ids, so a port without
 * them never matches anything.
 */
#include "serial/UsbIdentity.h"

namespace qv {

UsbIdentity UsbIdentity::of(const SerialPortEntry& port)
{
    UsbIdentity identity;
    if (!port.hasUsbIds) return identity;
    identity.known = true;
    identity.vendorId = port.vendorId;
    identity.productId = port.productId;
    identity.serialNumber = port.serialNumber;
    return identity;
}

bool UsbIdentity::operator==(const UsbIdentity& other) const
{
    return known == other.known && vendorId == other.vendorId && productId == other.productId &&
           serialNumber == other.serialNumber;
}

AdapterSearch findAdapter(const UsbIdentity& wanted, const QList<SerialPortEntry>& ports)
{
    AdapterSearch search;
    if (!wanted.known) return search;
    for (const SerialPortEntry& port : ports) {
        // The second match ends the search at once as Ambiguous with no name. For example, two
        // adapters of one make without serial numbers: the first gives Found, the second turns it
        // into Ambiguous.
        if (UsbIdentity::of(port) != wanted) continue;
        if (search.result == AdapterSearch::Found) {
            search.result = AdapterSearch::Ambiguous;
            search.portName.clear();
            return search;
        }
        search.result = AdapterSearch::Found;
        search.portName = port.portName;
    }
    return search;
}

}  // namespace qv
