#pragma once

#include <QObject>

namespace qv {

// The system telling that serial devices were plugged in or pulled, so that
// whoever follows the ports need not keep asking for them.
class DeviceEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when this system sends no such word (no udev): callers look for themselves.
    virtual bool isWatching() const = 0;

Q_SIGNALS:
    // One or more serial devices were added or removed.
    void serialDevicesChanged();
};

}  // namespace qv
