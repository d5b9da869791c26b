// Keeping the fault database current: a fetch only when the service's date is newer,
// what comes of each kind of answer, and a service that never answers.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "FaultTestData.h"
#include "ServiceFixture.h"
#include "faults/FaultDatabaseStore.h"
#include "faults/FaultDatabaseUpdater.h"
#include "online/AnswerParsers.h"
#include "support/FakePlatform.h"

namespace qv {
namespace {

using Outcome = FaultDatabaseUpdater::Outcome;
using test::documentBytes;
using test::literalRule;

// HTTP that answers from the event loop, or holds the request until told.
class ScriptedHttp : public HttpClient {
public:
    // Records each request and holds its callback. Unless hang is set, a zero-delay timer answers
    // from the event loop, so the callback never runs inside send() and the updater sees the same
    // order a real asynchronous client gives.
    void send(const HttpRequest& request, QObject* context,
              std::function<void(const HttpResult&)> done) override
    {
        requests.append(request);
        held.push_back({QPointer<QObject>(context), std::move(done)});
        if (!hang) QTimer::singleShot(0, [this] { answerNow(); });
    }
    // Answers every request still held (whose context still exists).
    void answerNow()
    {
        // The list is moved out before any callback runs. A callback that sends a new request then
        // appends to a fresh list rather than the one being walked.
        auto waiting = std::move(held);
        held.clear();
        // A QPointer goes null when its context object is destroyed, so a request whose context is
        // gone gets no answer.
        for (auto& [context, done] : waiting)
            if (context) done(answer);
    }

    // The one result handed to every request that is answered.
    HttpResult answer;
    // When true, requests wait until answerNow() is called.
    bool hang = false;
    // Every request sent, in order, kept so tests can check the method, URL and If-None-Match.
    QList<HttpRequest> requests;
    std::vector<std::pair<QPointer<QObject>, std::function<void(const HttpResult&)>>> held;
};

QString statusDate(int daysFromBuiltIn)
{
    // The built-in date shifted by the given days, written in the status answer's own form. A
    // later case shows that an ISO string is not accepted in its place.
    return faultDatabaseDateForStatus(FaultDatabase::builtIn().date().addDays(daysFromBuiltIn));
}

QByteArray databaseDated(const QDate& date)
{
    // A one-rule document whose rule id "fetched" shows that a fetched copy is serving.
    return documentBytes({literalRule(QStringLiteral("fetched"), QStringLiteral("FETCHED"))},
                         date.toString(Qt::ISODate));
}

QByteArray databaseDated(int daysFromBuiltIn)
{
    return databaseDated(FaultDatabase::builtIn().date().addDays(daysFromBuiltIn));
}

// A computer whose clock reads the given day, at noon.
struct ClockOn : test::FakeClock {
    // Sets the fake clock's current time to noon on the given day.
    explicit ClockOn(const QDate& day) { current = QDateTime(day, QTime(12, 0)); }
};

// Well after the built-in database, so that the dates the tests offer are not ahead of it.
QDate today() { return FaultDatabase::builtIn().date().addDays(400); }

// Members are initialized in declaration order, so http, store and clock exist before the updater
// that takes them is built, and the spy is built after the updater it watches.
class UpdaterTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    FaultDatabaseStore store{folder.path()};
    ScriptedHttp http;
    ClockOn clock{today()};
    FaultDatabaseUpdater updater{http, QStringLiteral("http://127.0.0.1:9/svc"), store, clock};
    QSignalSpy finished{&updater, &FaultDatabaseUpdater::finished};

