// Find over the bytes: the finder gives the same matches as a search of the
// console's shown text, whatever the blocks, the reads, the line ends and the
// characters cut between them; a search given up leaves no trace in the next.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include "capture/ConsoleStore.h"
#include "capture/FindWorker.h"
#include "capture/ShownTextCopy.h"
#include "capture/ShownTextFinder.h"

namespace qv {
namespace {

// Bytes kept the way a capture keeps them: blocks of `blockBytes`, shown
// through a ConsoleStore.
struct Shown {
    explicit Shown(qint64 size) : blockBytes(size) { store.setBlocks(&blocks, blockBytes); }
    void append(QByteArrayView more, bool atEnd = false)
    {
        while (!more.isEmpty()) {
            if (blocks.isEmpty() || blocks.last().size() == blockBytes) blocks.append(QByteArray());
            const qsizetype n = std::min<qsizetype>(more.size(), blockBytes - blocks.last().size());
            blocks.last().append(more.first(n));
            more = more.sliced(n);
            total += n;
        }
        store.showUpTo(total, atEnd);
    }
    qint64 blockBytes;
    qint64 total = 0;
    QList<QByteArray> blocks;
    ConsoleStore store;
};

// Every non-overlapping place of `needle` in the shown text, the slow way. Matches
// never span lines: a needle holding an LF has none.
std::vector<qint64> expectedMatches(const ConsoleStore& store, const QString& needle,
                                    Qt::CaseSensitivity sensitivity)
{
    if (needle.contains(QLatin1Char('\n'))) return {};
    const QString shown = store.shownText(0, store.shownSize());
    std::vector<qint64> found;
    for (qsizetype at = shown.indexOf(needle, 0, sensitivity); at >= 0;
         at = shown.indexOf(needle, at + needle.size(), sensitivity))
        found.push_back(at);
    return found;
}

const auto kAlways = [] { return true; };

// A boot log of about `size` bytes whose lines end with `lineEnd`, with a long
// line, text beyond ASCII, invalid bytes and controls now and then.
QByteArray bootLog(const QByteArray& lineEnd, qsizetype size)
{
    QByteArray log;
    for (int line = 0; log.size() < size; ++line) {
        log += "[" + QByteArray::number(line) + "] iBoot panic: PANIC at 0x" +
               QByteArray::number(line * 7, 16) + lineEnd;
        if (line % 97 == 0) log += QByteArray(9000, 'x') + "Panic" + lineEnd;
        if (line % 31 == 0) log += "p\xc3\xa2nico \xe2\x82\xacPANIC\xc3\xa9" + lineEnd;
        if (line % 53 == 0) log += "bad \xff\xfe byte\x1b[0m \xe2\x82 cut" + lineEnd;
    }
    return log;
}

struct Needle {
    QString text;
    Qt::CaseSensitivity sensitivity;
};

const Needle kNeedles[] = {
    {QStringLiteral("panic"), Qt::CaseInsensitive},
    {QStringLiteral("PANIC"), Qt::CaseSensitive},
    {QStringLiteral("xxxxx"), Qt::CaseSensitive},  // overlapping candidates in the long lines
    {QStringLiteral("ÂNICO €"), Qt::CaseInsensitive},
    {QStringLiteral("\u00ff\u00fe byte\u241b"), Qt::CaseSensitive},
    {QStringLiteral("0x15\n"), Qt::CaseSensitive},  // an LF: nothing
    {QStringLiteral("no such text"), Qt::CaseInsensitive},
};

TEST(ShownTextFinder, FindsWhatTheShownTextHoldsForEveryLineEndBlockAndCut)
{
    const QByteArray lineEnds[] = {"\n", "\r\n", "\r", "\r\r\n", "\n\r"};
    for (const QByteArray& lineEnd : lineEnds) {
        // Longer than two search windows, so that matches fall across their edges too.
        const QByteArray log = bootLog(lineEnd, 2 * ShownTextFinder::kWindow + 7000);
        // Blocks so short that lines, line ends and characters are cut by their
        // edges, or one block; the bytes shown in one go or in odd slices.
        for (const qint64 blockBytes : {qint64(7), qint64(4096), qint64(1) << 40}) {
            for (const qsizetype slice : {qsizetype(1) << 30, qsizetype(5003)}) {
                SCOPED_TRACE(lineEnd.toHex().toStdString() + " block " +
                             std::to_string(blockBytes) + " slice " + std::to_string(slice));
                Shown shown(blockBytes);
                std::vector<ShownTextFinder> finders(std::size(kNeedles));
                std::vector<std::vector<qint64>> found(std::size(kNeedles));
                for (std::size_t k = 0; k < finders.size(); ++k)
                    finders[k].start(kNeedles[k].text, kNeedles[k].sensitivity);
                for (qsizetype at = 0; at < log.size(); at += slice) {
                    shown.append(
                        QByteArrayView(log).sliced(at).first(std::min(slice, log.size() - at)));
                    for (std::size_t k = 0; k < finders.size(); ++k) {
                        ASSERT_TRUE(finders[k].read(shown.store.snapshot(), kAlways));
                        const std::vector<qint64> more = finders[k].takeFound();
                        found[k].insert(found[k].end(), more.begin(), more.end());
                    }
                }
                for (std::size_t k = 0; k < finders.size(); ++k) {
                    SCOPED_TRACE(kNeedles[k].text.toStdString());
                    const std::vector<qint64> expected =
                        expectedMatches(shown.store, kNeedles[k].text, kNeedles[k].sensitivity);
                    EXPECT_EQ(found[k], expected);
                    EXPECT_EQ(finders[k].count(), qint64(expected.size()));
                    EXPECT_EQ(finders[k].readBytes(), shown.store.shownBytes());
                }
            }
        }
    }
}

TEST(ShownTextFinder, ACharacterShownByteByByteAtADisconnectIsNotJoinedWithWhatFollows)
{
    // "€" is E2 82 AC: its first two bytes end a capture, the last starts the next.
    Shown shown(5);
    shown.append("Euro \xe2\x82", false);
    shown.append("", true);
    shown.append("\xac sign \xe2\x82\xac sign\n");
    for (const Needle& needle :
         {Needle{QStringLiteral("\u00e2\u201a\u00ac sign"), Qt::CaseSensitive},
          Needle{QStringLiteral("€ sign"), Qt::CaseSensitive}}) {
        ShownTextFinder finder;
        finder.start(needle.text, needle.sensitivity);
        ASSERT_TRUE(finder.read(shown.store.snapshot(), kAlways));
        const std::vector<qint64> expected =
            expectedMatches(shown.store, needle.text, needle.sensitivity);
        EXPECT_EQ(expected.size(), 1u);
        EXPECT_EQ(finder.takeFound(), expected);
    }
}

TEST(ShownTextFinder, AReadStoppedPartWayGoesOnWhereItStopped)
{
    Shown shown(1 << 20);
    shown.append(bootLog("\r\n", 6 * ShownTextFinder::kReadBytes));
    ShownTextFinder finder;
    finder.start(QStringLiteral("panic"), Qt::CaseInsensitive);
    int pieces = 0;
    EXPECT_FALSE(finder.read(shown.store.snapshot(), [&] { return ++pieces <= 2; }));
    EXPECT_EQ(finder.readBytes(), 2 * ShownTextFinder::kReadBytes);
    std::vector<qint64> found = finder.takeFound();
    EXPECT_TRUE(finder.read(shown.store.snapshot(), kAlways));
    const std::vector<qint64> more = finder.takeFound();
    found.insert(found.end(), more.begin(), more.end());
    EXPECT_EQ(found, expectedMatches(shown.store, QStringLiteral("panic"), Qt::CaseInsensitive));
}

TEST(ShownTextCopy, ReadsTheShownTextOfAnyRangeFromTheBytes)
{
    const QByteArray lineEnds[] = {"\n", "\r\n", "\r", "\r\r\n", "\n\r"};
    for (const QByteArray& lineEnd : lineEnds) {
        for (const qint64 blockBytes : {qint64(7), qint64(1) << 40}) {
            SCOPED_TRACE(lineEnd.toHex().toStdString() + " block " + std::to_string(blockBytes));
            Shown shown(blockBytes);
            shown.append(bootLog(lineEnd, 30000) + "Euro \xe2\x82", false);
            shown.append("", true);  // a character cut at a disconnect
            shown.append("\xac and on" + lineEnd + "last");
            const qint64 size = shown.store.shownSize();
            const std::pair<qint64, qint64> ranges[] = {
                {0, size},   {1, 2}, {5, 9020}, {size - 30, size}, {size / 2, size / 2 + 20000},
                {size, size}};
            std::atomic<bool> cancelled{false};
            for (const auto& [from, to] : ranges) {
                SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to));
                EXPECT_EQ(
                    ShownTextCopy::read(ShownTextCopy::what(shown.store, from, to), cancelled),
                    shown.store.shownText(from, to));
            }
            cancelled = true;
            EXPECT_TRUE(ShownTextCopy::read(ShownTextCopy::what(shown.store, 0, size), cancelled)
                            .isEmpty());
        }
    }
}

