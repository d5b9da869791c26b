/*
 * Tests the customer report's HTML page and its SVG timeline. The page must need nothing from
 * outside, must escape every text taken from a capture, and must list the boots in order with
 * their events. The timeline must place boots and event marks to scale. englishWords and twoBoots
 * build the shared inputs, and reportSeconds formatting is checked on its own table of edge cases.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QXmlStreamReader>

#include "report/CustomerReport.h"

using namespace qv;

namespace {

// Fills every label the page uses so each assertion can look for a known English string; boot and
// restartsEvery carry a %1 slot for a number.
CustomerReportWords englishWords()
{
    CustomerReportWords words;
    words.title = QStringLiteral("Capture report");
    words.captureStart = QStringLiteral("Started");
    words.port = QStringLiteral("Port");
    words.model = QStringLiteral("Model");
    words.size = QStringLiteral("Size");
    words.bytes = QStringLiteral("bytes");
    words.boots = QStringLiteral("Boots");
    words.boot = QStringLiteral("Boot %1");
    words.start = QStringLiteral("Start");
    words.length = QStringLiteral("Length");
    words.endedBy = QStringLiteral("Ended by");
    words.restartsEvery = QStringLiteral("Restarts every %1");
    words.noEvents = QStringLiteral("No events");
    words.parts = QStringLiteral("Probable parts");
    words.rails = QStringLiteral("Rails to measure");
    words.excerpt = QStringLiteral("Lines");
    words.database = QStringLiteral("Database");
    return words;
}

// Two boots of 50 s each; the first ends in a panic whose line carries markup.
CustomerReport twoBoots()
{
    CustomerReport report;
    report.captureStart = QDateTime(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);
    // The ampersand checks that plain fields such as the port are escaped too, not only event
    // lines.
    report.port = QStringLiteral("ttyUSB0 & co");
    report.model = QStringLiteral("X");
    report.bytes = 123456;
    CustomerReport::Event panic;
    panic.heading = QStringLiteral("Kernel panic (Found 2x)");
    // The angle-bracketed part name must come out as an escaped list item.
    panic.parts = {QStringLiteral("CPU"), QStringLiteral("<NAND>")};
    panic.rails = {QStringLiteral("PP_VDD_MAIN"), QStringLiteral("PP1V8")};
    panic.excerpt = {QStringLiteral("panic: <script>alert(1)</script>")};
    // Firing times in seconds from capture start; 25 s is the mark the timeline test expects at
    // 180 px of 720.
    panic.firedAt = {25.0, 50.0};
    CustomerReport::Boot first;
    first.startSeconds = 0;
    first.lengthSeconds = 50;
    first.endedBy = panic.heading;
    first.events = {panic};
    CustomerReport::Boot second;
    second.startSeconds = 50;
    second.lengthSeconds = 50;
    report.boots = {first, second};
    // Set so the page prints its restart-interval line; the single-boot case resets it to drop
    // that line.
    report.medianRestartSeconds = 50.0;
    report.databaseName = QStringLiteral("Quillon");
    report.databaseDate = QDate(2026, 12, 1);
    return report;
}

}  // namespace

TEST(CustomerReport, PageNeedsNothingOutsideItself)
{
    const QString html = customerReportHtml(twoBoots(), englishWords(), QStringLiteral("en"));
    // No script, stylesheet, image or font fetched from anywhere.
    EXPECT_FALSE(html.contains(QRegularExpression(QStringLiteral("\\b(src|href)\\s*="),
                                                  QRegularExpression::CaseInsensitiveOption)));
    // url( and @import would let CSS pull outside resources, which the src/href pattern does not
    // catch.
    EXPECT_FALSE(html.contains(QStringLiteral("url("), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QStringLiteral("@import"), Qt::CaseInsensitive));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"en\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
}

TEST(CustomerReport, TextsFromTheCaptureAreShownNotObeyed)
{
    const QString html = customerReportHtml(twoBoots(), englishWords(), QStringLiteral("en"));
    // Neither raw tag may survive anywhere; the next lines show where their escaped forms land.
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<NAND>")));
    EXPECT_TRUE(html.contains(QStringLiteral("panic: &lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("<li>&lt;NAND&gt;</li>")));
    EXPECT_TRUE(html.contains(QStringLiteral("ttyUSB0 &amp; co")));

    // The timeline's hover texts are escaped too: the picture stays well-formed.
    const QString svg = customerReportTimelineSvg(twoBoots(), 720, 48);
    // Any parse error stops the reader and is reported in the failure message.
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

TEST(CustomerReport, BootsInOrderWithTheirEventsAndTheRestartInterval)
{
    const QString html = customerReportHtml(twoBoots(), englishWords(), QStringLiteral("en"));
    // Positions in the page text: boot 1's heading, its panic event, boot 2's heading, then boot
    // 2's empty-event note must appear in that order.
    const qsizetype boot1 = html.indexOf(QStringLiteral("<h2>Boot 1</h2>"));
    const qsizetype panic = html.indexOf(QStringLiteral("<h3>Kernel panic (Found 2x)</h3>"));
    const qsizetype boot2 = html.indexOf(QStringLiteral("<h2>Boot 2</h2>"));
    const qsizetype none = html.indexOf(QStringLiteral("<p>No events</p>"));
    ASSERT_GE(boot1, 0);
    EXPECT_LT(boot1, panic);
    EXPECT_LT(panic, boot2);
    EXPECT_LT(boot2, none);
    // Start and length both use three decimals; the start carries a plus sign, and the length
    // carries a trailing unit.
    EXPECT_TRUE(html.contains(QStringLiteral("Start: +50.000 \u00b7 Length: 50.000 s")));
    EXPECT_TRUE(html.contains(QStringLiteral("Ended by: Kernel panic (Found 2x)")));
    EXPECT_TRUE(html.contains(QStringLiteral("Restarts every 50.000 s")));
    EXPECT_TRUE(html.contains(QStringLiteral("Rails to measure: PP_VDD_MAIN, PP1V8")));
    EXPECT_TRUE(html.contains(QStringLiteral("Database: Quillon 2026-12-01")));

    // A copy with one boot and no median restart time must omit the restart line entirely.
    CustomerReport single = twoBoots();
    single.boots.removeLast();
    single.medianRestartSeconds.reset();
    EXPECT_FALSE(customerReportHtml(single, englishWords(), QStringLiteral("en"))
                     .contains(QStringLiteral("Restarts every")));
}

TEST(CustomerReport, TimelineDrawsBootsAndMarksToScale)
{
    // 100 s over 720 px: a mark at 25 s sits at 180 px, the second boot starts at 360 px.
    const QString svg = customerReportTimelineSvg(twoBoots(), 720, 48);
    // Numbers are written with one decimal, so the test matches exact attribute text; 360.0
    // appears both as a divider line and as the left edge of the second boot's rectangle.
    EXPECT_TRUE(svg.contains(QStringLiteral("<line x1=\"180.0\" x2=\"180.0\"")));
    EXPECT_TRUE(svg.contains(QStringLiteral("<line x1=\"360.0\" x2=\"360.0\"")));
    EXPECT_TRUE(svg.contains(QStringLiteral("<rect x=\"360.0\"")));
    // The hover title joins the event heading with its firing time in reportSeconds form.
    EXPECT_TRUE(svg.contains(QStringLiteral("<title>Kernel panic (Found 2x) +25.000</title>")));

    // An empty capture still draws (nothing divides by a zero length).
    const QString empty = customerReportTimelineSvg(CustomerReport{}, 720, 48);
    EXPECT_FALSE(empty.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    EXPECT_FALSE(empty.contains(QStringLiteral("inf"), Qt::CaseInsensitive));
}

TEST(CustomerReport, SecondsReadAsPlusSecondsAndMilliseconds)
{
    // Each case pairs an input in seconds with the exact text expected: 0.0015 rounds to +0.002,
    // and negative or NaN inputs come out as +0.000.
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {{0, "+0.000"},        {4, "+4.000"},  {0.0015, "+0.002"},
                 {61.25, "+61.250"},   {-3, "+0.000"}, {std::nan(""), "+0.000"},
                 {3600.5, "+3600.500"}};
    for (const auto& c : cases)
        EXPECT_EQ(reportSeconds(c.seconds), QString::fromLatin1(c.shown)) << c.seconds;
}