    void SetUp() override { store.load(); }
    // Each finished emission carries the outcome as argument 0 and the detail text as argument 1.
    // index selects the emission.
    Outcome outcome(int index = 0) const { return finished.at(index).at(0).value<Outcome>(); }
    QString detail(int index = 0) const { return finished.at(index).at(1).toString(); }
};

TEST_F(UpdaterTest, FetchesOnlyWhenTheServiceDateIsNewer)
{
    const struct {
        const char* name;
        QString date;
        bool fetches;
    } cases[] = {
        {"one_day_newer", statusDate(1), true},
        {"a_year_newer", statusDate(365), true},
        {"same_day", statusDate(0), false},
        {"older", statusDate(-1), false},
        {"empty", QString(), false},
        {"iso_instead_of_day_month_year",
         FaultDatabase::builtIn().date().addDays(1).toString(Qt::ISODate), false},
        {"not_a_date", QStringLiteral("soon"), false},
    };
    // With hang set, no request is ever answered. These cases only check whether start() sends a
    // request.
    http.hang = true;
    for (const auto& c : cases) {
        // A fresh updater per case, because one that is already running refuses another start.
        FaultDatabaseUpdater fresh(http, QStringLiteral("http://127.0.0.1:9/svc"), store, clock);
        const qsizetype before = http.requests.size();
        EXPECT_EQ(fresh.start(c.date), c.fetches) << c.name;
        EXPECT_EQ(fresh.isRunning(), c.fetches) << c.name;
        // A newer date sends exactly one request. Every other case sends none.
        EXPECT_EQ(http.requests.size() - before, c.fetches ? 1 : 0) << c.name;
    }
    // At least one case must have fetched for the request checks below to mean anything.
    ASSERT_FALSE(http.requests.isEmpty());
    EXPECT_EQ(http.requests.first().method, QByteArray("GET"));
    // The request goes to the base URL with the path /faults and the query app=qv appended.
    EXPECT_EQ(http.requests.first().url.toString(),
              QStringLiteral("http://127.0.0.1:9/svc/faults?app=qv"));
}

TEST_F(UpdaterTest, ComparesWithTheHeldCopyNotTheBuiltInOne)
{
    // The held copy is 10 days after the built-in date. Status dates of 5 and 10 do not fetch, and
    // 11 does, so the comparison uses the held date and an equal date does not fetch.
    ASSERT_TRUE(store.offer(databaseDated(10)));
    http.hang = true;
    EXPECT_FALSE(updater.start(statusDate(5)));
    EXPECT_FALSE(updater.start(statusDate(10)));
    EXPECT_TRUE(updater.start(statusDate(11)));
}

struct AnswerCase {
    const char* name;
    std::function<QByteArray()> answer;
    Outcome outcome;
    const char* detail;  // part of the detail text
    int status = 200;    // the HTTP status it comes with; 0: no answer at all
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class UpdaterAnswerTest : public UpdaterTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(UpdaterAnswerTest, EndsOnceWithItsOutcome)
{
    const AnswerCase& c = GetParam();
    // Status 0 gives a transport failure whose message the detail is expected to contain. Any
    // other status comes back as an answered result with the case's body.
    http.answer = c.status == 0 ? HttpResult::failed(QStringLiteral("connection refused"))
                                : HttpResult::answered(c.status, c.answer());
    ASSERT_TRUE(updater.start(statusDate(2)));
    EXPECT_TRUE(finished.isEmpty());  // never before start() returns
    // wait() spins the event loop, which lets the zero-delay timer deliver the answer.
    ASSERT_TRUE(finished.wait(5000));
    // Running pending events once more gives a second emission the chance to arrive, so a count of
    // one shows the fetch ends exactly once.
    QCoreApplication::processEvents();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(outcome(), c.outcome);
    EXPECT_TRUE(detail().contains(QLatin1String(c.detail))) << detail().toStdString();
    EXPECT_FALSE(updater.isRunning());
    // Only Updated replaces the built-in database and writes a file. Every other outcome leaves
    // the store on the built-in copy with no file.
    const bool updated = c.outcome == Outcome::Updated;
    EXPECT_EQ(store.isBuiltIn(), !updated);
    EXPECT_EQ(QFile::exists(store.filePath()), updated);
    if (updated) {
        EXPECT_EQ(store.database().rule(0).id, QStringLiteral("fetched"));
    }
}

// A body dated later than announced (3 versus 2) is still taken. An error status fails even when
// its body is a valid database. An unasked 304 fails. A body dated three days before the built-in
// copy, which is the one held here, is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterAnswerTest,
    ::testing::Values(
        AnswerCase{"newer_database", [] { return databaseDated(2); }, Outcome::Updated, "-"},
        AnswerCase{"even_newer_than_announced", [] { return databaseDated(3); }, Outcome::Updated,
                   "-"},
        AnswerCase{"empty_answer", [] { return QByteArray(); }, Outcome::Failed,
                   "no fault database"},
        AnswerCase{"no_answer", [] { return QByteArray(); }, Outcome::Failed, "connection refused",
                   0},
        // An error status is no database, whatever its body says.
        AnswerCase{"not_found_with_a_database", [] { return databaseDated(2); }, Outcome::Failed,
                   "HTTP 404", 404},
        AnswerCase{"error_page", [] { return QByteArray("<html>Bad gateway</html>"); },
                   Outcome::Refused, "not JSON"},
        AnswerCase{"bad_rule",
                   [] {
                       return documentBytes(
                           {literalRule(QStringLiteral("ok"), QStringLiteral("OK1")),
                            test::regexRule(QStringLiteral("bad"), QStringLiteral("(unclosed"))},
                           QStringLiteral("2099-01-01"));
                   },
                   Outcome::Refused, "rule 2 \"bad\""},
        AnswerCase{"older_than_held", [] { return databaseDated(-3); }, Outcome::Refused, "older"},
        // A 304 answers only a request that named the copy held; none was named.
        AnswerCase{"not_modified_unasked", [] { return QByteArray(); }, Outcome::Failed, "HTTP 304",
                   304}),
    [](const auto& info) { return std::string(info.param.name); });

// A database may be dated at most a day after both the service's date and the
// computer's; one from further ahead is refused and the copy held stays in use.
TEST_F(UpdaterTest, RefusesADatabaseFromTheFuture)
{
    // The latest date QDate can hold. It is used as a database, or a service date, far in the
    // future.
    const QDate farFuture(9999, 12, 31);
    const struct {
        const char* name;
        QDate service;   // the status answer's [dt]
        QDate computer;  // the computer's clock
        QDate database;  // the fetched database's own date
        bool accepted;
    } cases[] = {
        {"today", today(), today(), today(), true},
        {"a_day_ahead", today(), today(), today().addDays(1), true},
        {"two_days_ahead", today(), today(), today().addDays(2), false},
        {"year_9999", today(), today(), farFuture, false},
        {"service_and_database_in_9999", farFuture, today(), farFuture, false},
        // The service's clock runs ahead of the computer's.
        {"service_ahead_database_as_service", today().addDays(5), today(), today().addDays(5),
         false},
        {"service_ahead_database_a_day_ahead_of_computer", today().addDays(5), today(),
         today().addDays(1), true},
        // The computer's clock runs ahead of the service's.
        {"computer_ahead_database_two_days_after_service", today().addDays(-10), today(),
         today().addDays(-8), false},
        {"computer_ahead_database_a_day_after_service", today().addDays(-10), today(),
         today().addDays(-9), true},
    };
    // Each case gets its own folder, store, clock and updater, so an accepted case does not raise
    // the held date for the next one.
    for (const auto& c : cases) {
        QTemporaryDir caseFolder;
        FaultDatabaseStore caseStore{caseFolder.path()};
        caseStore.load();
        ClockOn computer{c.computer};
        FaultDatabaseUpdater caseUpdater{http, QStringLiteral("http://127.0.0.1:9/svc"), caseStore,
                                         computer};
        QSignalSpy caseFinished{&caseUpdater, &FaultDatabaseUpdater::finished};
        // The limit works out to the earlier of the service and computer dates, plus one day. For
        // example, service today+5 and computer today give a limit of today+1, so a database at
        // today+5 is refused; service today-10 gives today-9, so today-8 is refused and today-9 is
        // accepted.
        http.answer = HttpResult::answered(200, databaseDated(c.database));
        // start() must fetch in every case: every service date is after the built-in date held
        // here, since today is 400 days after it.
        ASSERT_TRUE(caseUpdater.start(faultDatabaseDateForStatus(c.service))) << c.name;
        ASSERT_TRUE(caseFinished.wait(5000)) << c.name;
        const auto outcome = caseFinished.at(0).at(0).value<Outcome>();
        const QString why = caseFinished.at(0).at(1).toString();
        EXPECT_EQ(outcome, c.accepted ? Outcome::Updated : Outcome::Refused)
            << c.name << ": " << why.toStdString();
        // A refused case leaves the built-in date in place, and no file is written.
        EXPECT_EQ(caseStore.date(), c.accepted ? c.database : FaultDatabase::builtIn().date())
            << c.name;
        EXPECT_EQ(QFile::exists(caseStore.filePath()), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_TRUE(why.contains(QLatin1String("more than a day after"))) << why.toStdString();
        }
    }
}

// A copy from the future that an earlier version kept cannot keep every later one out.
TEST_F(UpdaterTest, AHeldCopyFromTheFutureDoesNotBlockUpdates)
{
    // Two held copies beyond the one-day allowance: the latest date and two days ahead.
    for (const QDate held : {QDate(9999, 12, 31), today().addDays(2)}) {
        QTemporaryDir caseFolder;
        {
            // Written straight to the file the store reads. The inner scope closes the file before
            // the store opens it.
            QFile file(caseFolder.filePath(QString::fromLatin1(FaultDatabaseStore::kFileName)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(databaseDated(held));
        }
        FaultDatabaseStore caseStore{caseFolder.path()};
        caseStore.load();
        // The store still loads such a copy and reports its date.
        ASSERT_EQ(caseStore.date(), held);
        FaultDatabaseUpdater caseUpdater{http, QStringLiteral("http://127.0.0.1:9/svc"), caseStore,
                                         clock};
        QSignalSpy caseFinished{&caseUpdater, &FaultDatabaseUpdater::finished};
        // Older than the held copy, yet fetched and taken.
        http.answer = HttpResult::answered(200, databaseDated(today().addDays(-3)));
        // The status date is three days before today, far older than the held copy, yet the
        // updater fetches and takes it.
        ASSERT_TRUE(caseUpdater.start(faultDatabaseDateForStatus(today().addDays(-3))))
            << held.toString(Qt::ISODate).toStdString();
        ASSERT_TRUE(caseFinished.wait(5000));
        EXPECT_EQ(caseFinished.at(0).at(0).value<Outcome>(), Outcome::Updated)
            << caseFinished.at(0).at(1).toString().toStdString();
        EXPECT_EQ(caseStore.date(), today().addDays(-3));
    }
    // A held copy dated a day ahead still counts.
    ASSERT_TRUE(store.offer(databaseDated(today().addDays(1))));
    http.hang = true;
    EXPECT_FALSE(updater.start(faultDatabaseDateForStatus(today())));
}

TEST_F(UpdaterTest, AServiceThatNeverAnswersEndsAtTheDeadlineAndALateAnswerIsDropped)
{
    http.hang = true;
    // A 100 ms deadline. With hang set, this deadline is the only way the fetch can end.
    updater.setDeadline(100);
    ASSERT_TRUE(updater.start(statusDate(1)));
    EXPECT_FALSE(updater.start(statusDate(1)));  // one fetch at a time
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(outcome(), Outcome::Failed);
    // The failure detail mentions the deadline with the word "within".
    EXPECT_TRUE(detail().contains(QLatin1String("within"))) << detail().toStdString();
    EXPECT_FALSE(updater.isRunning());

    http.answer = HttpResult::answered(200, databaseDated(1));
    // The held callback gets a valid newer database after the deadline. The count stays at one and
    // the built-in copy still serves, so the late answer is dropped.
    http.answerNow();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(store.isBuiltIn());
    // A new start after the failure fetches again.
    http.hang = false;
    ASSERT_TRUE(updater.start(statusDate(1)));
    ASSERT_TRUE(finished.wait(5000));
    // outcome(1) reads the second emission, the one from the new start.
    EXPECT_EQ(outcome(1), Outcome::Updated);
}

// The held copy's entity tag: kept beside it, sent back, and a 304 keeps the copy.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpdaterEtagTest : public UpdaterTest {
protected:
    // One fetch to its end: the request it made.
    HttpRequest fetch(int statusDays, const HttpResult& answer)
    {
        http.answer = answer;
        // Counting emissions before the call lets the wait work for a second or later fetch on the
        // same updater.
        const qsizetype before = finished.count();
        EXPECT_TRUE(updater.start(statusDate(statusDays)));
        // qWaitFor spins the event loop until the count grows or five seconds pass.
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() > before; }, 5000));
        // The last request sent, or a default one if nothing was sent.
        return http.requests.isEmpty() ? HttpRequest() : http.requests.last();
    }
};

