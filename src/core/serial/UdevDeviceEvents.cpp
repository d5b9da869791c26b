#include "serial/UdevDeviceEvents.h"

#include <QSocketNotifier>

#ifdef QUILLON_HAVE_LIBUDEV
#include <libudev.h>

#include <cstring>
#endif

namespace qv {

#ifdef QUILLON_HAVE_LIBUDEV

namespace {

const char* monitorName(udev* context, UdevDeviceEvents::Source source)
{
    switch (source) {
        case UdevDeviceEvents::Source::Udev:
            return "udev";
        case UdevDeviceEvents::Source::Kernel:
            return "kernel";
        case UdevDeviceEvents::Source::Automatic:
            break;
    }
    // Without udev's daemon nobody passes the kernel's word on; the kernel
    // has made the device node by the time it speaks.
    udev_queue* queue = udev_queue_new(context);
    const bool daemonRuns = queue && udev_queue_get_udev_is_active(queue) > 0;
    if (queue) udev_queue_unref(queue);
    return daemonRuns ? "udev" : "kernel";
}

}  // namespace

UdevDeviceEvents::UdevDeviceEvents(Source source, QObject* parent) : DeviceEvents(parent)
{
    m_udev = udev_new();
    if (!m_udev) return;
    const char* name = monitorName(m_udev, source);
    m_monitor = udev_monitor_new_from_netlink(m_udev, name);
    if (!m_monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0)
        return;
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0) return;
    m_sourceName = QString::fromLatin1(name);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdevDeviceEvents::receive);
}

UdevDeviceEvents::~UdevDeviceEvents()
{
    delete m_notifier;
    if (m_monitor) udev_monitor_unref(m_monitor);
    if (m_udev) udev_unref(m_udev);
}

void UdevDeviceEvents::receive()
{
    // The socket does not block: take every message waiting, report once.
    bool changed = false;
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        // "change", "bind" and the like leave the set of ports as it was.
        if (action && (!std::strcmp(action, "add") || !std::strcmp(action, "remove") ||
                       !std::strcmp(action, "move")))
            changed = true;
        udev_device_unref(device);
    }
    if (changed) Q_EMIT serialDevicesChanged();
}

#else

UdevDeviceEvents::UdevDeviceEvents(Source, QObject* parent) : DeviceEvents(parent) {}

UdevDeviceEvents::~UdevDeviceEvents() = default;

void UdevDeviceEvents::receive() {}

#endif

}  // namespace qv
