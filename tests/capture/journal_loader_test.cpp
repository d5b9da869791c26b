// Reading a journal back into the capture log: a piece a turn of the event loop,
// so the window answers; Cancel keeps what was read; a journal that cannot be
// read leaves the log as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "../journal/JournalPattern.h"
#include "capture/CaptureLog.h"
#include "capture/JournalLoader.h"

namespace qv::test {
namespace {

class JournalLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(journal), journal.size());
        loader.setTurnBudget(0);  // one piece a turn
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("2026-12-05 07-30-00 ttyUSB0.raw"));
    // A piece and a half, ending in the middle of a character: it shows whole at the end.
    const QByteArray journal =
        patternBytes(0, JournalLoader::kPieceBytes + JournalLoader::kPieceBytes / 2) + "end \xc3";
    CaptureLog log;
    JournalLoader loader{log};
};

TEST_F(JournalLoading, ReadsTheJournalWholeAPieceATurnWithItsProgress)
{
    log.append("the capture before");
    QSignalSpy progress(&loader, &JournalLoader::progress);
    QSignalSpy finished(&loader, &JournalLoader::finished);
    ASSERT_TRUE(loader.start(path));
    // Nothing read before the event loop turns: the caller goes on at once.
    EXPECT_TRUE(loader.isLoading());
    EXPECT_EQ(log.byteCount(), 0);
    EXPECT_EQ(loader.totalBytes(), journal.size());

    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished[0][0].toBool(), true);
    EXPECT_EQ(finished[0][1].toString(), QString());
    EXPECT_FALSE(loader.isLoading());
    EXPECT_EQ(log.bytes(), journal);
    EXPECT_EQ(log.unshownBytes(), 0);
    EXPECT_TRUE(log.text().text().endsWith(QStringLiteral("end Ã")));
    // At least one turn a piece, each told, counting up to the whole.
    ASSERT_GE(progress.size(), 2);
    qint64 last = -1;
    for (const QList<QVariant>& step : progress) {
        EXPECT_GE(step[0].toLongLong(), last);
        last = step[0].toLongLong();
        EXPECT_EQ(step[1].toLongLong(), journal.size());
    }
    EXPECT_EQ(last, journal.size());
}

TEST_F(JournalLoading, CancelKeepsWhatWasReadShownWhole)
{
    QSignalSpy finished(&loader, &JournalLoader::finished);
    QObject::connect(&loader, &JournalLoader::progress, &loader, &JournalLoader::cancel);
    ASSERT_TRUE(loader.start(path));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished[0][0].toBool(), false);
    EXPECT_EQ(finished[0][1].toString(), QString());
    EXPECT_EQ(loader.bytesRead(), JournalLoader::kPieceBytes);
    EXPECT_EQ(log.bytes(), journal.first(JournalLoader::kPieceBytes));
    EXPECT_EQ(log.unshownBytes(), 0);
}

TEST_F(JournalLoading, ALogEmptiedMeanwhileEndsTheReading)
{
    QSignalSpy finished(&loader, &JournalLoader::finished);
    QObject::connect(&loader, &JournalLoader::progress, &log, &CaptureLog::clear);
    ASSERT_TRUE(loader.start(path));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished[0][0].toBool(), false);
    QTest::qWait(50);
    EXPECT_EQ(log.byteCount(), 0);  // nothing more came after the clear
}

TEST_F(JournalLoading, AJournalThatCannotBeOpenedLeavesTheLogAsItWas)
{
    log.append("kept");
    QString reason;
    EXPECT_FALSE(loader.start(folder.filePath(QStringLiteral("gone.raw")), &reason));
    EXPECT_EQ(reason, QStringLiteral("No such file or directory"));
    EXPECT_FALSE(loader.isLoading());
    EXPECT_EQ(log.bytes(), QByteArray("kept"));
}

}  // namespace
}  // namespace qv::test
