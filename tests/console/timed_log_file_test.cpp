// Saving the log with times: every line prefixed with its arrival time, under
// the dated name with " times", through the same line-end rule and the same
// safe claim of a name as the plain save; from the capture and from a journal.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <vector>

#include "capture/ArrivalTimes.h"
#include "capture/CaptureLog.h"
#include "capture/LineTimePrefixer.h"
#include "capture/LogFile.h"
#include "capture/TimesSidecar.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// One read from the device: its bytes and its arrival in milliseconds. fill adds the same 50000 to
// each, and the prefixes show only the distance from the first read.
struct TimedRead {
    QByteArray bytes;
    qint64 ms;
};

// Milliseconds become seconds with exactly three decimals and no padding or limit on the whole
// seconds: 7 gives "0.007", 61234 gives "61.234", 3723456 gives "3723.456".
TEST(LineTimePrefixer, WritesSecondsWithThreeDecimals)
{
    const struct {
        qint64 ms;
        const char* prefix;
    } cases[] = {{0, "[+0.000] "},         {7, "[+0.007] "},    {45, "[+0.045] "},
                 {999, "[+0.999] "},       {1000, "[+1.000] "}, {61234, "[+61.234] "},
                 {3723456, "[+3723.456] "}};
    for (const auto& c : cases) EXPECT_EQ(LineTimePrefixer::prefix(c.ms), QByteArray(c.prefix));
}

TEST(LineTimePrefixer, WhereTheBytesAreCutDoesNotMatter)
{
    const QByteArray device = "boot\r\nrom\n\nx\ry\r\r\nz\n\r\n";
    ArrivalTimes times;
    // A time is recorded every third byte, with byte b at 1000 + 10b. A line takes the last time
    // recorded at or before its first byte, counted from 1000. "rom" starts at byte 6, recorded at
    // 1060, so it gets "+0.060"; the empty line at byte 10 and "x" at 11 both fall back to byte
    // 9's 1090.
    for (qint64 b = 0; b < device.size(); b += 3) times.record(b, 1000 + 10 * b);
    QByteArray whole;
    LineTimePrefixer(times).apply(device, whole);
    // A line-end run (CR LF, CR CR LF, LF CR) stays with its line, and no prefix follows the final
    // LF, since no byte comes after it.
    EXPECT_EQ(whole, QByteArray("[+0.000] boot\r\n[+0.060] rom\n[+0.090] \n[+0.090] x\r"
                                "[+0.120] y\r\r\n[+0.150] z\n\r[+0.180] \n"));
    // Every split into three pieces, empty ones included, fed to a fresh prefixer must give the
    // same output. The prefixer therefore carries what it has seen of an unfinished line end from
    // one apply to the next.
    for (int cut = 0; cut <= device.size(); ++cut) {
        for (int second = cut; second <= device.size(); ++second) {
            LineTimePrefixer prefixer(times);
            QByteArray out;
            prefixer.apply(QByteArrayView(device).first(cut), out);
            prefixer.apply(QByteArrayView(device).sliced(cut, second - cut), out);
            prefixer.apply(QByteArrayView(device).sliced(second), out);
            EXPECT_EQ(out, whole) << "cut at " << cut << " and " << second;
        }
    }
}

// " times" goes just before ".txt", and the date part follows the language just as the plain name
// does.
TEST(TimesLogFileName, IsTheLogsNameWithTimesBeforeTheExtension)
{
    const QDateTime when(QDate(2026, 12, 5), QTime(7, 30, 0));
    EXPECT_EQ(timesLogFileName(when, 2), QStringLiteral("quillon 2026-12-05 07-30-00 times.txt"));
    EXPECT_EQ(timesLogFileName(when, 1), QStringLiteral("quillon 05-12-2026 07-30-00 times.txt"));
    EXPECT_EQ(timesLogFileName(when, 3), QStringLiteral("quillon 05-12-2026 07-30-00 times.txt"));
}

class SaveWithTimes : public ::testing::Test {
protected:
    // Language 2, so every name in these tests is year-first.
    void SetUp() override { p.state().languageId = 2; }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    // Waits for the save started by `start` and gives the saved file's path.
    QString finish(bool started)
    {
        if (!started) return QString();
        // The spy is made after save has returned, so this relies on saved being emitted later
        // from the event loop that wait runs. An emit inside save would be missed, and the wait
        // would time out after ten seconds.
        QSignalSpy done(&saver, &CaptureSaver::saved);
        EXPECT_TRUE(done.wait(10000));
        return done.value(0).value(0).toString();
    }
    QString save(const CaptureLog& log, SaveForm form)
    {
        return finish(saver.save(log, p.outside.clock.current, p.outside.folders.desktop,
                                 p.state().languageId, form));
    }
    static void fill(CaptureLog& log, const std::vector<TimedRead>& reads)
    {
        for (const TimedRead& r : reads) {
            // The time is recorded at the byte count from before the append, so it marks the
            // read's first byte.
            log.times().record(log.byteCount(), 50000 + r.ms);
            log.append(r.bytes);
        }
    }
    QString desktop(const char* name) const
    {
        return p.outside.folders.desktop + QLatin1Char('/') + QLatin1String(name);
    }

