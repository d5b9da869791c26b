// The held fault database: which copy serves, and offers that are kept or refused.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

#include "FaultTestData.h"
#include "faults/FaultDatabaseStore.h"

namespace qv {
namespace {

using test::documentBytes;
using test::literalRule;

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file
// compares equal to an empty expectation.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate drops any longer content left from before. On failure the ASSERT returns only from this
// helper; the calling test goes on but is already marked failed.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Test dates are offsets from the built-in database's date, so they keep their meaning whatever
// database is built in; for example, days = 3 gives the built-in date plus three days as an ISO
// string.
QString isoDaysFromBuiltIn(int days)
{
    return FaultDatabase::builtIn().date().addDays(days).toString(Qt::ISODate);
}

class FaultDatabaseStoreTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // The folder is two levels below the temporary directory and is not created here, so a test
    // that keeps a copy also checks that the store makes the missing folders.
    QString folder = root.path() + QStringLiteral("/data/faults-here");
};

// Documents dated after the built-in database are made when the test runs, not while
// the program starts (the built-in one may not be readable that early).
using Document = std::function<QByteArray()>;

// One starting state of the folder, and whether the built-in database should serve rather than the
// held file.
struct HeldCase {
    const char* name;
    Document makeHeld;  // faults.json in the folder; empty: no file
    bool builtInServes;
    // gtest prints the case by its name in test names and failure messages instead of dumping its
    // bytes.
    friend void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }
};

class HeldCopyTest : public FaultDatabaseStoreTest,
                     public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldCopyTest, TheNewerGoodCopyServes)
{
    const HeldCase& c = GetParam();
    // A non-empty built-in database keeps the later date and size comparisons from passing when
    // both sides are empty.
    ASSERT_FALSE(FaultDatabase::builtIn().isEmpty());
    const QByteArray held = c.makeHeld();
    // An empty document stands for no file, so the folder is not created either.
    if (!held.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + QStringLiteral("/faults.json"), held);
    }
    FaultDatabaseStore store(folder);
    // The spy is attached before load(), and exactly one databaseChanged is expected whichever
    // copy wins, including when the built-in one serves.
    QSignalSpy changed(&store, &FaultDatabaseStore::databaseChanged);
    store.load();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.isBuiltIn(), c.builtInServes);
    if (c.builtInServes) {
        EXPECT_EQ(store.date(), FaultDatabase::builtIn().date());
        EXPECT_EQ(store.database().size(), FaultDatabase::builtIn().size());
    } else {
        // The held documents carry a single rule with id "held", which tells them apart from the
        // built-in rules.
        EXPECT_EQ(store.database().rule(0).id, QStringLiteral("held"));
    }
    // A refused file is left as it was.
    if (!held.isEmpty()) {
        // This covers an accepted file too: loading only reads the file and never rewrites it.
        EXPECT_EQ(readFile(store.filePath()), held);
    }
}

// The only rule of a held copy. Its id is what the tests look for to know which database serves.
QJsonArray heldRules() { return {literalRule(QStringLiteral("held"), QStringLiteral("HELD"))}; }

// Returns a maker instead of bytes, so the built-in date is read when the case runs.
Document heldDatedFromBuiltIn(int days)
{
    return [days] { return documentBytes(heldRules(), isoDaysFromBuiltIn(days)); };
}

// Captures the bytes by value, so each case keeps its own copy.
Document fixed(const QByteArray& json)
{
    return [json] { return json; };
}

