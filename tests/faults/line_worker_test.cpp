// The fault worker's hold of a line without end: only a line's first bytes are
// matched and kept, however long it grows (the bound lowered here so that a
// short text shows it), and the lines after it are matched as before.

#include <gtest/gtest.h>

#include <future>
#include <map>

#include "FaultTestData.h"
#include "faults/FaultLineWorker.h"

namespace qv {
namespace {

constexpr qsizetype kBound = 32;

// A worker with the bound lowered, checking the SMC and AOP literals.
struct BoundedWorker {
    BoundedWorker() : worker([] {}, kBound)
    {
        database = test::databaseOf({
            test::literalRule(QStringLiteral("smc"), QStringLiteral("SMC PANIC")),
            test::literalRule(QStringLiteral("aop"), QStringLiteral("AOP PANIC")),
        });
        FaultLineWorker::Job rules;
        rules.kind = FaultLineWorker::Job::Kind::Rules;
        rules.database = database;
        worker.post(std::move(rules));
    }
    // Feeds `bytes` in pieces of `piece` bytes.
    void feed(const QByteArray& bytes, qsizetype piece)
    {
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            FaultLineWorker::Job job;
            job.bytes = bytes.mid(at, piece);
            worker.post(std::move(job));
        }
    }
    void flush()
    {
        FaultLineWorker::Job job;
        job.kind = FaultLineWorker::Job::Kind::Flush;
        worker.post(std::move(job));
    }
    FaultLineWorker::Results results()
    {
        worker.waitUntilIdle();
        return worker.take();
    }
    // What was found, as id -> line numbers.
    std::map<QString, QList<qint64>> found()
    {
        std::map<QString, QList<qint64>> byId;
        for (const FaultEvent& event : results().events)
            byId[database.rule(event.rule).id] = event.lines;
        return byId;
    }
    FaultDatabase database;
    FaultLineWorker worker;
};

TEST(FaultLineWorker, MatchesALinesFirstBytesOnlyHoweverItIsCut)
{
    const QByteArray tail(1000, 'y');
    const QByteArray log = "xx SMC PANIC " + tail + "\n" +               // within the bound: found
                           tail + " AOP PANIC\r\n" +                     // past it: not
                           "SMC PANIC\n" +                               // the next line as ever
                           QByteArray(kBound - 9, '.') + "AOP PANIC\n";  // ends at the bound
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), log.size()}) {
        SCOPED_TRACE(piece);
        BoundedWorker w;
        w.feed(log, piece);
        EXPECT_EQ(w.found(), (std::map<QString, QList<qint64>>{{"smc", {0, 2}}, {"aop", {3}}}));
        EXPECT_EQ(w.results().lineCount, 4);
    }
}

TEST(FaultLineWorker, ALineWithoutEndIsNotHeldBeyondTheBound)
{
    BoundedWorker w;
    QByteArray noise;
    for (int i = 0; noise.size() < 100 * kBound; ++i) noise += "noise " + QByteArray::number(i);
    w.feed("AOP PANIC " + noise, 13);
    EXPECT_LE(w.results().heldLineBytes, kBound);
    // A flush checks what is held; the line's end, much later, does not count it twice.
    w.flush();
    EXPECT_EQ(w.found(), (std::map<QString, QList<qint64>>{{"aop", {0}}}));
    w.feed(noise + "\nSMC PANIC\n", 13);
    EXPECT_EQ(w.found(), (std::map<QString, QList<qint64>>{{"aop", {0}}, {"smc", {1}}}));
    const FaultLineWorker::Results after = w.results();
    EXPECT_EQ(after.events.front().count, 1);
    EXPECT_EQ(after.heldLineBytes, 0);
}

// A reset forgets the text, not the rules: rules set just before a reset, while the
// worker is still busy, are the ones the text after the reset is matched against.
TEST(FaultLineWorker, AResetKeepsTheRulesWaitingBeforeIt)
{
    std::promise<void> busy;
    std::promise<void> goOn;
    std::shared_future<void> released = goOn.get_future().share();
    bool first = true;
    FaultLineWorker worker([&] {
        if (!first) return;
        first = false;
        busy.set_value();
        released.wait();  // holds the worker while the jobs below are posted
    });
    FaultLineWorker::Job bytes;
    bytes.bytes = QByteArrayLiteral("boot\n");
    worker.post(std::move(bytes));
    busy.get_future().wait();

    const FaultDatabase database =
        test::databaseOf({test::literalRule(QStringLiteral("smc"), QStringLiteral("SMC PANIC"))});
    FaultLineWorker::Job rules;
    rules.kind = FaultLineWorker::Job::Kind::Rules;
    rules.database = database;
    worker.post(std::move(rules));
    FaultLineWorker::Job reset;
    reset.kind = FaultLineWorker::Job::Kind::Reset;
    worker.post(std::move(reset));
    FaultLineWorker::Job after;
    after.bytes = QByteArrayLiteral("SMC PANIC\n");
    worker.post(std::move(after));
    goOn.set_value();

    worker.waitUntilIdle();
    const FaultLineWorker::Results results = worker.take();
    ASSERT_EQ(results.events.size(), 1u);
    EXPECT_EQ(database.rule(results.events.front().rule).id, QStringLiteral("smc"));
    EXPECT_EQ(results.events.front().lines, QList<qint64>{0});
}

}  // namespace
}  // namespace qv