    FakeProgram p;
    // The saver shows its boxes through the fake's dialogs, which lets the tests count them.
    CaptureSaver saver{p.outside.dialogs, p.program.texts};
};

TEST_F(SaveWithTimes, PrefixesEveryLineForEachKindOfLineEnd)
{
    // Traced: with LF ends, "a\nb\n" turns the inner LF into a CR and the last one into CR LF;
    // with CR LF ends, the inner pair becomes a CR and the last gives CR CR LF. A CR and an LF
    // split over two reads still form one end, and a line split over reads keeps its first byte's
    // time.
    const struct {
        const char* name;
        std::vector<TimedRead> reads;
        QByteArray file;
    } cases[] = {
        {"LF", {{"a\nb\n", 0}}, "[+0.000] a\r[+0.000] b\r\n"},
        {"CR LF", {{"a\r\n", 0}, {"b\r\n", 1234}}, "[+0.000] a\r[+1.234] b\r\r\n"},
        {"lone CR", {{"a\r", 0}, {"b", 5}}, "[+0.000] a\r[+0.005] b\r\n"},
        {"CR CR LF", {{"a\r\r\nb", 0}}, "[+0.000] a\r\r[+0.000] b\r\n"},
        {"LF CR", {{"a\n\r", 0}, {"b", 20}}, "[+0.000] a\r\r[+0.020] b\r\n"},
        {"empty lines have their time too",
         {{"a\n", 0}, {"\nb", 300}},
         "[+0.000] a\r[+0.300] \r[+0.300] b\r\n"},
        {"a line cut over reads has its first byte's time",
         {{"boo", 0}, {"t\r\n", 2500}},
         "[+0.000] boot\r\r\n"},
        {"a line end cut over reads", {{"a\r", 0}, {"\nb", 700}}, "[+0.000] a\r[+0.700] b\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureLog log;
        fill(log, c.reads);
        const QString path = save(log, SaveForm::WithTimes);
        EXPECT_EQ(path, desktop("quillon 2026-12-05 07-30-00 times.txt"));
        EXPECT_EQ(readAll(path), c.file);
        // Removed so the next case gets the same name; a name already taken would get " (2)"
        // instead, as the next test shows.
        QFile::remove(path);
    }
}

TEST_F(SaveWithTimes, ThePlainSaveBesideItIsUnchangedAndNamesAreNeverReplaced)
{
    CaptureLog log;
    fill(log, {{"U-Boot\r\n", 0}, {"DRAM\r\n", 1500}});
    const QString plain = save(log, SaveForm::Plain);
    const QString timed = save(log, SaveForm::WithTimes);
    // A second timed save in the same second gets " (2)" rather than replacing the first.
    const QString again = save(log, SaveForm::WithTimes);
    EXPECT_EQ(plain, desktop("quillon 2026-12-05 07-30-00.txt"));
    // The plain file is exactly LineEndRule::fileBytes of the captured bytes, untouched by the
    // timed saves.
    EXPECT_EQ(readAll(plain), LineEndRule::fileBytes(log.bytes()));
    EXPECT_EQ(timed, desktop("quillon 2026-12-05 07-30-00 times.txt"));
    EXPECT_EQ(again, desktop("quillon 2026-12-05 07-30-00 times (2).txt"));
    EXPECT_EQ(readAll(timed), QByteArray("[+0.000] U-Boot\r[+1.500] DRAM\r\r\n"));
    EXPECT_EQ(readAll(again), readAll(timed));
    // Each confirmed like the plain save.
    ASSERT_EQ(p.outside.dialogs.boxes.size(), 3);
    EXPECT_EQ(
        p.outside.dialogs.boxes[1].text,
        QStringLiteral("File successfully saved to desktop\r\n") + QDir::toNativeSeparators(timed));
}

TEST_F(SaveWithTimes, AJournalIsSavedWithItsSidecarsTimesAndWithoutThemWhenItHasNone)
{
    QTemporaryDir captures;
    const QString journal = captures.filePath(QStringLiteral("2026-12-05 07-30-00 ttyUSB0.raw"));
    {
        QFile raw(journal);
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write("first\nsecond\n");
        TimesSidecarWriter sidecar;
        ASSERT_TRUE(sidecar.begin(journal));
        // The sidecar maps byte 0 to 9000 and byte 6, where "second" starts after "first\n", to
        // 9042. That gives "+0.000" and "+0.042".
        sidecar.read(0, 9000);
        sidecar.read(6, 9042);
    }
    const auto saveJournal = [&] {
        return finish(saver.saveJournal(journal, p.outside.clock.current, p.outside.folders.desktop,
                                        p.state().languageId, SaveForm::WithTimes));
    };
    EXPECT_EQ(readAll(saveJournal()), QByteArray("[+0.000] first\r[+0.042] second\r\n"));
    // Without its times (an older journal): the lines as they are.
    ASSERT_TRUE(QFile::remove(timesSidecarPath(journal)));
    EXPECT_EQ(readAll(saveJournal()), QByteArray("first\rsecond\r\n"));
}

}  // namespace
}  // namespace qv::test
