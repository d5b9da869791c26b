// Every reader of a file the program finds on disk, against whatever may lie at the
// file's place: each ends promptly, and a hostile file counts as a missing or
// unreadable one (the journal index is rebuilt from the journals, the built-in
// fault database serves, a lock that is no lock file is named as such, the
// language is Portuguese, a journal opens without times).

#include <QTemporaryDir>

#include "HostileFile.h"
#include "capture/JournalIndex.h"
#include "capture/TimesSidecar.h"
#include "faults/FaultDatabaseStore.h"
#include "i18n/LanguageSetting.h"
#include "serial/PortClaims.h"
#include "support/FakePlatform.h"
#include "system/AppState.h"

namespace qv::test {
namespace {

// The first test takes the expected start from parsing this name with
// JournalIndex::entryFromFileName.
const QString kJournal = QStringLiteral("2026-12-05 07-30-00 ttyUSB0.raw");
const QByteArray kJournalBytes = "boot: line\r\n\n";  // 13 bytes

// Reports success only when the open succeeds and every byte is written.
bool writeTo(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Runs once per Hostile kind; each run gets a fresh temporary folder that is removed with the
// fixture.
class HostileFiles : public ::testing::TestWithParam<Hostile> {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_P(HostileFiles, JournalIndexIsRebuiltFromTheJournals)
{
    // The journal itself is a good regular file; only the index at its side is hostile.
    ASSERT_TRUE(writeTo(path(kJournal), kJournalBytes));
    const QByteArray good =
        R"({"format":1,"journals":[{"file":")" + kJournal.toUtf8() +
        R"(","start":"2026-12-05T07:30:00+00:00","port":"ttyUSB0","bytes":13,"ended":true,)"
        R"("offered":true,"savedAs":"/home/x/log.txt"}]})";
    // Holds an overflowing format number, an impossible start, huge and negative byte counts, and
    // an entry with no file name.
    const QByteArray absurd =
        R"({"format":1e308,"journals":[{"file":")" + kJournal.toUtf8() +
        R"(","start":"99999-99-99T99:99:99","port":"ttyUSB0","bytes":5e18,"ended":true},)"
        R"({"file":")" +
        kJournal.toUtf8() + R"(","bytes":-1e300},{"bytes":1e19}]})";
    HostileFile hostile(path(QStringLiteral("index.json")), GetParam(), good, absurd);
    // A kind the filesystem cannot hold, such as a failed mkfifo or a failed 64 GiB sparse resize,
    // is skipped rather than failed.
    if (!hostile.made) GTEST_SKIP() << "cannot be made here";

    JournalIndex index(dir.path());
    QList<JournalEntry> entries;
    // The entries are read before and after refresh(), so both the first load and the rebuild must
    // list the journal once each, which makes two entries.
    ASSERT_TRUE(hostile.endsPromptly([&] {
        entries = index.entries();
        index.refresh();
        entries += index.entries();
    }));
    ASSERT_EQ(entries.size(), 2);
    for (const JournalEntry& e : entries) {
        EXPECT_EQ(e.fileName, kJournal);
        EXPECT_EQ(e.bytes, kJournalBytes.size());  // the file's own size, whatever the index says
        // The start comes from the file name, not from the index's start field.
        EXPECT_EQ(e.start, JournalIndex::entryFromFileName(kJournal)->start);
    }
    // A link at the index's place is replaced, what it led to is untouched.
    const QString elsewhere = path(QStringLiteral("index.json.elsewhere"));
    // Only this kind has a target worth checking: the regular file now at the index's place shows
    // the index was written anew.
    if (GetParam() == Hostile::LinkToGoodFile) {
        EXPECT_EQ(UntrustedFile::kindAt(path(QStringLiteral("index.json"))),
                  UntrustedFile::Kind::Regular);
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), good);
    }
}

