#pragma once

#include <QList>
#include <QStringList>

#include "serial/PortNaming.h"

namespace qv {

// What the port list shows after a fill.
struct PortListFill {
    QStringList entries;  // in the order the system listed the ports
    int selected = -1;    // the first entry holding "Box"; -1: none, and the edit text is empty
    bool failed = false;  // a port could not be listed; the entries before it stay
    QString errorText;    // the box shown then, critical style
    QString errorTitle;
};

// Builds the port list from the system's ports, marking repair boxes.
PortListFill FillPortList(const QList<SerialPortEntry>& ports, const PortNaming& naming);

}  // namespace qv
