// Reading an answer's caching headers: how long it stays fresh, and which entity
// tags may be sent back.

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "online/HttpCaching.h"

namespace qv {
namespace {

TEST(CacheControlHeader, FreshnessFromMaxAgeAndItsOverrides)
{
    const qint64 day = CacheControl::kMaxAgeCapSeconds * 1000;
    const struct {
        const char* value;
        qint64 freshForMs;
        bool noStore;
    } cases[] = {
        {"", 0, false},
        {"max-age=60", 60000, false},
        {"MAX-AGE=60", 60000, false},
        {"public, max-age=300, must-revalidate", 300000, false},
        {"max-age=\"120\"", 120000, false},  // the quoted form is read too
        {"max-age=60,, ,private", 60000, false},
        {"max-age=0", 0, false},
        {"no-cache, max-age=60", 0, false},
        {"max-age=60, NO-CACHE=\"Set-Cookie\"", 0, false},
        {"max-age=60, no-store", 0, true},
        {"s-maxage=60", 0, false},  // for shared caches only
        // A comma inside a quoted string does not start a directive.
        {"private=\"a, max-age=99\"", 0, false},
        // Malformed or negative: ignored.
        {"max-age=-5", 0, false},
        {"max-age=abc", 0, false},
        {"max-age=", 0, false},
        {"max-age", 0, false},
        {"max-age=1.5", 0, false},
        {"max-age=60s", 0, false},
        {"max-age=60, \"unclosed", 0, false},
        // Absurd: capped at a day.
        {"max-age=31536000", day, false},
        {"max-age=99999999999999999999999999", day, false},
        // Twice: the same value counts, different ones make it stale.
        {"max-age=60, max-age=60", 60000, false},
        {"max-age=60, max-age=120", 0, false},
    };
    for (const auto& c : cases) {
        const CacheControl parsed = CacheControl::parse(c.value);
        EXPECT_EQ(parsed.freshForMs(), c.freshForMs) << c.value;
        EXPECT_EQ(parsed.noStore, c.noStore) << c.value;
    }
}

TEST(EntityTag, OnlyWellFormedShortTagsAreSentBack)
{
    const struct {
        QByteArray tag;
        bool valid;
    } cases[] = {
        {"\"v1\"", true},
        {"W/\"v1\"", true},
        {"\"\"", true},
        {"\"a-b_c.d/e=f\"", true},
        {"\"" + QByteArray(1000, 'x') + "\"", true},
        {"", false},
        {"v1", false},        // not quoted
        {"\"v1", false},      // not closed
        {"w/\"v1\"", false},  // the weak prefix is upper case
        {"\"a\"b\"", false},  // a quote inside
        {"\"a b\"", false},   // a blank inside
        {"\"v1\"\r\nX-Injected: 1", false},
        {"\"a\x7f\"", false},
        {"\"" + QByteArray(1100, 'x') + "\"", false},  // too long to send back
    };
    for (const auto& c : cases) EXPECT_EQ(isEntityTag(c.tag), c.valid) << c.tag.toStdString();
}

}  // namespace
}  // namespace qv
