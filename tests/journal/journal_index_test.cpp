// The journal index: what it writes, its rebuilding from the files, the removal of
// old journals, and the journals offered back after a run that did not end cleanly.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <set>

#include "JournalPattern.h"
#include "JournalRig.h"

namespace qv {
namespace {

using test::JournalRig;
using test::kStart;

// Builds journals through the real Journal and JournalIndex in the rig's folder, and reads
// index.json back as raw JSON to check what was written.
class JournalIndexTest : public JournalRig {
protected:
    // A journal as a run leaves it: ended cleanly, or not (the program was killed).
    QString makeJournal(const QDateTime& start, const QString& port, const QByteArray& bytes,
                        bool ended = true)
    {
        // Each journal gets its own Journal object. The file name is read before end so it is
        // known in both branches.
        Journal journal(folder(), clock);
        journal.begin(port, start);
        journal.append(bytes);
        const QString name = journal.fileName();
        if (ended) {
            journal.end(start.addSecs(60));
        } else {
            // What a killed program leaves: its entry never ended. The journal
            // object itself is ended on the way out, so put the entry back.
            JournalEntry begun;
            begun.fileName = name;
            begun.start = start;
            begun.port = port;
            journal.end(start);
            // The begun entry has no end and no byte count. Readers must then take the size from
            // the file itself, as AJournalLeftByAnUncleanEndIsOfferedOnce checks.
            JournalIndex(folder()).recordBegun(begun);
        }
        return name;
    }

