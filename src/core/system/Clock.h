#pragma once

#include <QDateTime>

namespace qv {

// The local clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

}  // namespace qv