// A copy on the built-in date still serves, so a tie goes to the held copy. Truncated JSON and a
// rule with an empty pattern lose to the built-in database even when dated three days later.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldCopyTest,
    ::testing::Values(HeldCase{"no_file", fixed({}), true},
                      HeldCase{"newer_copy", heldDatedFromBuiltIn(3), false},
                      HeldCase{"same_date_copy", heldDatedFromBuiltIn(0), false},
                      HeldCase{"older_copy", heldDatedFromBuiltIn(-1), true},
                      HeldCase{"not_json", fixed("{\"format\": 1, \"date\""), true},
                      HeldCase{"bad_rule",
                               [] {
                                   return documentBytes(
                                       {literalRule(QStringLiteral("held"), QString())},
                                       isoDaysFromBuiltIn(3));
                               },
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultDatabaseStoreTest, AGoodOfferIsKeptAndServes)
{
    FaultDatabaseStore store(folder);
    // load() runs before the spy exists, so its emission is not counted and the count of one
    // belongs to offer() alone.
    store.load();
    QSignalSpy changed(&store, &FaultDatabaseStore::databaseChanged);
    const QByteArray offered = documentBytes(heldRules(), isoDaysFromBuiltIn(5));
    QString error;
    ASSERT_TRUE(store.offer(offered, &error)) << error.toStdString();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(store.isBuiltIn());
    EXPECT_EQ(store.date(), FaultDatabase::builtIn().date().addDays(5));
    // Written exactly as offered, in a folder made for it, with nothing else beside it.
    EXPECT_EQ(readFile(folder + QStringLiteral("/faults.json")), offered);
    // QDir::Hidden is included so that a temporary or hidden file left beside the copy would also
    // fail the check.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("faults.json")});
    // A later start finds it.
    FaultDatabaseStore again(folder);
    again.load();
    EXPECT_FALSE(again.isBuiltIn());
    EXPECT_EQ(again.database().rule(0).id, QStringLiteral("held"));
}

struct BadOfferCase {
    const char* name;
    QByteArray json;  // dated far ahead, so that only its faults refuse it
    // A piece of the expected error text. The test checks containment, not equality.
    const char* reason;
    friend void PrintTo(const BadOfferCase& c, std::ostream* os) { *os << c.name; }
};

class BadOfferTest : public FaultDatabaseStoreTest,
                     public ::testing::WithParamInterface<BadOfferCase> {};

TEST_P(BadOfferTest, KeepsTheOldCopy)
{
    const BadOfferCase& c = GetParam();
    // The store is never loaded. The good offer alone makes the held copy, one day after the
    // built-in date, and no bad offer may replace it.
    FaultDatabaseStore store(folder);
    const QByteArray good = documentBytes(heldRules(), isoDaysFromBuiltIn(1));
    ASSERT_TRUE(store.offer(good));
    // The spy is attached after the good offer, so any emission it records comes from the bad
    // offer.
    QSignalSpy changed(&store, &FaultDatabaseStore::databaseChanged);
    QString error;
    EXPECT_FALSE(store.offer(c.json, &error));
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(store.database().rule(0).id, QStringLiteral("held"));
    // The file on disk is still byte for byte the good offer.
    EXPECT_EQ(readFile(store.filePath()), good);
}

// Rules are numbered from 1 in the messages, so the second rule is "rule 2". An empty body is
// reported as not JSON, just like markup.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOfferTest,
    ::testing::Values(
        BadOfferCase{"not_json", "<html>busy</html>", "not JSON"},
        BadOfferCase{"empty", "", "not JSON"},
        BadOfferCase{
            "bad_regex",
            documentBytes({literalRule(QStringLiteral("fine"), QStringLiteral("OK1")),
                           test::regexRule(QStringLiteral("broken"), QStringLiteral("a(b"))},
                          QStringLiteral("2099-01-01")),
            "rule 2 \"broken\": the regex does not compile"},
        BadOfferCase{
            "bad_severity",
            documentBytes({test::ruleJson(QStringLiteral("s"), "literal", QStringLiteral("x1"), {},
                                          QStringLiteral("critical"))},
                          QStringLiteral("2099-01-01")),
            "severity \"critical\""},
        BadOfferCase{"duplicate_id",
                     documentBytes({literalRule(QStringLiteral("d"), QStringLiteral("A1")),
                                    literalRule(QStringLiteral("d"), QStringLiteral("B2"))},
                                   QStringLiteral("2099-01-01")),
                     "used by an earlier rule"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultDatabaseStoreTest, AnOfferThatCannotBeWrittenChangesNothing)
{
    // The folder's place is taken by a file: nothing can be kept there.
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/data")));
    // A plain file at the folder's path makes creating the folder fail, which forces the write to
    // fail.
    writeFile(folder, "in the way");
    FaultDatabaseStore store(folder);
    store.load();
    QString error;
    EXPECT_FALSE(store.offer(documentBytes(heldRules(), isoDaysFromBuiltIn(2)), &error));
    EXPECT_FALSE(error.isEmpty());
    // After a failed write, the store still serves the built-in database and keeps its date.
    EXPECT_TRUE(store.isBuiltIn());
    EXPECT_EQ(store.date(), FaultDatabase::builtIn().date());
}

}  // namespace
}  // namespace qv
