/*
 * Tells when the set of serial port names changes, and which list choice survives a refresh. start
 * records the current names, then listens for the backend's device events when those are being
 * watched, or else polls on a timer. Each poll compares the new names with the last ones and
 * signals only on a difference.
 */
#include "serial/PortWatcher.h"

#include "serial/DeviceEvents.h"
#include "serial/PortNaming.h"
#include "serial/SerialBackend.h"

namespace qv {

PortWatcher::PortWatcher(const SerialBackend& backend, QObject* parent)
    : QObject(parent), m_backend(backend)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PortWatcher::poll);
}

QStringList PortWatcher::currentNames() const
{
    QStringList names;
    for (const SerialPortEntry& port : m_backend.availablePorts()) names.append(port.portName);
    // Sorted so that a change in listing order alone is not a change.
    names.sort();
    return names;
}

void PortWatcher::start()
{
    m_names = currentNames();
    DeviceEvents* events = m_backend.deviceEvents();
    m_followsEvents = events && events->isWatching();
    // UniqueConnection keeps a repeated start from connecting poll twice.
    if (m_followsEvents)
        connect(events, &DeviceEvents::serialDevicesChanged, this, &PortWatcher::poll,
                Qt::UniqueConnection);
    else
        m_timer.start();
}

bool PortWatcher::poll()
{
    QStringList names = currentNames();
    if (names == m_names) return false;
    m_names = std::move(names);
    Q_EMIT portsChanged();
    return true;
}

// Matches by the port each text opens, not by text: "ttyUSB0" stays chosen as "ttyUSB0 - Box" once
// the port is marked. A port missing from the list is kept as typed only while `exists` finds its
// path.
QString choiceToKeep(const QString& before, const QStringList& entriesAfter,
                     const PortNaming& naming, const std::function<bool(const QString&)>& exists)
{
    if (naming.refuses(before)) return QString();
    const PortTarget wanted = naming.target(before);
    if (wanted.failed || wanted.path.isEmpty()) return QString();
    for (const QString& entry : entriesAfter) {
        const PortTarget listed = naming.target(entry);
        if (!listed.failed && listed.path == wanted.path) return entry;
    }
    return exists(wanted.path) ? before : QString();
}

}  // namespace qv
