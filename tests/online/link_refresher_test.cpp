// The link timer: background fetches, one at a time, Links filled after each.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "ServiceFixture.h"
#include "online/HttpCaching.h"
#include "online/LinkRefresher.h"
#include "online/OpenLink.h"

namespace qv {
namespace {

const QString kGetLinks = QStringLiteral("GET /links?app=qv");

void fillLinks(AppState& state, const QString& prefix)
{
    for (int n = 1; n <= AppState::kLinkCount; ++n) state.links[n] = prefix + QString::number(n);
}

TEST(LinkRefresherTimer, FetchesOneAtATimeAndSignalsAfterEach)
{
    test::FakeProgram fake;
    fake.outside.http.answers[QStringLiteral("http://127.0.0.1:9/svc/links?app=qv")] =
        QStringLiteral("[PG2]https://two.example/[/PG2]");
    LinkRefresher refresher(fake.program);
    QSignalSpy loaded(&refresher, &LinkRefresher::fetched);

    EXPECT_EQ(refresher.timer().objectName(), QStringLiteral("TimerCarregaLinks"));
    EXPECT_EQ(refresher.timer().interval(), 500);
    EXPECT_FALSE(refresher.timer().isActive());

    EXPECT_TRUE(refresher.onRefreshTimer());
    EXPECT_TRUE(refresher.fetchInFlight());
    EXPECT_FALSE(refresher.onRefreshTimer());  // one is running
    EXPECT_EQ(fake.outside.http.requests.size(), 1);
    EXPECT_TRUE(fake.state().links[2].isEmpty());  // not before the answer is in

    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 10000));
    EXPECT_FALSE(refresher.fetchInFlight());
    EXPECT_EQ(fake.state().links[2], QStringLiteral("https://two.example/"));
    EXPECT_EQ(fake.outside.http.requests.first().method, QByteArray("GET"));
    EXPECT_TRUE(fake.outside.http.requests.first().contentType.isEmpty());

    EXPECT_TRUE(refresher.onRefreshTimer());  // the next one may start
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 2; }, 10000));
    EXPECT_EQ(fake.outside.http.requests.size(), 2);
}

// Only a successful answer replaces the list; the "404" rule of the notice texts does
// not apply to it.
TEST(LinkRefresherAnswers, OnlyASuccessfulAnswerReplacesTheList)
{
    const struct {
        const char* name;
        HttpResult result;
        bool succeeded;
        QString entry2;  // entry 2 afterwards (it was "old 2")
    } cases[] = {
        {"ok", HttpResult::answered(200, "[PG2]new[/PG2]"), true, QStringLiteral("new")},
        {"ok_holding_404", HttpResult::answered(200, "[PG2]404[/PG2]"), true,
         QStringLiteral("404")},
        {"ok_without_entry_2", HttpResult::answered(200, "[PG1]one[/PG1]"), true, QString()},
        {"ok_but_empty", HttpResult::answered(200, ""), true, QString()},
        {"not_found_with_a_list", HttpResult::answered(404, "[PG2]new[/PG2]"), false,
         QStringLiteral("old 2")},
        {"server_error", HttpResult::answered(500, "oops"), false, QStringLiteral("old 2")},
        {"no_answer", HttpResult::failed(QStringLiteral("refused")), false,
         QStringLiteral("old 2")},
    };
    for (const auto& c : cases) {
        test::FakeProgram fake;
        fake.outside.http.responder = [&c](const HttpRequest&) { return c.result; };
        fillLinks(fake.state(), QStringLiteral("old "));
        LinkRefresher refresher(fake.program);
        QSignalSpy fetched(&refresher, &LinkRefresher::fetched);
        refresher.onRefreshTimer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fetched.count() == 1; }, 10000)) << c.name;
        EXPECT_EQ(fetched.at(0).at(0).toBool(), c.succeeded) << c.name;
        EXPECT_EQ(fake.state().links[2], c.entry2) << c.name;
        EXPECT_EQ(fake.state().links[9], c.succeeded ? QString() : QStringLiteral("old 9"))
            << c.name;
    }
}