TEST_F(UpdaterEtagTest, A304KeepsTheHeldCopy)
{
    HttpRequest sent =
        fetch(4, HttpResult::answered(200, databaseDated(4), "max-age=60", "\"db-4\""));
    EXPECT_TRUE(sent.ifNoneMatch.isEmpty());  // nothing held yet
    ASSERT_EQ(outcome(), Outcome::Updated);
    EXPECT_EQ(store.etag(), QByteArray("\"db-4\""));

    // The next run: the status names a newer date, the service says the copy is current.
    FaultDatabaseStore reloaded(folder.path());
    // A store reloaded from the same folder reads the same tag, so the tag is kept on disk beside
    // the copy.
    reloaded.load();
    EXPECT_EQ(reloaded.etag(), QByteArray("\"db-4\""));
    const QByteArray held = readFile(store.filePath());
    QSignalSpy changed(&store, &FaultDatabaseStore::databaseChanged);
    // Status day 5 is newer than the held day 4, so a fetch goes out carrying the held tag. The
    // 304 then ends as Current, and the detail is the held copy's ISO date.
    sent = fetch(5, HttpResult::answered(304, QByteArray(), QByteArray(), "\"db-4\""));
    EXPECT_EQ(sent.ifNoneMatch, QByteArray("\"db-4\""));
    ASSERT_EQ(finished.count(), 2);
    EXPECT_EQ(outcome(1), Outcome::Current);
    EXPECT_EQ(detail(1), FaultDatabase::builtIn().date().addDays(4).toString(Qt::ISODate));
    // Current emits no databaseChanged and leaves the date, the tag and the file bytes as they
    // were.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(store.date(), FaultDatabase::builtIn().date().addDays(4));
    EXPECT_EQ(store.etag(), QByteArray("\"db-4\""));
    EXPECT_EQ(readFile(store.filePath()), held);
}

