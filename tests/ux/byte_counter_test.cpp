// The status strip's byte counter: what the capture has received, in a
// readable unit, updated a few times a second however fast the bytes come.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "capture/CaptureLog.h"
#include "main/ByteCounter.h"

namespace qv::test {
namespace {

TEST(ByteCounter, Units)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1, "1 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {12697, "12.4 KB"},
        {1048524, "1023.9 KB"},
        {1048575, "1.0 MB"},  // not "1024.0 KB"
        {1048576, "1.0 MB"},
        {300LL * 1024 * 1024, "300.0 MB"},
        {5LL * 1024 * 1024 * 1024 + 512LL * 1024 * 1024, "5.5 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(byteCountText(c.bytes), QString::fromUtf8(c.text));
}

TEST(ByteCounter, ManyAppendsMakeOneUpdateAndAClearShowsAtOnce)
{
    CaptureLog log;
    QLabel label;
    ByteCounter counter(log, &label);
    EXPECT_TRUE(label.text().isEmpty());  // nothing received yet
    for (int i = 0; i < 500; ++i) log.append(QByteArray(100, 'a'));
    EXPECT_TRUE(label.text().isEmpty());  // not before the interval is over
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label.text().isEmpty(); }));
    EXPECT_EQ(label.text(), QStringLiteral("48.8 KB"));
    EXPECT_EQ(counter.updates(), 1);

    log.clear();
    EXPECT_TRUE(label.text().isEmpty());
    EXPECT_EQ(counter.updates(), 2);
}

}  // namespace
}  // namespace qv::test