TEST(LinkRefresherTimer, EnableStartsAStoppedTimerAndKeepsARunningOne)
{
    test::FakeProgram fake;
    LinkRefresher refresher(fake.program);
    refresher.enable();
    EXPECT_TRUE(refresher.timer().isActive());
    refresher.timer().stop();
    refresher.start();
    EXPECT_TRUE(refresher.timer().isActive());
    // No fetch before the first tick.
    EXPECT_FALSE(refresher.fetchInFlight());
    EXPECT_TRUE(fake.outside.http.requests.isEmpty());
    const int before = refresher.timer().timerId();
    refresher.enable();
    EXPECT_EQ(refresher.timer().timerId(), before);  // not restarted
}

// One fetch to its end; whether it counted as a success.
bool fetchOnce(LinkRefresher& refresher)
{
    QSignalSpy fetched(&refresher, &LinkRefresher::fetched);
    EXPECT_TRUE(refresher.onRefreshTimer());
    EXPECT_TRUE(QTest::qWaitFor([&] { return fetched.count() == 1; }, 10000));
    return !fetched.isEmpty() && fetched.at(0).at(0).toBool();
}

// The service sets the pace: a fresh list is not fetched again before its max-age
// has passed, counted from the request; anything else leaves every tick fetching.
TEST(LinkRefresherPace, AFreshListWaitsForItsMaxAge)
{
    const qint64 day = CacheControl::kMaxAgeCapSeconds * 1000;
    const struct {
        const char* name;
        HttpResult answer;
        qint64 freshForMs;
        qint64 inFlightMs = 0;    // the clock moves this much while the answer comes
        bool stillClock = false;  // a clock that never moves
    } cases[] = {
        {"no_header", HttpResult::answered(200, "[PG2]a[/PG2]"), 0},
        {"max_age", HttpResult::answered(200, "[PG2]a[/PG2]", "max-age=5"), 5000},
        {"counted_from_the_request", HttpResult::answered(200, "[PG2]a[/PG2]", "max-age=5"), 5000,
         2000},
        {"max_age_zero", HttpResult::answered(200, "[PG2]a[/PG2]", "max-age=0"), 0},
        {"no_cache", HttpResult::answered(200, "[PG2]a[/PG2]", "no-cache, max-age=5"), 0},
        {"no_store", HttpResult::answered(200, "[PG2]a[/PG2]", "max-age=5, no-store"), 0},
        {"negative", HttpResult::answered(200, "[PG2]a[/PG2]", "max-age=-5"), 0},
        {"malformed", HttpResult::answered(200, "[PG2]a[/PG2]", "max-age=5x"), 0},
        {"a_year", HttpResult::answered(200, "[PG2]a[/PG2]", "max-age=31536000"), day},
        {"error_status", HttpResult::answered(503, "busy", "max-age=60"), 0},
        {"still_clock", HttpResult::answered(200, "[PG2]a[/PG2]", "max-age=5"), 0, 0, true},
    };
    for (const auto& c : cases) {
        test::FakeProgram fake;
        test::FakeClock& clock = fake.outside.clock;
        if (c.stillClock) clock.monotonic = 0;
        fake.outside.http.responder = [&](const HttpRequest&) {
            if (!c.stillClock) clock.advance(c.inFlightMs);
            return c.answer;
        };
        LinkRefresher refresher(fake.program);
        fetchOnce(refresher);
        const qint64 left = c.freshForMs - c.inFlightMs;
        if (left > 1) {
            clock.advance(left - 1);
            EXPECT_FALSE(refresher.onRefreshTimer()) << c.name;
            clock.advance(1);
        }
        EXPECT_TRUE(refresher.onRefreshTimer()) << c.name;
        EXPECT_EQ(fake.outside.http.requests.size(), 2) << c.name;
    }
}