TEST_P(HostileFiles, AJournalIsReadOnlyWhenItIsARegularFileOfAJournalsSize)
{
    // A thousand 0xff bytes still form a regular file, so this kind counts as readable.
    const QByteArray absurd = QByteArray(1000, '\xff');
    HostileFile hostile(path(kJournal), GetParam(), kJournalBytes, absurd);
    if (!hostile.made) GTEST_SKIP() << "cannot be made here";
    const Hostile h = GetParam();
    const bool regular = h == Hostile::HugeSparse || h == Hostile::AbsurdNumbers ||
                         h == Hostile::Empty || h == Hostile::Truncated;
    // HugeSparse is listed but not read, since its size is no journal's. Empty reads as ok with no
    // bytes, and Truncated gives the first 6 of the 13 bytes.
    const bool readable = regular && h != Hostile::HugeSparse;

    JournalContents contents;
    QList<JournalEntry> entries;
    ASSERT_TRUE(hostile.endsPromptly([&] {
        contents = readJournal(path(kJournal));
        // No index.json exists here, so the entries come from the folder's files alone.
        entries = JournalIndex(dir.path()).entries();
    }));
    EXPECT_EQ(contents.ok, readable);
    if (readable) {
        QFile file(path(kJournal));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(contents.bytes, file.readAll());
    } else {
        EXPECT_TRUE(contents.bytes.isEmpty());
        EXPECT_FALSE(contents.reason.isEmpty());
    }
    // Only a regular file is listed among the captures, with its size.
    ASSERT_EQ(entries.size(), regular ? 1 : 0);
    if (regular) {
        // The listed size is the file's size on disk, so HugeSparse is listed at 64 GiB, the size
        // its resize sets.
        EXPECT_EQ(entries[0].bytes, QFileInfo(path(kJournal)).size());
    }
}

TEST_P(HostileFiles, TheBuiltInFaultDatabaseServesAndANewOneIsStillKept)
{
    QByteArray good = FaultDatabase::builtInJson();
    const QByteArray date = "\"" + FaultDatabase::builtIn().date().toString(Qt::ISODate).toUtf8();
    // Without this check, a missing date string would make the replace below do nothing without
    // notice.
    ASSERT_TRUE(good.contains(date));
    // The far later date would make a read file win over the built-in one, so a built-in result
    // shows the hostile file was refused.
    good.replace(date, "\"2099-01-01");
    QByteArray absurd = good;
    // The format replace matches only the exact spacing of the built-in JSON.
    absurd.replace("\"format\": 1", "\"format\": 1e308").replace("\"2099-01-01", "\"99999-99-99");
    HostileFile hostile(path(QStringLiteral("faults.json")), GetParam(), good, absurd);
    if (!hostile.made) GTEST_SKIP() << "cannot be made here";

    FaultDatabaseStore store(dir.path());
    ASSERT_TRUE(hostile.endsPromptly([&] { store.load(); }));
    // This holds for every kind, including a link to a good file and the sparse file with good
    // content.
    EXPECT_TRUE(store.isBuiltIn());

    // A fetched database replaces a link or a bad file, never what a link leads to.
    const Hostile h = GetParam();
    // A FIFO or a directory stays where it is, so the offer fails; links and bad regular files get
    // replaced.
    const bool replaceable =
        h != Hostile::Fifo && h != Hostile::FifoWithData && h != Hostile::Directory;
    bool kept = false;
    // The offer is timed too, since opening a FIFO to replace it could block.
    ASSERT_TRUE(hostile.endsPromptly([&] { kept = store.offer(good); }));
    EXPECT_EQ(kept, replaceable);
    EXPECT_EQ(store.isBuiltIn(), !replaceable);
    if (h == Hostile::LinkToGoodFile) {
        QFile target(path(QStringLiteral("faults.json.elsewhere")));
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), good);
        EXPECT_EQ(UntrustedFile::kindAt(path(QStringLiteral("faults.json"))),
                  UntrustedFile::Kind::Regular);
    }
}

