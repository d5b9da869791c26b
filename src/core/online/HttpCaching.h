#pragma once

#include <QByteArray>
#include <optional>

namespace qv {

// What an answer's Cache-Control header allows a private cache (RFC 9111): whether
// the answer may be kept at all, whether it must be asked for again before each use,
// and for how long it stays fresh.
struct CacheControl {
    // A freshness beyond this is not believed: a service that asks for more still
    // gets asked once a day.
    static constexpr qint64 kMaxAgeCapSeconds = 24 * 60 * 60;

    bool noStore = false;  // "no-store": keep nothing of the answer
    bool noCache = false;  // "no-cache": ask again before every use
    // "max-age", in seconds and capped; nothing when absent, negative, malformed or
    // given twice with different values.
    std::optional<qint64> maxAgeSeconds;

    // Reads a header value; unknown directives are ignored.
    static CacheControl parse(const QByteArray& value);

    // How long the answer may be used without asking again, in milliseconds: 0 when
    // it is stale at once.
    qint64 freshForMs() const;
};

// Whether `tag` is an entity tag as an ETag header carries it ("..." or W/"...",
// printable characters only) and short enough to send back.
bool isEntityTag(const QByteArray& tag);

}  // namespace qv
