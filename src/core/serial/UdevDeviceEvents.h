#pragma once

#include <QString>

#include "serial/DeviceEvents.h"

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace qv {

// Serial devices coming and going, as udev announces them: a libudev monitor
// on the "tty" subsystem, read when its socket has something. Built without
// libudev, or when the monitor cannot be made, it watches nothing.
class UdevDeviceEvents : public DeviceEvents {
    Q_OBJECT
public:
    enum class Source {
        Automatic,  // udev's own announcements when its daemon runs, else the kernel's
        Udev,       // after udev's rules ran (permissions and names are final)
        Kernel,     // straight from the kernel, for a system without a udev daemon
    };

    explicit UdevDeviceEvents(Source source = Source::Automatic, QObject* parent = nullptr);
    ~UdevDeviceEvents() override;

    bool isWatching() const override { return m_notifier != nullptr; }
    // "udev" or "kernel" while watching, else empty.
    QString sourceName() const { return m_sourceName; }

private:
    void receive();

    ::udev* m_udev = nullptr;
    ::udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QString m_sourceName;
};

}  // namespace qv
