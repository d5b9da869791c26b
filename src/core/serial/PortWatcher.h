#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace qv {

class PortNaming;
class SerialBackend;

// Notices serial adapters being plugged in or pulled: the system's set of ports
// is looked at whenever the system says a serial device came or went (udev), or
// every second where it says nothing, and each change is reported once.
class PortWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1000;

    explicit PortWatcher(const SerialBackend& backend, QObject* parent = nullptr);

    // Remembers the ports there are now and starts watching.
    void start();
    // One look at the ports; emits portsChanged() and returns true when the set changed.
    bool poll();
    // True once started on the system's device events, false while it polls.
    bool followsDeviceEvents() const { return m_followsEvents; }

Q_SIGNALS:
    void portsChanged();

private:
    QStringList currentNames() const;

    const SerialBackend& m_backend;
    QStringList m_names;
    QTimer m_timer;
    bool m_followsEvents = false;
};

// After the port list was filled again: the text to put back in it so that a port the
// user typed or chose, and that is still there, stays chosen. It is the new entry for
// that port when the list holds one (its marker may have changed), the typed text when
// it names a device that `exists`, and empty when the port is gone (the fill's own
// choice then stands).
QString choiceToKeep(const QString& before, const QStringList& entriesAfter,
                     const PortNaming& naming, const std::function<bool(const QString&)>& exists);

}  // namespace qv
