#include "online/HttpCaching.h"

#include <QByteArrayList>
#include <algorithm>

namespace qv {

namespace {

constexpr qsizetype kMaxEntityTagBytes = 1024;

bool isDigits(const QByteArray& text)
{
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The list elements of a header value, split at commas outside quoted strings;
// nothing when a quoted string is left open.
std::optional<QByteArrayList> listElements(const QByteArray& value)
{
    QByteArrayList elements;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (quoted && c == '\\' && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            elements.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted) return std::nullopt;
    elements.append(current.trimmed());
    return elements;
}

// A directive argument in either of its forms, token or quoted string.
QByteArray unquoted(const QByteArray& argument)
{
    if (argument.size() < 2 || !argument.startsWith('"') || !argument.endsWith('"'))
        return argument;
    QByteArray text;
    for (qsizetype i = 1; i + 1 < argument.size(); ++i) {
        if (argument.at(i) == '\\' && i + 2 < argument.size()) ++i;
        text += argument.at(i);
    }
    return text;
}

}  // namespace

CacheControl CacheControl::parse(const QByteArray& value)
{
    CacheControl result;
    const std::optional<QByteArrayList> elements = listElements(value);
    if (!elements) return result;
    bool maxAgeConflicts = false;
    for (const QByteArray& element : *elements) {
        const qsizetype equals = element.indexOf('=');
        const QByteArray name = (equals < 0 ? element : element.left(equals)).trimmed().toLower();
        const QByteArray argument =
            equals < 0 ? QByteArray() : unquoted(element.mid(equals + 1).trimmed());
        // Either, with or without an argument, forbids reuse whatever else is said.
        if (name == "no-store") result.noStore = true;
        if (name == "no-cache") result.noCache = true;
        if (name != "max-age" || equals < 0 || !isDigits(argument)) continue;
        // Digits beyond what a number holds are still "very long": the cap.
        bool fits = false;
        const qint64 parsed = argument.toLongLong(&fits);
        const qint64 seconds = fits ? std::min(parsed, kMaxAgeCapSeconds) : kMaxAgeCapSeconds;
        if (result.maxAgeSeconds && *result.maxAgeSeconds != seconds) maxAgeConflicts = true;
        result.maxAgeSeconds = seconds;
    }
    // Conflicting freshness: the answer counts as stale.
    if (maxAgeConflicts) result.maxAgeSeconds.reset();
    return result;
}

qint64 CacheControl::freshForMs() const
{
    if (noStore || noCache || !maxAgeSeconds) return 0;
    return *maxAgeSeconds * 1000;
}

bool isEntityTag(const QByteArray& tag)
{
    if (tag.size() > kMaxEntityTagBytes) return false;
    const QByteArray opaque = tag.startsWith("W/") ? tag.mid(2) : tag;
    if (opaque.size() < 2 || !opaque.startsWith('"') || !opaque.endsWith('"')) return false;
    for (qsizetype i = 1; i + 1 < opaque.size(); ++i) {
        const auto c = static_cast<unsigned char>(opaque.at(i));
        // etagc: visible characters but the double quote, and obs-text.
        if (c == '"' || c < 0x21 || c == 0x7f) return false;
    }
    return true;
}

}  // namespace qv