// Which answers leave a tag beside the copy: only one that was kept, and only its own.
TEST_F(UpdaterEtagTest, OnlyAKeptCopyKeepsItsTag)
{
    const struct {
        const char* name;
        HttpResult answer;
        Outcome outcome;
        // A default-constructed empty array means no tag is kept.
        QByteArray tagAfter;  // the copy held was tagged "held" before
    } cases[] = {
        {"new_copy_new_tag", HttpResult::answered(200, databaseDated(3), QByteArray(), "W/\"n\""),
         Outcome::Updated, "W/\"n\""},
        {"new_copy_untagged", HttpResult::answered(200, databaseDated(3)), Outcome::Updated, ""},
        {"new_copy_bad_tag", HttpResult::answered(200, databaseDated(3), QByteArray(), "n\r\nX: 1"),
         Outcome::Updated, ""},
        {"refused_copy", HttpResult::answered(200, "not json", QByteArray(), "\"n\""),
         Outcome::Refused, "\"held\""},
        {"older_copy", HttpResult::answered(200, databaseDated(1), QByteArray(), "\"n\""),
         Outcome::Refused, "\"held\""},
        {"error_status", HttpResult::answered(500, databaseDated(3), QByteArray(), "\"n\""),
         Outcome::Failed, "\"held\""},
    };
    for (const auto& c : cases) {
        QTemporaryDir caseFolder;
        FaultDatabaseStore caseStore(caseFolder.path());
        // The third argument tags the offered copy. A null error pointer means no error text is
        // wanted.
        ASSERT_TRUE(caseStore.offer(databaseDated(2), nullptr, "\"held\"")) << c.name;
        FaultDatabaseUpdater caseUpdater(http, QStringLiteral("http://127.0.0.1:9/svc"), caseStore,
                                         clock);
        QSignalSpy caseFinished(&caseUpdater, &FaultDatabaseUpdater::finished);
        http.answer = c.answer;
        // Status day 3 is newer than the held day 2, so every case fetches.
        ASSERT_TRUE(caseUpdater.start(statusDate(3))) << c.name;
        ASSERT_TRUE(caseFinished.wait(5000)) << c.name;
        // Every case sends the held tag, whatever the answer turns out to be.
        EXPECT_EQ(http.requests.last().ifNoneMatch, QByteArray("\"held\"")) << c.name;
        EXPECT_EQ(caseFinished.at(0).at(0).value<Outcome>(), c.outcome) << c.name;
        EXPECT_EQ(caseStore.etag(), c.tagAfter) << c.name;
        FaultDatabaseStore reloaded(caseFolder.path());
        // A reload shows the tag on disk agrees with the tag in memory.
        reloaded.load();
        EXPECT_EQ(reloaded.etag(), c.tagAfter) << c.name;
    }
}