// The list's entity tag goes back as If-None-Match; a 304 keeps the list and counts as
// a success, and its max-age sets the pace again.
TEST(LinkRefresherPace, A304KeepsTheListAndItsTag)
{
    test::FakeProgram fake;
    test::FakeHttp& http = fake.outside.http;
    test::FakeClock& clock = fake.outside.clock;
    LinkRefresher refresher(fake.program);

    http.responder = [](const HttpRequest&) {
        return HttpResult::answered(200, "[PG2]v1[/PG2]", QByteArray(), "\"v1\"");
    };
    EXPECT_TRUE(fetchOnce(refresher));
    EXPECT_TRUE(http.requests.last().ifNoneMatch.isEmpty());
    EXPECT_EQ(fake.state().links[2], QStringLiteral("v1"));

    // A body on a 304 is no list.
    http.responder = [](const HttpRequest&) {
        return HttpResult::answered(304, "[PG2]stray[/PG2]", "max-age=10");
    };
    EXPECT_TRUE(fetchOnce(refresher));
    EXPECT_EQ(http.requests.last().ifNoneMatch, QByteArray("\"v1\""));
    EXPECT_EQ(fake.state().links[2], QStringLiteral("v1"));
    clock.advance(9999);
    EXPECT_FALSE(refresher.onRefreshTimer());
    clock.advance(1);

    // A failure keeps the tag, and the next tick asks again.
    http.responder = [](const HttpRequest&) { return HttpResult::failed(QStringLiteral("down")); };
    EXPECT_FALSE(fetchOnce(refresher));
    EXPECT_EQ(http.requests.last().ifNoneMatch, QByteArray("\"v1\""));
    EXPECT_EQ(fake.state().links[2], QStringLiteral("v1"));

    // A new list without a tag: nothing is sent back any more, and a 304 now is
    // no answer to anything.
    http.responder = [](const HttpRequest&) { return HttpResult::answered(200, "[PG2]v2[/PG2]"); };
    EXPECT_TRUE(fetchOnce(refresher));
    EXPECT_EQ(http.requests.last().ifNoneMatch, QByteArray("\"v1\""));
    http.responder = [](const HttpRequest&) { return HttpResult::answered(304, ""); };
    EXPECT_FALSE(fetchOnce(refresher));
    EXPECT_TRUE(http.requests.last().ifNoneMatch.isEmpty());
    EXPECT_EQ(fake.state().links[2], QStringLiteral("v2"));
}

// Which answers leave a tag to send back.
TEST(LinkRefresherPace, OnlyASuccessfulAnswerMayLeaveATag)
{
    const struct {
        const char* name;
        HttpResult answer;
        QByteArray sentBack;
    } cases[] = {
        {"tagged", HttpResult::answered(200, "[PG2]a[/PG2]", QByteArray(), "\"t\""), "\"t\""},
        {"weak_tag", HttpResult::answered(200, "[PG2]a[/PG2]", QByteArray(), "W/\"t\""), "W/\"t\""},
        {"no_store", HttpResult::answered(200, "[PG2]a[/PG2]", "no-store", "\"t\""), ""},
        {"no_cache", HttpResult::answered(200, "[PG2]a[/PG2]", "no-cache", "\"t\""), "\"t\""},
        {"malformed_tag", HttpResult::answered(200, "[PG2]a[/PG2]", QByteArray(), "t\r\nX: 1"), ""},
        {"error_status", HttpResult::answered(404, "gone", QByteArray(), "\"t\""), ""},
    };
    for (const auto& c : cases) {
        test::FakeProgram fake;
        fake.outside.http.responder = [&c](const HttpRequest&) { return c.answer; };
        LinkRefresher refresher(fake.program);
        fetchOnce(refresher);
        fetchOnce(refresher);
        ASSERT_EQ(fake.outside.http.requests.size(), 2) << c.name;
        EXPECT_EQ(fake.outside.http.requests.last().ifNoneMatch, c.sentBack) << c.name;
    }
}

class LinkServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()) << service.error().toStdString(); }
    test::ServiceProcess service;
};

TEST_F(LinkServiceTest, EachTickRefreshesAndAFailedFetchKeepsTheLastGoodList)
{
    service.setAnswer(QStringLiteral("links.txt"),
                      "[PG15]https://ravelin.example.test/[/PG15]\n[PG3] https://v.example.test/ "
                      "[/PG3]\n[PG10]ten[/PG10]");
    test::NetProgram net(service.baseUrl(), 5000);
    fillLinks(net.state(), QStringLiteral("stale "));
    LinkRefresher refresher(net.program);
    QSignalSpy loaded(&refresher, &LinkRefresher::fetched);
    refresher.start();

    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() >= 1; }, 10000));
    EXPECT_EQ(net.state().links[15], QStringLiteral("https://ravelin.example.test/"));
    EXPECT_EQ(net.state().links[3], QStringLiteral(" https://v.example.test/ "));
    EXPECT_EQ(net.state().links[10], QStringLiteral("ten"));
    EXPECT_TRUE(net.state().links[1].isEmpty());
    EXPECT_TRUE(net.state().links[2].isEmpty());

    EXPECT_EQ(loaded.at(0).at(0).toBool(), true);

    // The service goes away: the next fetch fails, says so, and the list stays.
    const auto good = net.state().links;
    service.setAnswer(QStringLiteral("links.txt"), "@drop");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0 && !loaded.last().at(0).toBool(); },
                                10000));
    EXPECT_EQ(net.state().links, good);

    refresher.timer().stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refresher.fetchInFlight(); }, 10000));
    const QStringList log = service.requests(static_cast<int>(loaded.count()));
    // At least one request per fetch (a dropped one is sent twice by Qt), all alike.
    EXPECT_GE(log.size(), loaded.count());
    for (const QString& line : log) EXPECT_EQ(line, kGetLinks);
}

