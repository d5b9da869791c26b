// Dividing a capture into boots: a connection's first byte, and a boot loader's
// banner after at least a second of silence, start one; how long each lasted
// and how often the phone restarts.
#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "capture/ArrivalTimes.h"
#include "capture/BootDivider.h"
#include "capture/BootLineReader.h"

namespace qv::test {
namespace {

using Start = Boot::Start;
using Kind = ArrivalTimes::ConnectionKind;

// One chunk of bytes and the clock reading at which it arrived.
struct TimedRead {
    QByteArray bytes;
    qint64 ms;
};

// Marks a single Connect at byte 0 and records each chunk at the byte count before it. Times
// therefore count from the first chunk's ms.
struct Capture {
    explicit Capture(const std::vector<TimedRead>& reads)
    {
        times.markConnection(0, Kind::Connect);
        for (const TimedRead& r : reads) {
            times.record(bytes.size(), r.ms);
            bytes += r.bytes;
        }
    }
    QByteArray bytes;
    ArrivalTimes times;
};

// The banner test handed to the divider: a line starting with one marker or containing the other.
bool isBanner(QStringView line) { return line.startsWith(u"U-Boot") || line.contains(u"iBoot"); }

struct ExpectedBoot {
    Start start;
    qint64 firstLine;
    qint64 startMs;
    qint64 endMs;
};

void expectBoots(const BootDivider& divider, const std::vector<ExpectedBoot>& expected)
{
    // Asserted first, so the loop below never indexes past the divider's boots.
    ASSERT_EQ(divider.boots().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Boot& b = divider.boots()[i];
        EXPECT_EQ(b.start, expected[i].start);
        EXPECT_EQ(b.firstLine, expected[i].firstLine);
        EXPECT_EQ(b.startMs, expected[i].startMs);
        EXPECT_EQ(b.endMs, expected[i].endMs);
    }
}

// In each case every boot's endMs equals the next boot's startMs, and the last boot ends at the
// last read's time. The 999 and 1000 cases show that the silence must be at least 1000 ms. Blank
// and whitespace-only lines before the banner count as silence, and the banner's line takes its
// first byte's time, as in the 1200 case.
TEST(Boots, ABannerStartsABootOnlyAfterASecondOfSilence)
{
    const struct {
        const char* name;
        std::vector<TimedRead> reads;
        std::vector<ExpectedBoot> boots;
    } cases[] = {
        {"silence just under a second",
         {{"last words\r\n", 0}, {"U-Boot 2020.04\r\n", 999}},
         {{Start::Connection, 0, 0, 999}}},
        {"silence of a second",
         {{"last words\r\n", 0}, {"U-Boot 2020.04\r\n", 1000}},
         {{Start::Connection, 0, 0, 1000}, {Start::BootLine, 1, 1000, 1000}}},
        {"blank lines arriving with the banner do not break the silence",
         {{"last words\r\n", 0}, {"\r\n \r\nU-Boot 2020.04\r\nDRAM\r\n", 5000}},
         {{Start::Connection, 0, 0, 5000}, {Start::BootLine, 3, 5000, 5000}}},
        {"the last line's end arriving after the silence does not break it",
         {{"last words", 0}, {"\r\nU-Boot 2020.04\r\n", 3000}},
         {{Start::Connection, 0, 0, 3000}, {Start::BootLine, 1, 3000, 3000}}},
        {"text after the silence before the banner breaks it",
         {{"a\r\n", 0}, {"noise\r\nU-Boot\r\n", 3000}},
         {{Start::Connection, 0, 0, 3000}}},
        {"a silence before a line that is no banner",
         {{"a\r\n", 0}, {"kernel: oops\r\n", 3000}},
         {{Start::Connection, 0, 0, 3000}}},
        {"a banner cut over two reads: its first byte's time counts",
         {{"a\r\n", 0}, {"iBo", 1200}, {"ot-7429\r\n", 1500}},
         {{Start::Connection, 0, 0, 1200}, {Start::BootLine, 1, 1200, 1500}}},
        {"a phone in a loop",
         {{"U-Boot\r\nboot 1\r\n", 0},
          {"U-Boot\r\nboot 2\r\n", 10000},
          {"U-Boot\r\nboot 3\r\n", 30000},
          {"U-Boot\r\n", 40000}},
         {{Start::Connection, 0, 0, 10000},
          {Start::BootLine, 2, 10000, 30000},
          {Start::BootLine, 4, 30000, 40000},
          {Start::BootLine, 6, 40000, 40000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Capture capture(c.reads);
        expectBoots(BootLineReader::divide(capture.bytes, capture.times, isBanner), c.boots);
    }
}

TEST(Boots, ConnectionsStartBootsAtTheLineHoldingTheirFirstByte)
{
    // A line left open by the line's failure goes on after the reconnection;
    // a connection starting right after a line end starts the next line.
    const QByteArray first = "U-Boot\r\nhalf a li";
    const QByteArray second = "ne\r\nmore\r\n";
    const QByteArray third = "after a new connect\r\n";
    ArrivalTimes times;
    times.markConnection(0, Kind::Connect);
    times.record(0, 100);
    times.markConnection(first.size(), Kind::Reconnect);
    times.record(first.size(), 60100);
    times.markConnection(first.size() + second.size(), Kind::Connect);
    times.record(first.size() + second.size(), 90100);
    const BootDivider divider = BootLineReader::divide(first + second + third, times, isBanner);
    expectBoots(divider, {{Start::Connection, 0, 0, 0},
                          {Start::Reconnection, 1, 60000, 60000},
                          {Start::Connection, 3, 90000, 90000}});
    EXPECT_EQ(divider.bootOfLine(0), 0);
    EXPECT_EQ(divider.bootOfLine(2), 1);
    EXPECT_EQ(divider.bootOfLine(3), 2);
    EXPECT_EQ(divider.bootOfLine(-1), -1);
    // Connections say nothing of how often the phone restarts.
    EXPECT_EQ(divider.medianRestartMs(), std::nullopt);

    // Read as it arrives: a new connection's first line, still open, is not the
    // boot before it.
    BootDivider streamed(isBanner);
    BootLineReader reader(streamed);
    const QByteArray all = first + second + third;
    reader.read(QByteArrayView(all).first(first.size() + second.size() + 5), times);
    ASSERT_EQ(streamed.boots().size(), 2u);
    EXPECT_EQ(streamed.boots().back().endMs, 60000);
    reader.read(QByteArrayView(all).sliced(first.size() + second.size() + 5), times);
    expectBoots(streamed, {{Start::Connection, 0, 0, 0},
                           {Start::Reconnection, 1, 60000, 60000},
                           {Start::Connection, 3, 90000, 90000}});
}

TEST(Boots, WithoutTimesOnlyTheConnectionStartsABoot)
{
    const QByteArray bytes = "U-Boot\r\nx\r\nU-Boot\r\n";
    ArrivalTimes none;  // a journal opened without its times
    const BootDivider divider = BootLineReader::divide(bytes, none, isBanner);
    expectBoots(divider, {{Start::Connection, 0, -1, -1}});
    EXPECT_EQ(divider.boots()[0].lengthMs(), -1);
}

// Every split of the bytes into three reads, followed by finish, must give the same boots as
// dividing the whole. The chunks mix LF, LF CR, CR CR LF and a bare CR, so some cuts fall inside a
// line end. finish closes the trailing "tail" line.
TEST(Boots, WhereTheBytesAreCutDoesNotMatter)
{
    const Capture capture({{"boot\r\n\n", 0},
                           {"\rU-Boot A\r\r\nx", 2000},
                           {"y\n\r\n", 2500},
                           {"\r\n\r\nU-Boot B\rtail", 4000}});
    const BootDivider whole = BootLineReader::divide(capture.bytes, capture.times, isBanner);
    expectBoots(whole, {{Start::Connection, 0, 0, 2000},
                        {Start::BootLine, 2, 2000, 4000},
                        {Start::BootLine, 7, 4000, 4000}});
    const QByteArrayView all(capture.bytes);
    for (qsizetype cut = 0; cut <= all.size(); ++cut) {
        for (qsizetype second = cut; second <= all.size(); ++second) {
            BootDivider divider(isBanner);
            BootLineReader reader(divider);
            reader.read(all.first(cut), capture.times);
            reader.read(all.sliced(cut, second - cut), capture.times);
            reader.read(all.sliced(second), capture.times);
            reader.finish(capture.times);
            ASSERT_EQ(divider.boots().size(), whole.boots().size()) << cut << " " << second;
            for (std::size_t i = 0; i < whole.boots().size(); ++i) {
                EXPECT_EQ(divider.boots()[i].firstLine, whole.boots()[i].firstLine);
                EXPECT_EQ(divider.boots()[i].startMs, whole.boots()[i].startMs);
            }
        }
    }
}

// The gaps run from time 0 to each banner and then between banners. For 10000, 14000, 30000 and
// 31000 the gaps are 10000, 4000, 16000 and 1000. Sorted, the middle two are 4000 and 10000, whose
// mean is 7000.
TEST(Boots, TheRestartIntervalIsTheMedianOfTheTimesBetweenRestarts)
{
    const struct {
        const char* name;
        std::vector<qint64> bannerTimes;  // each a restart after the capture's first line
        std::optional<qint64> median;
    } cases[] = {
        {"one boot says nothing", {}, std::nullopt},
        {"two boots: their one interval", {7000}, 7000},
        {"an odd count: the middle one", {10000, 30000, 40000}, 10000},
        {"an even count: between the middle two", {10000, 14000, 30000, 31000}, 7000},
        {"one long hang does not move it", {5000, 10000, 15000, 515000, 520000}, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedRead> reads{{"U-Boot\r\n", 0}};
        for (const qint64 ms : c.bannerTimes) reads.push_back({"U-Boot\r\n", ms});
        const Capture capture(reads);
        const BootDivider divider = BootLineReader::divide(capture.bytes, capture.times, isBanner);
        EXPECT_EQ(divider.boots().size(), c.bannerTimes.size() + 1);
        EXPECT_EQ(divider.medianRestartMs(), c.median);
    }
}

TEST(Boots, TheLastBootLastsUntilTheLastByteSoFar)
{
    BootDivider divider(isBanner);
    // Lines are handed to the divider directly, with no reader in between.
    divider.addLine({0, 0, 6, 0, 0, u"U-Boot"});
    divider.addLine({1, 8, 12, 2000, 2100, u"text"});
    // The last boot lasts up to the latest time seen: 2100 from the second line, then 9000 once
    // reachedMs reports it. clear then empties the boots.
    EXPECT_EQ(divider.boots().back().lengthMs(), 2100);
    divider.reachedMs(9000);
    EXPECT_EQ(divider.boots().back().lengthMs(), 9000);
    divider.clear();
    EXPECT_TRUE(divider.boots().empty());
}

}  // namespace
}  // namespace qv::test
