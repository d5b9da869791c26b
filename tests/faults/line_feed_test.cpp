// The line feed: lines cut across chunks at every place, the three kinds of line end,
// line numbers, the pending last line, and rechecking a held capture.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <map>

#include "FaultTestData.h"
#include "faults/FaultLineFeed.h"

namespace qv {
namespace {

using test::literalRule;
using test::regexRule;

// Rule order fixes the indices that eventFor() and events()[i].rule use: 0 smc, 1 mic1, 2 tg0b, 3
// whole-line, 4 aop. tg0b is given only the model "11" and aop only "X"; the recheck test below
// shows such a rule checked for its own model or for the empty model, and skipped for any other.
FaultDatabase feedDatabase()
{
    return test::databaseOf({
        literalRule(QStringLiteral("smc"), QStringLiteral("SMC PANIC")),
        regexRule(QStringLiteral("mic1"), QStringLiteral("Missing sensor\\(s\\):.*\\bmic1\\b")),
        regexRule(QStringLiteral("tg0b"), QStringLiteral("Missing sensor\\(s\\):.*\\bTG0B\\b"),
                  {QStringLiteral("11")}),
        regexRule(QStringLiteral("whole-line"), QStringLiteral("^halt$")),
        literalRule(QStringLiteral("aop"), QStringLiteral("AOP PANIC"), {QStringLiteral("X")}),
    });
}

// Feeds `text` as the device's bytes (UTF-8) and waits for the worker's results.
void feedText(FaultLineFeed& feed, QStringView text)
{
    // Every chunk is followed by finishNow(), so a test sees that chunk's results and signals
    // before feeding the next one.
    feed.feed(text.toUtf8());
    feed.finishNow();
}

// The whole capture as a single held block, the form recheck() and recheckFor() take.
QList<QByteArray> held(const QString& text) { return {text.toUtf8()}; }

// What a feed found, as id -> line numbers.
using Found = std::map<QString, QList<qint64>>;

Found foundBy(const FaultLineFeed& feed)
{
    // Keyed by rule id in a std::map, so comparisons ignore the order in which events() lists
    // them.
    Found found;
    for (const FaultEvent& event : feed.events()) {
        const QString id = feed.database().rule(event.rule).id;
        // Holds only while an event has fewer lines than kMaxLinesPerEvent; past that cap the
        // count keeps rising but the list does not.
        EXPECT_EQ(event.count, event.lines.size()) << id.toStdString();
        found[id] = event.lines;
    }
    return found;
}

// --- Line ends and numbering -------------------------------------------------------

struct LineEndCase {
    const char* name;
    QString text;
    // The last line counts only once a line end closes it, so a trailing unterminated line adds
    // nothing here.
    Found found;       // after the text, before flush()
    qint64 lineCount;  // complete lines
    friend void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }
};

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndTest, NumbersLinesAsTheConsoleDoes)
{
    const LineEndCase& c = GetParam();
    // Whole, in two pieces at every place, and one character at a time: the same result.
    std::vector<std::vector<QStringView>> cuttings;
    const QStringView text(c.text);
    // For a text of n characters there are n + 1 cuttings: the whole text, each of the n - 1
    // two-piece splits, and single characters. Some splits fall between a CR and its LF.
    cuttings.push_back({text});
    for (qsizetype at = 1; at < text.size(); ++at)
        cuttings.push_back({text.left(at), text.mid(at)});
    std::vector<QStringView> singles;
    for (qsizetype at = 0; at < text.size(); ++at) singles.push_back(text.mid(at, 1));
    cuttings.push_back(singles);

    for (size_t cutting = 0; cutting < cuttings.size(); ++cutting) {
        // A fresh feed for each cutting, so no pending line or count carries from one cutting into
        // the next.
        FaultLineFeed feed;
        feed.setDatabase(feedDatabase(), QString());
        for (const QStringView chunk : cuttings[cutting]) feedText(feed, chunk);
        EXPECT_EQ(foundBy(feed), c.found) << "cutting " << cutting;
        EXPECT_EQ(feed.lineCount(), c.lineCount) << "cutting " << cutting;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEndTest,
    ::testing::Values(
        LineEndCase{"lf", "boot\nSMC PANIC\nhalt\n", {{"smc", {1}}, {"whole-line", {2}}}, 3},
        LineEndCase{
            "crlf", "boot\r\nSMC PANIC\r\nhalt\r\n", {{"smc", {1}}, {"whole-line", {2}}}, 3},
        LineEndCase{"lone_cr", "boot\rSMC PANIC\rhalt\r", {{"smc", {1}}, {"whole-line", {2}}}, 3},
        LineEndCase{"mixed",
                    "a\r\nSMC PANIC\rb\nhalt\r\n\nSMC PANIC\r",
                    {{"smc", {1, 5}}, {"whole-line", {3}}},
                    6},
        LineEndCase{"empty_lines_count", "\n\r\n\rhalt\n", {{"whole-line", {2}}}, 3},
        LineEndCase{"lf_cr_is_one_break", "x\n\rhalt\n", {{"whole-line", {1}}}, 2},
        LineEndCase{"cr_cr_lf", "x\r\r\nhalt\r\n", {{"whole-line", {1}}}, 2},
        LineEndCase{"line_end_is_not_part_of_the_line",
                    "halt\r\nhalt\rhalt\n",
                    {{"whole-line", {0, 1, 2}}},
                    3},
        LineEndCase{"last_line_pending", "SMC PANIC\nhalt", {{"smc", {0}}}, 1},
        LineEndCase{"pending_after_cr_waits_for_lf", "halt\r", {{"whole-line", {0}}}, 1},
        LineEndCase{"sensors_by_line",
                    "Missing sensor(s): mic1\r\nMissing sensor(s): TG0B mic1\r\n",
                    {{"mic1", {0, 1}}, {"tg0b", {1}}},
                    2},
        LineEndCase{"nothing", "", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A line in many pieces, its literal cut in the middle, counts once.
TEST(FaultLineFeedTest, ALineInPiecesIsMatchedOnceWhole)
{
    FaultLineFeed feed;
    feed.setDatabase(feedDatabase(), QString());
    QSignalSpy changed(&feed, &FaultLineFeed::eventsChanged);
    // The literal is split across three chunks, and the line holds it twice, yet nothing is raised
    // until a line end arrives.
    for (const char* piece : {"[ 1.0] S", "MC PA", "NIC", " and SMC", " PANIC again"}) {
        feedText(feed, QString::fromLatin1(piece));
        EXPECT_TRUE(feed.events().empty()) << piece;
    }
    EXPECT_EQ(changed.count(), 0);
    feedText(feed, u"\r");
    EXPECT_EQ(foundBy(feed), (Found{{"smc", {0}}}));
    EXPECT_EQ(changed.count(), 1);
    feedText(feed, u"\n");  // the LF of that CR LF: no new line
    EXPECT_EQ(feed.lineCount(), 1);
    EXPECT_EQ(changed.count(), 1);
}

// The first chunk raises smc twice and mic1 once but emits one signal; a chunk with no matches
// emits none.
TEST(FaultLineFeedTest, OneSignalPerChunkWithNews)
{
    FaultLineFeed feed;
    feed.setDatabase(feedDatabase(), QString());
    QSignalSpy changed(&feed, &FaultLineFeed::eventsChanged);
    feedText(feed, u"SMC PANIC\nSMC PANIC\nMissing sensor(s): mic1\n");
    EXPECT_EQ(changed.count(), 1);
    feedText(feed, u"quiet line\nanother\n");
    EXPECT_EQ(changed.count(), 1);
    feedText(feed, u"SMC PANIC\n");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(feed.eventFor(0)->count, 3);
    EXPECT_EQ(feed.eventFor(0)->lines, (QList<qint64>{0, 1, 5}));
    EXPECT_EQ(feed.eventFor(0)->firstLine(), 0);
    EXPECT_EQ(feed.eventFor(1)->lines, (QList<qint64>{2}));
    // Rule 3 (whole-line) never matched and rule 99 does not exist; both give nullptr.
    EXPECT_EQ(feed.eventFor(3), nullptr);
    EXPECT_EQ(feed.eventFor(99), nullptr);
    // Of one severity and specificity, events stand in the order they were first raised.
    ASSERT_EQ(feed.events().size(), 2u);
    EXPECT_EQ(feed.events()[0].rule, 0);
    EXPECT_EQ(feed.events()[1].rule, 1);
}

TEST(FaultLineFeedTest, KeepsCountingBeyondTheLinesItKeeps)
{
    FaultLineFeed feed;
    feed.setDatabase(feedDatabase(), QString());
    QString text;
    const int lines = FaultLineFeed::kMaxLinesPerEvent + 5;
    for (int i = 0; i < lines; ++i) text += QStringLiteral("SMC PANIC\n");
    feedText(feed, text);
    EXPECT_EQ(feed.eventFor(0)->count, lines);
    EXPECT_EQ(feed.eventFor(0)->lines.size(), FaultLineFeed::kMaxLinesPerEvent);
    // The last kept line is kMaxLinesPerEvent - 1, so the earliest lines are the ones kept and
    // later ones are only counted.
    EXPECT_EQ(feed.eventFor(0)->lines.last(), FaultLineFeed::kMaxLinesPerEvent - 1);
}

// --- The end of a capture ----------------------------------------------------------

TEST(FaultLineFeedTest, TellsWhenARuleIsSwitchedOff)
{
    FaultLineFeed feed;
    feed.setDatabase(
        test::databaseOf({literalRule(QStringLiteral("smc"), QStringLiteral("SMC PANIC")),
                          regexRule(QStringLiteral("words"), QStringLiteral("^(\\w+\\s?)+$"))}),
        QString());
    QSignalSpy switchedOff(&feed, &FaultLineFeed::rulesSwitchedOff);
    // 400 word characters followed by '!' make the nested quantifier in "words" backtrack heavily
    // before it fails; the feed answers by switching that rule off.
    const QString hex = QString(400, QLatin1Char('f')) + QStringLiteral("!\n");
    feedText(feed,
             QStringLiteral("boot ok\n") + hex + hex + QStringLiteral("SMC PANIC\nboot ok\n"));
    EXPECT_EQ(switchedOff.count(), 1);
    EXPECT_EQ(feed.switchedOffRules(), std::vector<int>{1});
    EXPECT_EQ(foundBy(feed), (Found{{QStringLiteral("smc"), {3}}, {QStringLiteral("words"), {0}}}));
    feedText(feed, hex);
    // A rule already switched off does not raise rulesSwitchedOff a second time.
    EXPECT_EQ(switchedOff.count(), 1);
    // A fresh start with the same rules gives it another chance.
    feed.recheckFor(QString(), held(QStringLiteral("boot ok\n")));
    feed.finishNow();
    EXPECT_TRUE(feed.switchedOffRules().empty());
    EXPECT_EQ(foundBy(feed), (Found{{QStringLiteral("words"), {0}}}));
}

TEST(FaultLineFeedTest, FlushChecksThePendingLineOnce)
{
    FaultLineFeed feed;
    feed.setDatabase(feedDatabase(), QString());
    // "SMC PAN" is pending, and flushing checks it as it stands, which matches nothing.
    feedText(feed, u"boot\nSMC PAN");
    feed.flush();
    feed.finishNow();
    EXPECT_TRUE(feed.events().empty());
    feedText(feed, u"IC");
    feed.flush();
    feed.finishNow();
    EXPECT_EQ(foundBy(feed), (Found{{"smc", {1}}}));
    feed.flush();
    feed.finishNow();
    EXPECT_EQ(feed.eventFor(0)->count, 1);
    // The line goes on after the flush: what it raised already is not counted again,
    // what it raises now is.
    feedText(feed, u" Missing sensor(s): mic1\nSMC PANIC\n");
    EXPECT_EQ(foundBy(feed), (Found{{"smc", {1, 2}}, {"mic1", {1}}}));
    EXPECT_EQ(feed.lineCount(), 3);
}

TEST(FaultLineFeedTest, ResetForgetsEverything)
{
    FaultLineFeed feed;
    feed.setDatabase(feedDatabase(), QString());
    feedText(feed, u"SMC PANIC\nhal");
    QSignalSpy changed(&feed, &FaultLineFeed::eventsChanged);
    // reset() emits eventsChanged once, clears events and line numbers, and drops the pending
    // "hal".
    feed.reset();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(feed.events().empty());
    EXPECT_EQ(feed.lineCount(), 0);
    feedText(feed, u"t\nhalt\n");  // the old pending "hal" is gone
    EXPECT_EQ(foundBy(feed), (Found{{"whole-line", {1}}}));
}

// --- Another model, another database, a held capture ------------------------------

const QString kHeld =
    QStringLiteral("boot\r\nMissing sensor(s): TG0B mic1\r\nAOP PANIC\r\nSMC PANIC\r\nhal");

TEST(FaultLineFeedTest, RecheckForAnotherModelReplacesTheResults)
{
    const struct {
        const char* model;
        Found found;
    } cases[] = {
        {"", {{"mic1", {1}}, {"tg0b", {1}}, {"aop", {2}}, {"smc", {3}}}},
        {"11", {{"mic1", {1}}, {"tg0b", {1}}, {"smc", {3}}}},
        {"X", {{"mic1", {1}}, {"aop", {2}}, {"smc", {3}}}},
        {"6", {{"mic1", {1}}, {"smc", {3}}}},
    };
    FaultLineFeed feed;
    feed.setDatabase(feedDatabase(), QStringLiteral("6"));
    feedText(feed, kHeld);
    // Each recheck replaces the results with those of kHeld, so the "t\n" fed in the previous
    // round is discarded. Four complete lines are left, with "hal" still pending.
    for (const auto& c : cases) {
        feed.recheckFor(QLatin1String(c.model), held(kHeld));
        feed.finishNow();
        EXPECT_EQ(feed.model(), QLatin1String(c.model));
        EXPECT_EQ(foundBy(feed), c.found) << c.model;
        EXPECT_EQ(feed.lineCount(), 4) << c.model;
        // The pending "hal" is still pending: its end comes with the next chunk.
        feedText(feed, u"t\n");
        EXPECT_EQ(foundBy(feed)[QStringLiteral("whole-line")], QList<qint64>{4}) << c.model;
    }
}

TEST(FaultLineFeedTest, RecheckRunsOffThisThreadAndBytesFedMeanwhileFollowIt)
{
    // Several blocks, as a capture holds them.
    QList<QByteArray> blocks;
    const QByteArray filler = "[ 12.345678] halv,driver: probe ok, irq 42\r\n";
    qint64 fillerLines = 0;
    for (int b = 0; b < 3; ++b) {
        QByteArray block;
        // Each block grows to at least 1 MiB of whole filler lines, and fillerLines counts them
        // across all three blocks.
        while (block.size() < (1 << 20)) {
            block += filler;
            ++fillerLines;
        }
        blocks.append(block);
    }
    // The held capture ends part-way through a line, which the bytes fed during the recheck must
    // complete.
    blocks.last() += "SMC PA";

    FaultLineFeed feed;
    feed.setDatabase(feedDatabase(), QString());
    QSignalSpy busy(&feed, &FaultLineFeed::busyChanged);
    feed.recheck(blocks);
    // recheck() returns before the work is done, having raised busyChanged(true) once.
    ASSERT_TRUE(feed.isBusy());
    ASSERT_EQ(busy.count(), 1);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_EQ(feed.lineCount(), 0);  // results come back through the event loop
    // These bytes finish "SMC PA" as "SMC PANIC" on line fillerLines, and halt follows it on
    // fillerLines + 1.
    feed.feed("NIC\nhalt\n");        // arrives meanwhile: read after the held bytes
    // The 20-second wait is there because three megabytes are scanned on another thread.
    ASSERT_TRUE(busy.wait(20000));
    EXPECT_FALSE(feed.isBusy());
    EXPECT_FALSE(busy.last().at(0).toBool());
    EXPECT_EQ(foundBy(feed), (Found{{"smc", {fillerLines}}, {"whole-line", {fillerLines + 1}}}));
    EXPECT_EQ(feed.lineCount(), fillerLines + 2);
}

TEST(FaultLineFeedTest, ANewRecheckOrResetDropsTheRunningOne)
{
    FaultLineFeed feed;
    feed.setDatabase(feedDatabase(), QString());
    QSignalSpy busy(&feed, &FaultLineFeed::busyChanged);
    feed.recheck(held(QStringLiteral("SMC PANIC\nSMC PANIC\n")));
    // The second recheck drops the first, so smc never shows up, and busyChanged fires once each
    // way instead of twice.
    feed.recheck(held(QStringLiteral("halt\n")));
    feed.finishNow();
    EXPECT_EQ(foundBy(feed), (Found{{"whole-line", {0}}}));
    EXPECT_EQ(busy.count(), 2);  // busy once, then idle once

    feed.recheck(held(QStringLiteral("SMC PANIC\n")));
    // reset() during a recheck emits busyChanged(false) right away, which makes four signals in
    // all.
    feed.reset();
    EXPECT_FALSE(feed.isBusy());
    EXPECT_EQ(busy.count(), 4);
    // Lets any result of the dropped recheck arrive, to show that it is ignored.
    QCoreApplication::processEvents();
    EXPECT_TRUE(feed.events().empty());
    EXPECT_EQ(feed.lineCount(), 0);
}

TEST(FaultLineFeedTest, AnotherDatabaseDropsTheEventsOfTheOldOne)
{
    FaultLineFeed feed;
    feed.setDatabase(feedDatabase(), QString());
    feedText(feed, u"SMC PANIC\nAOP PANIC\n");
    ASSERT_EQ(feed.events().size(), 2u);
    const FaultDatabase other =
        test::databaseOf({literalRule(QStringLiteral("aop-only"), QStringLiteral("AOP PANIC"))});
    QSignalSpy changed(&feed, &FaultLineFeed::eventsChanged);
    // Switching database clears the old events and emits eventsChanged once.
    feed.setDatabase(other, QString());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(feed.events().empty());
    feed.finishNow();
    EXPECT_EQ(feed.checkedRuleCount(), 1);
    feed.recheck(held(QStringLiteral("SMC PANIC\nAOP PANIC\n")));
    feed.finishNow();
    EXPECT_EQ(foundBy(feed), (Found{{"aop-only", {1}}}));
}

}  // namespace
}  // namespace qv