    QJsonObject indexJson() const
    {
        QFile file(pathOf(QStringLiteral("index.json")));
        // A missing or unreadable index yields an empty object, so later lookups find no fields.
        if (!file.open(QIODevice::ReadOnly)) return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Keeps the order of the entries, so comparisons of these lists check order too.
    static QStringList namesOf(const QList<JournalEntry>& entries)
    {
        QStringList names;
        for (const JournalEntry& e : entries) names.append(e.fileName);
        return names;
    }
};

TEST_F(JournalIndexTest, TheIndexDescribesEachJournal)
{
    const QString name = makeJournal(kStart, QStringLiteral("/dev/pts/3"), "0123456789");
    // Marking a journal saved records the path and the count of bytes saved, here all ten.
    JournalIndex(folder()).markSaved(name, QStringLiteral("/home/t/Desktop/quillon.txt"), 10);

    const QJsonObject root = indexJson();
    // The index is an object holding a format number, 1 here, and a list under journals.
    EXPECT_EQ(root.value(QStringLiteral("format")).toInt(), 1);
    const QJsonArray journals = root.value(QStringLiteral("journals")).toArray();
    ASSERT_EQ(journals.size(), 1);
    const QJsonObject e = journals[0].toObject();
    EXPECT_EQ(e.value(QStringLiteral("file")).toString(), name);
    // Start and end survive a round trip through ISO text. End is one minute after start, as
    // makeJournal ends it.
    EXPECT_EQ(QDateTime::fromString(e.value(QStringLiteral("start")).toString(), Qt::ISODate),
              kStart);
    EXPECT_EQ(QDateTime::fromString(e.value(QStringLiteral("end")).toString(), Qt::ISODate),
              kStart.addSecs(60));
    EXPECT_EQ(e.value(QStringLiteral("port")).toString(), QStringLiteral("/dev/pts/3"));
    EXPECT_EQ(e.value(QStringLiteral("bytes")).toInteger(), 10);
    EXPECT_EQ(e.value(QStringLiteral("savedAs")).toString(),
              QStringLiteral("/home/t/Desktop/quillon.txt"));
    EXPECT_EQ(e.value(QStringLiteral("savedBytes")).toInteger(), 10);
    EXPECT_TRUE(e.value(QStringLiteral("ended")).toBool());
    // Times carry their offset from UTC, so a change of time zone reads them right.
    EXPECT_TRUE(e.value(QStringLiteral("start"))
                    .toString()
                    .contains(QRegularExpression(QStringLiteral(R"((Z|[+-]\d\d:\d\d)$)"))));
}

// Entries are sorted by start, newest first. Two journals begun in the same second get distinct
// files; of these, the one made later comes first, and each keeps its own start in the index.
TEST_F(JournalIndexTest, EntriesComeNewestFirstCopiesOfTheSameSecondTooWithTheirOwnStart)
{
    const QString older = makeJournal(kStart, QStringLiteral("ttyUSB0"), "a");
    const QString newer = makeJournal(kStart.addDays(1), QStringLiteral("ttyUSB0"), "b");
    const QString sameSecond1 = makeJournal(kStart.addSecs(5), QStringLiteral("ttyUSB0"), "c");
    const QString sameSecond2 = makeJournal(kStart.addSecs(5), QStringLiteral("ttyUSB0"), "d");
    const QList<JournalEntry> entries = JournalIndex(folder()).entries();
    EXPECT_EQ(namesOf(entries), (QStringList{newer, sameSecond2, sameSecond1, older}));
    EXPECT_EQ(entries[0].start, kStart.addDays(1));
    EXPECT_EQ(entries[3].start, kStart);
}

// A way to spoil index.json before the index is read. PrintTo gives gtest a readable name for each
// case.
struct Damage {
    const char* name;
    friend void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }
    std::optional<QByteArray> index;  // nothing: the index is removed
};

class RebuiltIndexTest : public JournalIndexTest, public ::testing::WithParamInterface<Damage> {};

// Whatever the damage, reading the folder rebuilds the entries from the .raw files. Start and port
// come from the file name, and bytes from the file size: 6 for "second", 13 for "first journal".
TEST_P(RebuiltIndexTest, IsRebuiltFromTheFilesWhenMissingOrUnreadable)
{
    const QString first = makeJournal(kStart, QStringLiteral("/dev/ttyUSB0"), "first journal");
    const QString second =
        makeJournal(kStart.addSecs(3600), QStringLiteral("/dev/pts/3"), "second");
    const QString indexPath = pathOf(QStringLiteral("index.json"));
    if (GetParam().index)
        ASSERT_TRUE(writeFile(indexPath, *GetParam().index));
    else
        ASSERT_TRUE(QFile::remove(indexPath));

    JournalIndex index(folder());
    const QList<JournalEntry> entries = index.entries();
    ASSERT_EQ(namesOf(entries), (QStringList{second, first}));
    EXPECT_EQ(entries[0].start, kStart.addSecs(3600));
    EXPECT_EQ(entries[0].bytes, 6);
    // Read back from the file name, the port /dev/pts/3 appears as dev_pts_3.
    EXPECT_EQ(entries[0].port, QStringLiteral("dev_pts_3"));
    EXPECT_EQ(entries[1].start, kStart);
    EXPECT_EQ(entries[1].bytes, 13);
    EXPECT_EQ(entries[1].port, QStringLiteral("dev_ttyUSB0"));
    // Whether they ended is not known: they are not offered back as lost.
    EXPECT_TRUE(index.uncleanEntries().isEmpty());

    // refresh writes a fresh index, and a new JournalIndex then reads the same two entries from
    // it.
    ASSERT_TRUE(index.refresh());
    EXPECT_EQ(indexJson().value(QStringLiteral("journals")).toArray().size(), 2);
    EXPECT_EQ(namesOf(JournalIndex(folder()).entries()), (QStringList{second, first}));
}

// Each of these is treated like a missing index: empty, cut short, non-JSON bytes, an array at the
// top, or a journals field that is not a list. The lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, RebuiltIndexTest,
    ::testing::Values(Damage{"missing", std::nullopt}, Damage{"empty", QByteArray()},
                      Damage{"cut_short", QByteArray(R"({"format": 1, "journals": [ {"fi)")},
                      Damage{"not_json", QByteArray("\x00\xff\xfe garbage", 11)},
                      Damage{"an_array", QByteArray("[]")},
                      Damage{"journals_not_a_list", QByteArray(R"({"journals": 5})")}),
    [](const auto& info) { return std::string(info.param.name); });

// The .raw files rule over the index. An entry whose file was deleted by hand disappears, and a
// well-named file the index never listed appears with its size, 15 bytes. Files whose names do not
// parse as journal names are left out: one with no timestamp, one with a space inside the port,
// one with an impossible date.
TEST_F(JournalIndexTest, TheFilesDecideWhichEntriesExist)
{
    const QString kept = makeJournal(kStart, QStringLiteral("ttyUSB0"), "kept");
    const QString removedByHand = makeJournal(kStart.addSecs(10), QStringLiteral("ttyUSB0"), "x");
    ASSERT_TRUE(QFile::remove(pathOf(removedByHand)));
    // A journal the index never heard of (its program could not write the index).
    const QString unknown = JournalIndex::journalFileName(kStart.addSecs(20), "ttyACM0");
    ASSERT_TRUE(writeFile(pathOf(unknown), "unknown journal"));
    // Files that are no journals.
    ASSERT_TRUE(writeFile(pathOf(QStringLiteral("notes.raw")), "not a journal"));
    ASSERT_TRUE(writeFile(pathOf(QStringLiteral("2026-12-05 07-30-00 a b.raw")), "bad port"));
    ASSERT_TRUE(writeFile(pathOf(QStringLiteral("2026-13-45 07-30-00 ttyS0.raw")), "bad date"));

    const QList<JournalEntry> entries = JournalIndex(folder()).entries();
    ASSERT_EQ(namesOf(entries), (QStringList{unknown, kept}));
    EXPECT_EQ(entries[0].bytes, 15);
    EXPECT_EQ(entries[0].port, QStringLiteral("ttyACM0"));
    // An entry whose file is still there keeps what the index knew, such as having ended cleanly.
    EXPECT_TRUE(entries[1].cleanlyEnded);
}

// An index entry whose file name climbs out of the folder with .. is dropped. It is not listed,
// and pruning with tight limits far in the future leaves the outside file in place.
TEST_F(JournalIndexTest, AnEntryNamingAFileOutsideTheFolderIsIgnored)
{
    ASSERT_TRUE(writeFile(root.path() + QStringLiteral("/secret.raw"), "secret"));
    ASSERT_TRUE(writeFile(pathOf(QStringLiteral("index.json")),
                          R"({"format":1,"journals":[{"file":"../secret.raw","start":"",)"
                          R"("port":"x","bytes":6,"ended":false,"offered":false}]})"));
    JournalIndex index(folder());
    EXPECT_TRUE(index.entries().isEmpty());
    index.prune(kStart.addYears(5), JournalLimits{1, 1});
    EXPECT_TRUE(QFile::exists(root.path() + QStringLiteral("/secret.raw")));
}

// readJournal returns ok with the full bytes (here 100000 pattern bytes). On failure it returns
// not ok, with empty bytes and the system's error text as the reason.
TEST_F(JournalIndexTest, ReadingAJournalBackGivesItsBytesOrTheSystemsReason)
{
    const QByteArray bytes = test::patternBytes(0, 100000);
    const QString name = makeJournal(kStart, QStringLiteral("ttyUSB0"), bytes);
    const JournalContents back = readJournal(JournalIndex(folder()).pathOf(name));
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(back.bytes, bytes);

    const JournalContents missing = readJournal(pathOf(QStringLiteral("gone.raw")));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.bytes.isEmpty());
    EXPECT_EQ(missing.reason, QStringLiteral("No such file or directory"));
}

// Pruning: journals given as (age in hours at the moment of pruning, size, what
// became of them).
enum class Fate {
    Saved,         // ended and saved whole
    Unsaved,       // ended, never saved
    SavedPartWay,  // saved while the capture went on: the file lacks its end
    Crashed,       // left by a killed run, not offered back yet
    CrashedSaved,  // left by a killed run and saved whole, not offered back yet
    OfferedSaved,  // left by a killed run, offered back and saved whole
};

// Age in hours before the pruning time, size in bytes, and fate, which defaults to saved whole.
struct PruneJournal {
    qint64 hours;
    int size;
    Fate fate = Fate::Saved;
};

// One pruning scenario: its journals, the limits passed to prune, and the positions expected to be
// removed.
struct PruneCase {
    const char* name;
    friend void PrintTo(const PruneCase& c, std::ostream* os) { *os << c.name; }
    QList<PruneJournal> journals;  // oldest first
    JournalLimits limits;
    std::set<int> removed;  // positions in `journals`
};

class PruneTest : public JournalIndexTest, public ::testing::WithParamInterface<PruneCase> {
protected:
    // Killed-run fates leave the entry begun but not ended. SavedPartWay records half the size as
    // saved, so the saved copy is shorter than the file. OfferedSaved is also marked as offered
    // back.
    QString makeJournalFor(const PruneJournal& j, const QDateTime& now)
    {
        const bool crashed =
            j.fate == Fate::Crashed || j.fate == Fate::CrashedSaved || j.fate == Fate::OfferedSaved;
        // The start is j.hours before now, so a 30-day journal begins 720 hours earlier.
        const QString name = makeJournal(now.addSecs(-j.hours * 3600), QStringLiteral("ttyUSB0"),
                                         test::patternBytes(0, j.size), !crashed);
        JournalIndex index(folder());
        const QString savedAs = QStringLiteral("/home/t/Desktop/") + name + ".txt";
        switch (j.fate) {
            case Fate::Saved:
            case Fate::CrashedSaved:
                index.markSaved(name, savedAs, j.size);
                break;
            case Fate::OfferedSaved:
                index.markSaved(name, savedAs, j.size);
                index.markOffered(name);
                break;
            case Fate::SavedPartWay:
                index.markSaved(name, savedAs, j.size / 2);
                break;
            case Fate::Unsaved:
            case Fate::Crashed:
                break;
        }
        return name;
    }
};

// Checks the names prune returns, the survivors listed newest first, the files on disk, and the
// number of entries left in index.json.
TEST_P(PruneTest, RemovesOnlySavedJournalsPastTheAgeOrOldestBeyondTheTotal)
{
    const PruneCase& c = GetParam();
    const QDateTime now(QDate(2026, 12, 31), QTime(12, 0, 0));
    QStringList names;
    for (const PruneJournal& j : c.journals) names.append(makeJournalFor(j, now));

    JournalIndex index(folder());
    const QStringList removed = index.prune(now, c.limits);

    QStringList expectedRemoved;
    QStringList expectedKept;
    for (int i = 0; i < names.size(); ++i)
        (c.removed.count(i) ? expectedRemoved : expectedKept).append(names[i]);
    EXPECT_EQ(QSet<QString>(removed.begin(), removed.end()),
              QSet<QString>(expectedRemoved.begin(), expectedRemoved.end()));
    std::reverse(expectedKept.begin(), expectedKept.end());  // newest first
    EXPECT_EQ(namesOf(JournalIndex(folder()).entries()), expectedKept);
    for (const QString& name : expectedRemoved) EXPECT_FALSE(QFile::exists(pathOf(name)));
    for (const QString& name : expectedKept) EXPECT_TRUE(QFile::exists(pathOf(name)));
    // The index itself no longer names them, even before the files are looked at.
    const QJsonArray written = indexJson().value(QStringLiteral("journals")).toArray();
    EXPECT_EQ(written.size(), expectedKept.size());
}

// Hours in a day, since ages are given in hours.
constexpr qint64 kDay = 24;

// Worked cases. In beyond_the_total_several, 1500 bytes stand against 500, so the oldest go in
// turn (1500, 900, 600, 300), three in all. In age_first_then_total, the 50-day journal goes for
// its age, leaving 1200 over 1000, so the older of the recent two goes. Limits of {0, 0} turn both
// checks off. In the last case 1500 is over 1000: position 0 goes (1200), position 1 is unsaved
// and skipped, and position 2 goes (900).
INSTANTIATE_TEST_SUITE_P(
    Cases, PruneTest,
    ::testing::Values(
        PruneCase{"within_both_limits", {{10 * kDay, 100}, {kDay, 100}, {1, 100}}, {30, 1000}, {}},
        PruneCase{"older_than_30_days",
                  {{40 * kDay, 10}, {31 * kDay, 10}, {29 * kDay, 10}},
                  {30, 1000},
                  {0, 1}},
        PruneCase{"just_past_30_days", {{30 * kDay + 1, 10}, {30 * kDay - 1, 10}}, {30, 1000}, {0}},
        PruneCase{"beyond_the_total_oldest_first", {{3, 400}, {2, 400}, {1, 400}}, {30, 1000}, {0}},
        PruneCase{"beyond_the_total_several",
                  {{4, 600}, {3, 300}, {2, 300}, {1, 300}},
                  {30, 500},
                  {0, 1, 2}},
        PruneCase{"exactly_the_total_stays", {{2, 500}, {1, 500}}, {30, 1000}, {}},
        PruneCase{
            "age_first_then_total", {{50 * kDay, 900}, {5, 600}, {4, 600}}, {30, 1000}, {0, 1}},
        PruneCase{"a_newest_journal_alone_too_large", {{2, 100}, {1, 2000}}, {30, 1000}, {0, 1}},
        PruneCase{"limits_turned_off", {{400 * kDay, 5000}, {1, 5000}}, {0, 0}, {}},
        PruneCase{"the_default_limits", {{31 * kDay, 10}, {29 * kDay, 10}}, JournalLimits(), {0}},
        PruneCase{"no_journals", {}, {30, 1000}, {}},
        // Nothing unsaved goes, whatever the limits say.
        PruneCase{"an_unsaved_crashed_capture_alone_beyond_the_total",
                  {{2, 1050, Fate::Crashed}},
                  {30, 1000},
                  {}},
        PruneCase{"an_older_unsaved_capture_stays_the_newer_saved_one_goes",
                  {{3, 1200, Fate::Unsaved}, {2, 1000, Fate::Saved}},
                  {30, 2000},
                  {1}},
        PruneCase{"an_old_crashed_capture_not_yet_offered",
                  {{42 * kDay, 10, Fate::Crashed}, {42 * kDay, 10, Fate::CrashedSaved}},
                  {30, 1000},
                  {}},
        PruneCase{"an_old_crashed_capture_offered_and_saved",
                  {{42 * kDay, 10, Fate::OfferedSaved}},
                  {30, 1000},
                  {0}},
        PruneCase{"a_capture_saved_part_way_stays",
                  {{40 * kDay, 600, Fate::SavedPartWay}, {3, 600, Fate::SavedPartWay}},
                  {30, 500},
                  {}},
        PruneCase{"unsaved_ones_count_towards_the_total_saved_ones_go_oldest_first",
                  {{5, 300, Fate::Saved},
                   {4, 300, Fate::Unsaved},
                   {3, 300, Fate::Saved},
                   {2, 300, Fate::Saved},
                   {1, 300, Fate::Unsaved}},
                  {30, 1000},
                  {0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// unsavedBeyondLimits looks only at unsaved journals: old (7 bytes, left by a killed run 42 days
// ago) and big (900 bytes), 907 in all, while the saved one is left out. Limits of 60 days and
// 2000 bytes raise no warning but still report the count and total. A 30-day limit flags only
// tooOld, and a 900-byte limit flags only tooMuch, since 907 exceeds it.
TEST_F(JournalIndexTest, UnsavedJournalsBeyondTheLimitsAreToldWithTheirSize)
{
    const QDateTime now(QDate(2026, 12, 31), QTime(12, 0, 0));
    const QString old = makeJournal(now.addDays(-42), QStringLiteral("ttyUSB0"), "old one", false);
    const QString big =
        makeJournal(now.addSecs(-600), QStringLiteral("ttyUSB0"), test::patternBytes(0, 900));
    const QString saved = makeJournal(now.addSecs(-60), QStringLiteral("ttyUSB0"), "saved");
    JournalIndex index(folder());
    index.markSaved(saved, QStringLiteral("/d/quillon.txt"), 5);

    const UnsavedBeyondLimits within = index.unsavedBeyondLimits(now, JournalLimits{60, 2000});
    EXPECT_FALSE(within.any());
    EXPECT_EQ(within.count, 2);
    EXPECT_EQ(within.bytes, 907);

    const UnsavedBeyondLimits tooOld = index.unsavedBeyondLimits(now, JournalLimits{30, 2000});
    EXPECT_TRUE(tooOld.tooOld);
    EXPECT_FALSE(tooOld.tooMuch);

    const UnsavedBeyondLimits tooMuch = index.unsavedBeyondLimits(now, JournalLimits{60, 900});
    EXPECT_FALSE(tooMuch.tooOld);
    EXPECT_TRUE(tooMuch.tooMuch);

    // Deleting is the user's call; the index forgets the file with it.
    EXPECT_TRUE(index.remove(big));
    EXPECT_FALSE(QFile::exists(pathOf(big)));
    // Without big only 7 bytes remain, which is under 900.
    EXPECT_FALSE(index.unsavedBeyondLimits(now, JournalLimits{60, 900}).any());
    // A second remove of the same name returns false.
    EXPECT_FALSE(index.remove(big));
    Q_UNUSED(old);
}

// The running journal began 60 days back and holds 900 saved bytes. The total is 5 + 900 + 5 =
// 910, over 500, so both finished journals go. The total then stays over the limit, with nothing
// left that may be removed.
TEST_F(JournalIndexTest, PruningSparesAJournalBeingWrittenButCountsIt)
{
    const QDateTime now(QDate(2026, 12, 31), QTime(12, 0, 0));
    const QString older = makeJournal(now.addDays(-2), QStringLiteral("ttyUSB0"), "older");
    Journal running(folder(), clock);
    running.begin(QStringLiteral("ttyUSB1"), now.addDays(-60));
    running.append(test::patternBytes(0, 900));
    // Saved whole, as if the window had saved it: still written, it must stay.
    running.markSaved(QStringLiteral("/d/running.txt"), 900);
    const QString newer = makeJournal(now.addSecs(-60), QStringLiteral("ttyUSB0"), "newer");
    JournalIndex(folder()).markSaved(older, QStringLiteral("/d/older.txt"), 5);
    JournalIndex(folder()).markSaved(newer, QStringLiteral("/d/newer.txt"), 5);

    const QStringList removed = JournalIndex(folder()).prune(now, JournalLimits{30, 500});
    // The running one is too old and alone beyond the total, yet stays; the total
    // still counts it, so both others go.
    EXPECT_EQ(QSet<QString>(removed.begin(), removed.end()), (QSet<QString>{older, newer}));
    EXPECT_TRUE(QFile::exists(running.filePath()));
    running.append("still written");
    running.end(now);
    // The 900 bytes from before pruning plus the 13 of "still written": the file kept growing,
    // untouched by pruning.
    EXPECT_EQ(contentsOf(running.filePath()).size(), 913);
}

// uncleanEntries lists journals begun and never ended, newest first. It leaves out the cleanly
// ended journal, the one with no bytes, and a journal still open for writing.
TEST_F(JournalIndexTest, AJournalLeftByAnUncleanEndIsOfferedOnce)
{
    const QString clean = makeJournal(kStart, QStringLiteral("ttyUSB0"), "ended well");
    const QString lost1 =
        makeJournal(kStart.addSecs(60), QStringLiteral("/dev/pts/4"), "killed mid-capture", false);
    const QString lost2 =
        makeJournal(kStart.addSecs(120), QStringLiteral("ttyUSB0"), "power cut", false);
    const QString empty = makeJournal(kStart.addSecs(180), QStringLiteral("ttyUSB0"), "", false);
    Journal running(folder(), clock);  // another program's capture going on
    running.begin(QStringLiteral("ttyACM0"), kStart.addSecs(240));
    running.append("not lost, just busy");

    const QList<JournalEntry> unclean = JournalIndex(folder()).uncleanEntries();
    ASSERT_EQ(namesOf(unclean), (QStringList{lost2, lost1}));
    EXPECT_EQ(unclean[1].bytes, 18);  // from the file: the index never heard its count
    EXPECT_EQ(unclean[1].port, QStringLiteral("/dev/pts/4"));
    // An unclean journal has no end time.
    EXPECT_FALSE(unclean[1].end.isValid());

    // markOffered returns true for a known journal and takes it off the unclean list for good.
    EXPECT_TRUE(JournalIndex(folder()).markOffered(lost1));
    EXPECT_EQ(namesOf(JournalIndex(folder()).uncleanEntries()), QStringList{lost2});
    EXPECT_TRUE(JournalIndex(folder()).markOffered(lost2));
    // The next start-up offers nothing; the journals stay among the recent captures.
    EXPECT_TRUE(JournalIndex(folder()).uncleanEntries().isEmpty());
    // Offering removes nothing: all five journals, the running one included, are still entries.
    EXPECT_EQ(JournalIndex(folder()).entries().size(), 5);
    // An unknown name returns false.
    EXPECT_FALSE(JournalIndex(folder()).markOffered(QStringLiteral("no such journal.raw")));
    Q_UNUSED(clean);
    Q_UNUSED(empty);
}

}  // namespace
}  // namespace qv