TEST(FindWorker, ANewSearchReplacesTheOneRunningAndItsResults)
{
    Shown shown(1 << 20);
    shown.append(bootLog("\n", 4 << 20));
    FindWorker worker([] {});
    worker.setReportEvery(0);
    FindWorker::Job first;
    first.generation = 1;
    first.restart = true;
    first.needle = QStringLiteral("x");  // a match in nearly every piece
    first.sensitivity = Qt::CaseSensitive;
    first.shown = shown.store.snapshot();
    worker.post(first);
    FindWorker::Job second = first;
    second.generation = 2;
    second.needle = QStringLiteral("PANIC at 0x1");
    worker.post(second);
    worker.waitUntilIdle();
    const FindWorker::Results results = worker.take();
    const std::vector<qint64> expected =
        expectedMatches(shown.store, second.needle, Qt::CaseSensitive);
    EXPECT_EQ(results.generation, 2u);
    EXPECT_EQ(results.found, expected);
    EXPECT_EQ(results.count, qint64(expected.size()));
    EXPECT_EQ(results.readBytes, shown.total);

    // A continuation of a search given up is not run.
    FindWorker::Job late = first;
    late.restart = false;
    worker.post(late);
    worker.waitUntilIdle();
    const FindWorker::Results after = worker.take();
    EXPECT_EQ(after.generation, 2u);
    EXPECT_TRUE(after.found.empty());
    EXPECT_EQ(after.count, qint64(expected.size()));
}

}  // namespace
}  // namespace qv
