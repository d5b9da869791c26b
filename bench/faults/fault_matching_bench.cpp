// How fast captured text is checked against the fault database: the simulated
// device's boot log (CR LF line ends, as the console holds it) fed in poll-sized
// chunks through FaultLineFeed with the starter rules plus generated ones up to 500.
// Bytes are counted as the device sent them (UTF-8).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

#include "SampleBootLog.h"
#include "faults/FaultDatabase.h"
#include "faults/FaultLineFeed.h"
#include "faults/FaultMatcher.h"

namespace {

using namespace qv;

constexpr int kRules = 500;
constexpr qsizetype kLogBytes = 16 * 1024 * 1024;
// Text is fed a poll's worth at a time (about what 35 ms bring at 30 MB/s).
constexpr qsizetype kChunkChars = 1024 * 1024;

QJsonObject texts(const QString& event)
{
    return QJsonObject{{QStringLiteral("event"), event},
                       {QStringLiteral("parts"), QJsonArray{QStringLiteral("part")}},
                       {QStringLiteral("rails"), QJsonArray{QStringLiteral("rail")}}};
}

// Rules shaped like real ones: component names, error words and codes, most of
// them literals, a third regexes (some case-blind, a few naming no literal at all).
QJsonObject generatedRule(int n, QRandomGenerator& random)
{
    static const char* const parts[] = {"AppleARM",   "AppleS8000", "IOPMU",      "ApplePMGR",
                                        "AppleSPU",   "AppleDCP",   "AppleANS3",  "AppleH11",
                                        "AppleTCON",  "AppleHPM",   "ApplePCIE",  "AppleMCA2",
                                        "AppleCS42L", "AppleBCM",   "AppleT8103", "AppleSMCKey"};
    static const char* const words[] = {
        "assertion failed", "timeout", "error 0x",    "abort",        "fatal",     "power fault",
        "not responding",   "bad crc", "overcurrent", "undervoltage", "link down", "reset"};
    const QString part =
        QString::fromLatin1(parts[random.bounded(int(std::size(parts)))]) + QString::number(n % 97);
    const QString word = QString::fromLatin1(words[random.bounded(int(std::size(words)))]);
    QJsonObject match;
    const int kind = random.bounded(100);
    if (kind < 65)
        match.insert(QStringLiteral("literal"), part + QStringLiteral(": ") + word);
    else if (kind < 85)
        match.insert(QStringLiteral("regex"),
                     part + QStringLiteral("::\\w+ .*\\b") + word + QStringLiteral("\\b"));
    else if (kind < 98)
        match.insert(QStringLiteral("regex"), QStringLiteral("(?i)") + part.toLower() +
                                                  QStringLiteral(".{0,20}") + word.toLower());
    else
        match.insert(QStringLiteral("regex"), QStringLiteral("^\\[\\s*\\d+\\.\\d+\\] [a-z]") +
                                                  QString::number(n) + QStringLiteral(":"));
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("generated-%1").arg(n)},
                       {QStringLiteral("match"), match},
                       {QStringLiteral("severity"), QStringLiteral("warning")},
                       {QStringLiteral("confidence"), QStringLiteral("first-guess")},
                       {QStringLiteral("pt"), texts(part)},
                       {QStringLiteral("en"), texts(part)},
                       {QStringLiteral("es"), texts(part)}};
}

const FaultDatabase& database()
{
    static const FaultDatabase result = [] {
        QJsonObject document = QJsonDocument::fromJson(FaultDatabase::builtInJson()).object();
        QJsonArray rules = document.value(QLatin1String("rules")).toArray();
        QRandomGenerator random(500);
        for (int n = 0; rules.size() < kRules; ++n) rules.append(generatedRule(n, random));
        document.insert(QStringLiteral("rules"), rules);
        return FaultDatabase::fromJson(QJsonDocument(document).toJson()).value();
    }();
    return result;
}

struct Log {
    QString text;
    QByteArray bytes;
    qsizetype lines = 0;
};

const Log& bootLog()
{
    static const Log log = [] {
        QString one = QString::fromStdString(devsim::sampleBootLog());
        one.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        Log result;
        while (result.text.size() < kLogBytes) result.text += one;
        result.bytes = result.text.toUtf8();
        result.lines = result.text.count(QLatin1Char('\n'));
        return result;
    }();
    return log;
}