TEST_P(HostileFiles, ALockIsHeldOnlyWhenItIsARegularFileNamingAHolder)
{
    // A scripted /proc: pid 77 has the device open.
    const QString proc = path(QStringLiteral("proc"));
    // A fake proc root: pid 77 is named by its comm file and holds the device open through fd 3.
    ASSERT_TRUE(QDir().mkpath(proc + QStringLiteral("/77/fd")));
    ASSERT_TRUE(writeTo(proc + QStringLiteral("/77/comm"), "minicom\n"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), proc + QStringLiteral("/77/fd/3")));
    const QString lockPath = path(QStringLiteral("LCK..null"));
    // The absurd lock holds a pid far too large for any process.
    HostileFile hostile(lockPath, GetParam(), "77\nminicom\nvm\n", "99999999999999999999999\n");
    if (!hostile.made) GTEST_SKIP() << "cannot be made here";

    LockFileState state;
    ASSERT_TRUE(hostile.endsPromptly(
        [&] { state = inspectLockFile(lockPath, QStringLiteral("/dev/null"), 500, proc); }));
    switch (GetParam()) {
        case Hostile::Fifo:
        case Hostile::FifoWithData:
            EXPECT_EQ(state.kind, LockFileState::NotALockFile);
            EXPECT_EQ(state.shape, UntrustedFile::Kind::Fifo);
            break;
        case Hostile::LinkToDevZero:
        case Hostile::LinkToFifo:
        case Hostile::LinkToGoodFile:
            EXPECT_EQ(state.kind, LockFileState::NotALockFile);
            EXPECT_EQ(state.shape, UntrustedFile::Kind::Link);
            break;
        case Hostile::Directory:
            EXPECT_EQ(state.kind, LockFileState::NotALockFile);
            EXPECT_EQ(state.shape, UntrustedFile::Kind::Directory);
            break;
        // Only the start of the sparse file is read, and pid 77 is found in the fake proc root
        // with the device open.
        case Hostile::HugeSparse:
        case Hostile::Truncated:  // "77\nmin": the pid is whole
            EXPECT_EQ(state.kind, LockFileState::Held);
            EXPECT_EQ(state.holder.pid, 77);
            EXPECT_EQ(state.holder.name, QStringLiteral("minicom"));
            break;
        case Hostile::AbsurdNumbers:
        // Neither file yields a usable pid, so the lock counts as stale.
        case Hostile::Empty:
            EXPECT_EQ(state.kind, LockFileState::Stale);
            break;
    }
}

TEST_P(HostileFiles, TheLanguageFileGivesPortugueseUnlessItIsARegularFileSayingOtherwise)
{
    FakeFolders folders;
    // The good text is padded and ends in CRLF, so the reader must trim both.
    HostileFile hostile(folders.program + QStringLiteral("/idioma.txt"), GetParam(), " 3 \r\n",
                        " 99999999999999999999 \r\n");
    if (!hostile.made) GTEST_SKIP() << "cannot be made here";
    AppState state;
    // Starting from 0 shows that a result of 1 was set by load().
    state.languageId = 0;
    ASSERT_TRUE(hostile.endsPromptly([&] { LanguageSetting(folders).load(state); }));
    // The user may link the file; its start is read however big it is; " 3" is Spanish.
    const Hostile h = GetParam();
    const bool spanish =
        h == Hostile::LinkToGoodFile || h == Hostile::HugeSparse || h == Hostile::Truncated;
    EXPECT_EQ(state.languageId, spanish ? 3 : 1);
}

TEST_P(HostileFiles, AJournalsTimesComeOnlyFromARegularFileInOrder)
{
    // The sidecar's path is derived from this journal, which must exist.
    ASSERT_TRUE(writeTo(path(kJournal), kJournalBytes));
    // Cut in half, the good times keep their first whole record.
    const QByteArray good = "quillon-times 1\n0 0\n5 300\n9 1200\n13 1500\n";
    const QByteArray absurd = "quillon-times 1\n0 0\n99999999999999999999999 5\n";
    HostileFile hostile(timesSidecarPath(path(kJournal)), GetParam(), good, absurd);
    if (!hostile.made) GTEST_SKIP() << "cannot be made here";
    TimesSidecarContents contents;
    ASSERT_TRUE(hostile.endsPromptly([&] { contents = readTimesSidecar(path(kJournal)); }));
    // Truncated is the only kind that is a regular file of normal size holding good records; the
    // link, the FIFO with data and the sparse file are all refused.
    if (GetParam() == Hostile::Truncated) {
        EXPECT_EQ(contents.status, TimesSidecarContents::Status::Read);
        EXPECT_EQ(contents.times.reads(), (std::vector<ArrivalTimes::Read>{{0, 0}}));
    } else {
        EXPECT_EQ(contents.status, TimesSidecarContents::Status::Refused);
        EXPECT_TRUE(contents.times.isEmpty());
        EXPECT_FALSE(contents.reason.isEmpty());
    }
}

// Each case's test name ends with the name nameOf gives, such as fifo or huge_sparse.
INSTANTIATE_TEST_SUITE_P(Cases, HostileFiles, ::testing::ValuesIn(kAllHostile),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

}  // namespace
}  // namespace qv::test