// A tag names the held copy; when that copy does not serve, a 304 would keep the
// wrong database, so the tag is not sent.
TEST_F(UpdaterEtagTest, NoTagIsSentForACopyNotInUse)
{
    // A held copy that is refused, or older than the built-in one, does not serve. A tag file that
    // is unquoted or 10,002 bytes long is not taken as a tag.
    const struct {
        const char* name;
        QByteArray heldFile;
        QByteArray tagFile;
    } cases[] = {
        {"held_copy_refused", "{ not json", "\"held\""},
        {"held_copy_older_than_built_in", databaseDated(-1), "\"held\""},
        {"tag_file_not_a_tag", databaseDated(2), "held\n"},
        {"tag_file_huge", databaseDated(2), "\"" + QByteArray(10000, 'x') + "\""},
    };
    http.hang = true;
    for (const auto& c : cases) {
        QTemporaryDir caseFolder;
        // Both files are written directly: the copy and the tag stored beside it.
        for (const auto& [name, content] :
             {std::pair{FaultDatabaseStore::kFileName, c.heldFile},
              std::pair{FaultDatabaseStore::kEtagFileName, c.tagFile}}) {
            QFile file(QDir(caseFolder.path()).filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
            file.write(content);
        }
        FaultDatabaseStore caseStore(caseFolder.path());
        caseStore.load();
        FaultDatabaseUpdater caseUpdater(http, QStringLiteral("http://127.0.0.1:9/svc"), caseStore,
                                         clock);
        ASSERT_TRUE(caseUpdater.start(statusDate(3))) << c.name;
        // Even though the request is sent, it names no tag, and the store reports none.
        EXPECT_TRUE(http.requests.last().ifNoneMatch.isEmpty()) << c.name;
        EXPECT_TRUE(caseStore.etag().isEmpty()) << c.name;
    }
}

// --- Against the real reference service --------------------------------------------

class UpdaterServiceTest : public ::testing::Test {
protected:
    // A service that fails to start stops the test and prints the service's error.
    void SetUp() override { ASSERT_TRUE(service.start()) << service.error().toStdString(); }

    // The status answer's [dt], as the start-up check reads it.
    QString serviceDate()
    {
        // Asks for the status with the app and version query, then reads the date through the same
        // parser the program uses.
        HttpRequest request;
        request.url = QUrl(service.baseUrl() + QStringLiteral("/status?version=2.0&app=qv"));
        return parseStatusAnswer(test::fetchNow(http, request).text()).databaseDate;
    }

    test::ServiceProcess service;
    QtHttpClient http{5000};
    ClockOn clock{today()};
    QTemporaryDir folder;
    FaultDatabaseStore store{folder.path()};
};

TEST_F(UpdaterServiceTest, TheBuiltInServiceHasNothingNewer)
{
    store.load();
    FaultDatabaseUpdater updater(http, service.baseUrl(), store, clock);
    const QString date = serviceDate();
    // As served by default, the reference service reports the built-in date, so start() declines.
    EXPECT_EQ(faultDatabaseDateFromStatus(date), store.date()) << date.toStdString();
    EXPECT_FALSE(updater.start(date));
    service.clearRequests();
    // After clearing the log, the service has received no request.
    EXPECT_TRUE(service.requests(0, 300).isEmpty());
}

TEST_F(UpdaterServiceTest, FetchesANewerDatabaseFromTheService)
{
    store.load();
    // The status answer is replaced with one dated four days after the built-in date. The updater
    // gets that date back through the real parser.
    service.setAnswer(QStringLiteral("status.txt"),
                      "[i]OK[/i][dt]" + statusDate(4).toUtf8() + "[/dt][dia]1[/dia]");
    service.setAnswer(QStringLiteral("faults.json"), databaseDated(4));
    FaultDatabaseUpdater updater(http, service.baseUrl(), store, clock);
    QSignalSpy finished(&updater, &FaultDatabaseUpdater::finished);
    service.clearRequests();
    ASSERT_TRUE(updater.start(serviceDate()));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.at(0).at(0).value<Outcome>(), Outcome::Updated)
        << finished.at(0).at(1).toString().toStdString();
    EXPECT_EQ(store.date(), FaultDatabase::builtIn().date().addDays(4));
    // The service's request log shows the fetch path.
    EXPECT_TRUE(service.requests(2).contains(QStringLiteral("GET /faults?app=qv")));
}