void feedWhole(benchmark::State& state, const FaultDatabase& rules, const QString& model)
{
    const Log& log = bootLog();
    FaultLineFeed feed;
    feed.setDatabase(rules, model);
    // The rules must reach the worker before the first reset, which drops what waits.
    feed.finishNow();
    std::size_t events = 0;
    for (auto _ : state) {
        feed.reset();
        for (qsizetype at = 0; at < log.bytes.size(); at += kChunkChars)
            feed.feed(log.bytes.mid(at, kChunkChars));
        feed.flush();
        feed.finishNow();
        events = feed.events().size();
    }
    state.SetBytesProcessed(state.iterations() * log.bytes.size());
    state.counters["rules"] = feed.checkedRuleCount();
    state.counters["events"] = static_cast<double>(events);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(log.lines),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

// The line feed with the 500 rules, every model.
void BM_Feed500Rules(benchmark::State& state) { feedWhole(state, database(), QString()); }
BENCHMARK(BM_Feed500Rules)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a model chosen (fewer starter rules apply).
void BM_Feed500RulesModel11(benchmark::State& state)
{
    feedWhole(state, database(), QStringLiteral("11"));
}
BENCHMARK(BM_Feed500RulesModel11)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the starter database.
void BM_FeedStarterRules(benchmark::State& state)
{
    feedWhole(state, FaultDatabase::builtIn(), QString());
}
BENCHMARK(BM_FeedStarterRules)->Unit(benchmark::kMillisecond)->UseRealTime();

// No rules: the cost of cutting the text into lines alone.
void BM_FeedNoRules(benchmark::State& state) { feedWhole(state, FaultDatabase(), QString()); }
BENCHMARK(BM_FeedNoRules)->Unit(benchmark::kMillisecond)->UseRealTime();

// For comparison: every rule checked on its own on every line (a slice of the log).
void BM_RuleByRule500Rules(benchmark::State& state)
{
    const FaultDatabase& rules = database();
    std::vector<QRegularExpression> regexes;
    for (const FaultRule& rule : rules.rules()) {
        regexes.emplace_back(rule.isRegex ? rule.pattern : QString());
        regexes.back().optimize();
    }
    const QStringList lines =
        bootLog().text.left(1024 * 1024).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    qint64 bytes = 0;
    for (const QString& line : lines) bytes += line.toUtf8().size() + 2;
    std::size_t hits = 0;
    for (auto _ : state) {
        for (const QString& line : lines) {
            for (int r = 0; r < rules.size(); ++r) {
                const FaultRule& rule = rules.rule(r);
                if (rule.isRegex ? regexes[size_t(r)].match(line).hasMatch()
                                 : line.contains(rule.pattern))
                    ++hits;
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_RuleByRule500Rules)->Unit(benchmark::kMillisecond)->UseRealTime();

QJsonObject ruleMatching(const QString& id, const char* kind, const QString& pattern)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("match"), QJsonObject{{QLatin1String(kind), pattern}}},
                       {QStringLiteral("severity"), QStringLiteral("fault")},
                       {QStringLiteral("confidence"), QStringLiteral("first-guess")},
                       {QStringLiteral("pt"), texts(id)},
                       {QStringLiteral("en"), texts(id)},
                       {QStringLiteral("es"), texts(id)}};
}

FaultDatabase databaseOf(const QJsonArray& rules)
{
    QJsonObject document{{QStringLiteral("format"), 1},
                         {QStringLiteral("date"), QStringLiteral("2026-12-01")},
                         {QStringLiteral("rules"), rules}};
    return FaultDatabase::fromJson(QJsonDocument(document).toJson()).value();
}

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// A regex that backtracks without end, beside the starter rules, on 400 lines of
// 400 hex digits each: it reaches its match limit on the first line and is switched
// off; the time is that of the whole capture.
void BM_CatastrophicRegexOn400HexLines(benchmark::State& state)
{
    QJsonObject document = QJsonDocument::fromJson(FaultDatabase::builtInJson()).object();
    QJsonArray rules = document.value(QLatin1String("rules")).toArray();
    rules.append(
        ruleMatching(QStringLiteral("hex-words"), "regex", QStringLiteral("^(\\w+\\s?)+$")));
    const FaultDatabase rulesWithIt = databaseOf(rules);
    QString text;
    const QString digits = QStringLiteral("0123456789abcdef");
    for (int line = 0; line < 400; ++line) {
        for (int i = 0; i < 400; ++i) text += digits[(line + i) % 16];
        text += QStringLiteral("!\r\n");
    }
    const QByteArray bytes = text.toUtf8();
    FaultLineFeed feed;
    std::size_t switchedOff = 0;
    for (auto _ : state) {
        feed.setDatabase(rulesWithIt, QString());  // a fresh matcher: the rule is on again
        feed.reset();
        feed.feed(bytes);
        feed.finishNow();
        switchedOff = feed.switchedOffRules().size();
    }
    state.counters["switched_off"] = static_cast<double>(switchedOff);
}
BENCHMARK(BM_CatastrophicRegexOn400HexLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 rules that all match every line of a 1 MB capture: what the events keep
// stays bounded (counts and a few line numbers each), whatever the number of hits.
void BM_TenThousandRulesMatchingEveryLine(benchmark::State& state)
{
    QJsonArray rules;
    for (int n = 0; n < 10000; ++n)
        rules.append(
            ruleMatching(QStringLiteral("every-%1").arg(n), "literal", QStringLiteral("line")));
    const FaultDatabase everyLine = databaseOf(rules);
    QByteArray text;
    for (int line = 0; text.size() < 1024 * 1024; ++line)
        text += "boot line " + QByteArray::number(line) + " of the capture\r\n";
    FaultLineFeed feed;
    feed.setDatabase(everyLine, QString());
    feed.finishNow();  // see feedWhole()
    qint64 hits = 0;
    qint64 kept = 0;
    for (auto _ : state) {
        feed.reset();
        for (qsizetype at = 0; at < text.size(); at += 64 * 1024)
            feed.feed(text.mid(at, 64 * 1024));
        feed.finishNow();
        hits = 0;
        kept = 0;
        for (const FaultEvent& event : feed.events()) {
            hits += event.count;
            kept += event.lines.size();
        }
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["line_numbers_kept"] = static_cast<double>(kept);
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_TenThousandRulesMatchingEveryLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cost of a rule's word on every line. Lines shaped like run-floor's flood
// (72 bytes, CR LF), in three kinds: words no rule looks for; "panic", which
// caseless rules name as a literal, so their regexes run on every line and fail;
// "Kernel panic", which one rule matches on every line.
enum class EveryLine { Quiet, PanicWord, KernelPanic };

QByteArray floodLines(EveryLine kind, qsizetype bytes)
{
    const char* word = kind == EveryLine::Quiet       ? "kernel: quiet"
                       : kind == EveryLine::PanicWord ? "kernel: panic"
                                                      : "Kernel panic";
    QByteArray text;
    text.reserve(bytes + 72);
    for (int i = 0; text.size() < bytes; ++i) {
        QByteArray line = QByteArray("[") + QByteArray::number(i / 1000).rightJustified(9, ' ') +
                          '.' + QByteArray::number(i % 1000000).rightJustified(6, '0') + "] " +
                          word + " check " + QByteArray::number(i).rightJustified(8, ' ') + " ok";
        text += line.leftJustified(70, '.') + "\r\n";
    }
    text.truncate(bytes);
    return text;
}

void setEveryLineCounters(benchmark::State& state, qsizetype lines, std::size_t events)
{
    state.SetLabel(state.range(0) == 0   ? "no rule's word"
                   : state.range(0) == 1 ? "panic: regexes run, none matches"
                                         : "Kernel panic: one rule matches");
    // CPU (of the whole process: the feed works on its own thread) per line.
    state.counters["CPU/line"] = benchmark::Counter(
        static_cast<double>(lines),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["events"] = static_cast<double>(events);
}

// The program's path: bytes in 64 KB reads through FaultLineFeed and its worker
// (line cutting, decoding, matching, the events), built-in database, no model.
void BM_BuiltInEveryLineFeed(benchmark::State& state)
{
    const QByteArray text = floodLines(EveryLine(state.range(0)), 16 * 1024 * 1024);
    const qsizetype lines = text.count('\n');
    FaultLineFeed feed;
    feed.setDatabase(FaultDatabase::builtIn(), QString());
    feed.finishNow();  // see feedWhole()
    std::size_t events = 0;
    for (auto _ : state) {
        feed.reset();
        for (qsizetype at = 0; at < text.size(); at += 64 * 1024)
            feed.feed(text.mid(at, 64 * 1024));
        feed.finishNow();
        events = feed.events().size();
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    setEveryLineCounters(state, lines, events);
}
BENCHMARK(BM_BuiltInEveryLineFeed)
    ->DenseRange(0, 2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The matcher alone on the same lines, decoded beforehand: what the rules cost.
void BM_BuiltInEveryLineMatcher(benchmark::State& state)
{
    const QStringList lines =
        QString::fromLatin1(floodLines(EveryLine(state.range(0)), 4 * 1024 * 1024))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const FaultMatcher matcher(FaultDatabase::builtIn(), QString());
    std::vector<int> hits;
    std::size_t matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QString& line : lines) {
            matcher.matchLine(line, hits);
            matched += hits.size();
        }
    }
    setEveryLineCounters(state, lines.size(), matched);
}
BENCHMARK(BM_BuiltInEveryLineMatcher)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
