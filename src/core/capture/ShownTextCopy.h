#pragma once

#include <QString>
#include <atomic>

#include "capture/ConsoleStore.h"

namespace qv {

// A part of the console's shown text read straight from the bytes, so that a
// large copy can be made on another thread while the store goes on growing:
// what() is taken on the store's thread, read() runs anywhere.
class ShownTextCopy {
public:
    struct Part {
        ConsoleStore::Snapshot shown;
        qint64 byteStart = 0;   // of the line holding `from`
        qint64 shownStart = 0;  // the same line's shown position
        qint64 from = 0;
        qint64 to = 0;
    };
    // The shown text in [from, to) of `store` as it is now.
    static Part what(const ConsoleStore& store, qint64 from, qint64 to);
    // The part's text (LF between lines, as ConsoleStore::shownText()); empty when
    // `cancelled` turns true before it is done.
    static QString read(const Part& part, const std::atomic<bool>& cancelled);
};

}  // namespace qv