TEST_F(LinkServiceTest, AHungServiceNeitherStallsTheLoopNorPilesUpFetches)
{
    service.setAnswer(QStringLiteral("links.txt"), "@hang");
    test::NetProgram net(service.baseUrl(), 1500);  // the hung fetch ends after 1.5 s
    fillLinks(net.state(), QStringLiteral("https://old.example/"));
    auto refresher = std::make_unique<LinkRefresher>(net.program);
    refresher->timer().setInterval(40);
    QSignalSpy loaded(refresher.get(), &LinkRefresher::fetched);
    int ticks = 0;
    int ticksWhileWaiting = 0;
    QObject::connect(&refresher->timer(), &QTimer::timeout, refresher.get(), [&] {
        ++ticks;
        if (refresher->fetchInFlight()) ++ticksWhileWaiting;
    });
    QTimer other;  // stands for the serial poll
    int otherTicks = 0;
    QObject::connect(&other, &QTimer::timeout, [&] { ++otherTicks; });
    other.start(10);
    refresher->start();

    // While the first fetch hangs, both timers keep firing and no second fetch starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticksWhileWaiting >= 8 && otherTicks >= 20; }, 10000));
    EXPECT_TRUE(refresher->fetchInFlight());
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(service.requests(1), QStringList{kGetLinks});
    EXPECT_EQ(net.state().links[5], QStringLiteral("https://old.example/5"));

    // The deadline ends it as a failed fetch, once; the list stays as it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 10000));
    EXPECT_EQ(loaded.at(0).at(0).toBool(), false);
    EXPECT_EQ(net.state().links[5], QStringLiteral("https://old.example/5"));

    // The next tick starts the next fetch, which hangs too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests(2, 0).size() == 2; }, 10000));
    EXPECT_TRUE(refresher->fetchInFlight());

    // Gone while a fetch runs: its end touches nothing.
    fillLinks(net.state(), QStringLiteral("kept "));
    refresher.reset();
    QTest::qWait(2000);
    EXPECT_EQ(net.state().links[7], QStringLiteral("kept 7"));
    EXPECT_EQ(service.requests(2, 0).size(), 2);
}

TEST_F(LinkServiceTest, LinksFromAHostileListAreNeverOpened)
{
    service.setAnswer(QStringLiteral("links.txt"),
                      "[PG1]file:///etc/passwd[/PG1][PG2]https://site.example.test/[/PG2]"
                      "[PG3]javascript:alert(document.cookie)[/PG3][PG4][/PG4]"
                      "[PG5]/usr/bin/xterm[/PG5][PG6]C:\\Windows\\System32\\cmd.exe[/PG6]"
                      "[PG7]smb://host/share[/PG7][PG8]http://plain.example.test/x[/PG8]"
                      "[PG11]data:text/html,<b>x</b>[/PG11][PG12]  [/PG12]"
                      "[PG15]https:///no-host[/PG15][PG16]mailto:a@b.test[/PG16]");
    test::NetProgram net(service.baseUrl(), 5000);
    LinkRefresher refresher(net.program);
    QSignalSpy loaded(&refresher, &LinkRefresher::fetched);
    refresher.onRefreshTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 10000));
    ASSERT_EQ(net.state().links[1], QStringLiteral("file:///etc/passwd"));

    for (int n = 1; n <= AppState::kLinkCount; ++n) OpenLink(net.program, net.state().link(n));

    QStringList opened;
    for (const QUrl& url : net.outside.shell.opened) opened.append(url.toString());
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://site.example.test/"),
                                   QStringLiteral("http://plain.example.test/x")}));
}

}  // namespace
}  // namespace qv
