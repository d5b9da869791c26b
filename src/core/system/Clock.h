#pragma once

#include <QDateTime>

namespace qv {

// The local clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that only ever runs forward, whatever is done to the
    // date and time, and goes on running while the computer sleeps; its zero
    // means nothing. A clock without one reads 0: no time ever passes on it.
    virtual qint64 monotonicMs() const { return 0; }
};

}  // namespace qv