TEST_F(UpdaterServiceTest, AServiceThatFailsNeverBlocks)
{
    const struct {
        const char* directive;
        int deadlineMs;
    } cases[] = {{"@hang", 700}, {"@drop", 20000}, {"@404", 20000}};
    store.load();
    for (const auto& c : cases) {
        service.setAnswer(QStringLiteral("faults.json"), c.directive);
        FaultDatabaseUpdater updater(http, service.baseUrl(), store, clock);
        updater.setDeadline(c.deadlineMs);
        QSignalSpy finished(&updater, &FaultDatabaseUpdater::finished);
        // The event loop keeps turning while the fetch waits.
        int turns = 0;
        QTimer ticker;
        // A zero-interval timer counts event-loop turns. None may happen before start() returns,
        // and some must happen while the fetch waits.
        QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
        ticker.start(0);
        ASSERT_TRUE(updater.start(statusDate(1))) << c.directive;
        EXPECT_TRUE(updater.isRunning()) << c.directive;
        EXPECT_EQ(turns, 0) << c.directive;  // start() did not spin the loop itself
        ASSERT_TRUE(finished.wait(25000)) << c.directive;
        EXPECT_GT(turns, 0) << c.directive;
        EXPECT_EQ(finished.at(0).at(0).value<Outcome>(), Outcome::Failed) << c.directive;
        // Every failure leaves the built-in database serving.
        EXPECT_TRUE(store.isBuiltIn()) << c.directive;
    }
}

}  // namespace
}  // namespace qv
