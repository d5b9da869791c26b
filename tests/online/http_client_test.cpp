// The HTTP seam on a real socket: an answer is the body whatever the status; only a
// request that got no complete answer has failed.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "ServiceFixture.h"
#include "online/QtHttpClient.h"
#include "online/ServiceRequests.h"

namespace qv {
namespace {

// Builds a complete HTTP/1.1 answer: the status line, a plain-text type, a Content-Length equal to
// the body's byte count, any extra header lines (each must end in CRLF itself), then Connection:
// close and the blank line. For example, rawAnswer("HTTP/1.1 500 Internal Server Error", "oops")
// declares Content-Length: 4. For UTF-8 text the length counts bytes, not characters.
QByteArray rawAnswer(const QByteArray& statusLine, const QByteArray& body,
                     const QByteArray& extraHeaders = QByteArray())
{
    return statusLine + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" +
           body;
}

// One canned byte stream and what the client must make of it. When failed is true, the status is
// expected to be 0 and the text empty, so the status given here is ignored. PrintTo makes gtest
// show the case name rather than a dump of the bytes.
struct RawCase {
    const char* name;
    friend void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }
    QByteArray response;
    QString text;
    bool failed;
    int status = 0;  // the status seen when it did not fail
};

class RawAnswerTest : public ::testing::TestWithParam<RawCase> {};

// Serves the canned bytes from a local socket and fetches /probe with a 5 s deadline. The four
// checks must agree: no answer exactly when the case fails, an error text exactly then, and status
// 0 then.
TEST_P(RawAnswerTest, BodyWhateverTheStatus)
{
    const RawCase& c = GetParam();
    test::RawHttpServer server;
    ASSERT_TRUE(server.listen());
    server.response = c.response;
    QtHttpClient http(5000);
    HttpRequest request;
    request.url = QUrl(server.baseUrl() + QStringLiteral("/probe"));
    const HttpResult result = test::fetchNow(http, request);
    EXPECT_EQ(!result.isAnswered(), c.failed) << result.error.toStdString();
    EXPECT_EQ(result.text(), c.text);
    EXPECT_EQ(result.status, c.failed ? 0 : c.status);
    EXPECT_EQ(result.error.isEmpty(), !c.failed);
}

// The last argument names each generated test after its case, so every name must stay a valid
// gtest identifier. A 403, 404, 500 or 503 with a body still counts as answered. A body cut short
// (9 of 100 declared bytes), bytes that are not HTTP, and a body one byte over kMaxAnswerBytes all
// count as failures.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawAnswerTest,
    ::testing::Values(
        RawCase{"ok", rawAnswer("HTTP/1.1 200 OK", "[i]OK[/i]"), "[i]OK[/i]", false, 200},
        RawCase{"not_found_with_a_body", rawAnswer("HTTP/1.1 404 Not Found", "no such page"),
                "no such page", false, 404},
        RawCase{"server_error_with_a_body", rawAnswer("HTTP/1.1 500 Internal Server Error", "oops"),
                "oops", false, 500},
        RawCase{"unavailable_with_a_body", rawAnswer("HTTP/1.1 503 Service Unavailable", "later"),
                "later", false, 503},
        RawCase{"forbidden_with_a_body", rawAnswer("HTTP/1.1 403 Forbidden", "proxy says no"),
                "proxy says no", false, 403},
        RawCase{"not_found_without_a_body", rawAnswer("HTTP/1.1 404 Not Found", ""), "", false,
                404},
        RawCase{"ok_without_a_body", rawAnswer("HTTP/1.1 200 OK", ""), "", false, 200},
        RawCase{"a_single_blank", rawAnswer("HTTP/1.1 200 OK", " "), " ", false, 200},
        RawCase{"utf8_text", rawAnswer("HTTP/1.1 200 OK", "[BR] Manutenção[/BR]"),
                QStringLiteral("[BR] Manutenção[/BR]"), false, 200},
        RawCase{"connection_closed_mid_body",
                "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly part", "",
                true},
        RawCase{"not_http_at_all", "hello there\r\n\r\n", "", true},
        RawCase{"far_too_big",
                rawAnswer("HTTP/1.1 200 OK", QByteArray(QtHttpClient::kMaxAnswerBytes + 1, 'x')),
                "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Fetches twice through one client. The Set-Cookie on the first answer must not return as a Cookie
// header on the second, and a plain GET carries neither Content-Type nor If-None-Match.
TEST(HttpClientHeaders, NoCookiesAndNoHeadersOfOurOwnOnGet)
{
    test::RawHttpServer server;
    ASSERT_TRUE(server.listen());
    server.response = rawAnswer("HTTP/1.1 200 OK", "x", "Set-Cookie: session=abc; Path=/\r\n");
    QtHttpClient http(5000);
    HttpRequest request;
    request.url = QUrl(server.baseUrl() + QStringLiteral("/links?app=qv"));
    EXPECT_EQ(test::fetchNow(http, request).text(), QStringLiteral("x"));
    EXPECT_EQ(test::fetchNow(http, request).text(), QStringLiteral("x"));
    // requestHeads holds each request head in order of arrival. Exactly two means nothing was
    // retried or added.
    ASSERT_EQ(server.requestHeads.size(), 2);
    for (const QByteArray& head : server.requestHeads) {
        EXPECT_TRUE(head.startsWith("GET /links?app=qv HTTP/1.1\r\n")) << head.toStdString();
        // Header names are matched in lower case because HTTP names ignore case. The leading CRLF
        // anchors each match at the start of a line, so the same word inside a value or in the URL
        // does not count.
        const QByteArray lower = head.toLower();
        EXPECT_FALSE(lower.contains("\r\ncookie:")) << head.toStdString();
        EXPECT_FALSE(lower.contains("\r\ncontent-type:")) << head.toStdString();
        EXPECT_FALSE(lower.contains("\r\nif-none-match:")) << head.toStdString();
    }
}

// The caching headers pass through as sent, and Qt keeps no cache of its own: a 304
// reaches the caller as a bodiless 304 even right after a 200 from the same address,
// and nothing is asked "if none match" unless the request says so.
TEST(HttpClientCaching, A304ComesThroughAsA304WithItsHeaders)
{
    test::RawHttpServer server;
    ASSERT_TRUE(server.listen());
    QtHttpClient http(5000);
    HttpRequest request;
    request.url = QUrl(server.baseUrl() + QStringLiteral("/links?app=qv"));

    // Cache-Control is sent as two separate lines on purpose, to check that they come back joined
    // with ", ".
    server.response = rawAnswer("HTTP/1.1 200 OK", "[PG2]x[/PG2]",
                                "ETag: \"v1\"\r\nCache-Control: max-age=60\r\n"
                                "Cache-Control: must-revalidate\r\n");
    HttpResult result = test::fetchNow(http, request);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.etag, QByteArray("\"v1\""));
    // Header lines of one name arrive joined into one list.
    EXPECT_EQ(result.cacheControl, QByteArray("max-age=60, must-revalidate"));

    // A 304 may give the length of the content it stands for: no cut-short answer.
    server.response =
        "HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nCache-Control: max-age=30\r\n"
        "Content-Length: 12\r\nConnection: close\r\n\r\n";
    // Only this request carries the caller's tag, which is why head 1 alone may hold
    // If-None-Match.
    request.ifNoneMatch = "\"v1\"";
    result = test::fetchNow(http, request);
    EXPECT_TRUE(result.isAnswered()) << result.error.toStdString();
    EXPECT_TRUE(result.isNotModified());
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(result.body.isEmpty());
    EXPECT_EQ(result.etag, QByteArray("\"v1\""));
    EXPECT_EQ(result.cacheControl, QByteArray("max-age=30"));

    // Without a tag of the caller's, a 304 is still only a 304.
    request.ifNoneMatch.clear();
    result = test::fetchNow(http, request);
    EXPECT_EQ(result.status, 304);
    EXPECT_TRUE(result.body.isEmpty());

    // Three heads: the first and third carry no conditional header at all, so any such header
    // could only have come from the request itself.
    ASSERT_EQ(server.requestHeads.size(), 3);
    const QByteArray tagged = server.requestHeads.at(1).toLower();
    EXPECT_TRUE(tagged.contains("\r\nif-none-match: \"v1\"")) << tagged.toStdString();
    for (const int untagged : {0, 2}) {
        const QByteArray head = server.requestHeads.at(untagged).toLower();
        EXPECT_FALSE(head.contains("\r\nif-none-match:")) << head.toStdString();
        EXPECT_FALSE(head.contains("\r\nif-modified-since:")) << head.toStdString();
    }
}

// The server sends /status back to itself forever. The client follows up to kMaxRedirects and then
// gives up, so the server sees the first request plus one per redirect followed: with a limit of
// ten, eleven heads.
TEST(HttpClientRedirects, ALoopEndsAfterTenRedirectsAsAFailure)
{
    test::RawHttpServer server;
    ASSERT_TRUE(server.listen());
    server.response =
        "HTTP/1.1 302 Found\r\nLocation: /status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    QtHttpClient http(5000);
    HttpRequest request;
    request.url = QUrl(server.baseUrl() + QStringLiteral("/status"));
    const HttpResult result = test::fetchNow(http, request);
    EXPECT_FALSE(result.isAnswered());
    EXPECT_EQ(server.requestHeads.size(), QtHttpClient::kMaxRedirects + 1);
}

// What the reference service's directives and a closed port do to a request.
struct ServiceCase {
    const char* name;
    friend void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }
    QByteArray probeFile;  // empty: no file, the built-in page
    bool useClosedPort;
    bool failed;
    bool emptyText;
    int sent = 1;  // times the request reaches the service
};

class ServiceAnswerTest : public ::testing::TestWithParam<ServiceCase> {};

// Starts the reference service process and may store probe.txt for it, then points the client
// either at it or at a closed port. Failure must match the absence of an answer. For the service,
// its log is compared with c.sent identical "GET /probe" lines. A closed port is never logged, so
// it skips that check.
TEST_P(ServiceAnswerTest, FailsOnlyWithoutAnAnswer)
{
    const ServiceCase& c = GetParam();
    test::ServiceProcess service;
    ASSERT_TRUE(service.start()) << service.error().toStdString();
    // An empty probeFile leaves the service's built-in page in place.
    if (!c.probeFile.isEmpty()) service.setAnswer(QStringLiteral("probe.txt"), c.probeFile);
    const QString base = c.useClosedPort
                             ? QStringLiteral("http://127.0.0.1:%1").arg(test::closedPort())
                             : service.baseUrl();
    QtHttpClient http(800);  // a hung answer ends after 0.8 s
    HttpRequest request;
    request.url = QUrl(base + QStringLiteral("/probe"));
    const HttpResult result = test::fetchNow(http, request);
    EXPECT_EQ(!result.isAnswered(), c.failed);
    EXPECT_EQ(result.text().isEmpty(), c.emptyText) << result.text().toStdString();
    if (!c.useClosedPort) {
        QStringList expected;
        for (int i = 0; i < c.sent; ++i) expected.append(QStringLiteral("GET /probe"));
        EXPECT_EQ(service.requests(c.sent), expected);
    }
}

// Fields in order are name, probeFile, useClosedPort, failed, emptyText and sent. The not_found
// cases are answered yet end with empty text, with or without a trailing line break in the
// directive.
INSTANTIATE_TEST_SUITE_P(Cases, ServiceAnswerTest,
                         ::testing::Values(ServiceCase{"built_in_page", "", false, false, false},
                                           ServiceCase{"not_found", "@404", false, false, true},
                                           ServiceCase{"not_found_written_with_a_line_break",
                                                       "@404\n", false, false, true},
                                           // Qt sends a request once more on a fresh connection
                                           // when the first one is closed without an answer.
                                           ServiceCase{"dropped", "@drop", false, true, true, 2},
                                           ServiceCase{"hung_until_the_time_out", "@hang", false,
                                                       true, true},
                                           ServiceCase{"closed_port", "", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each string is parsed in strict mode. Empty, plain words, a relative path and an unclosed IPv6
// bracket must each end unanswered with no text.
TEST(HttpClientAddresses, UnusableAddressesFailWithoutARequest)
{
    QtHttpClient http(1000);
    for (const QString& address : {QString(), QStringLiteral("not an address"),
                                   QStringLiteral("/status"), QStringLiteral("http://[::1")}) {
        HttpRequest request;
        request.url = QUrl(address, QUrl::StrictMode);
        const HttpResult result = test::fetchNow(http, request);
        EXPECT_FALSE(result.isAnswered()) << address.toStdString();
        EXPECT_TRUE(result.text().isEmpty()) << address.toStdString();
    }
}

TEST(HttpClientAsync, AHungRequestEndsAtItsDeadlineAndOnlyOnce)
{
    test::ServiceProcess service;
    ASSERT_TRUE(service.start()) << service.error().toStdString();
    service.setAnswer(QStringLiteral("links.txt"), "@hang");
    QtHttpClient http(500);
    QObject context;
    int calls = 0;
    // seen starts as an answered 200, so the later checks pass only if the callback really
    // overwrote it with a failure.
    HttpResult seen = HttpResult::answered(200, "untouched");
    HttpRequest request;
    request.url = QUrl(service.baseUrl() + QStringLiteral("/links?app=qv"));
    http.send(request, &context, [&](const HttpResult& result) {
        ++calls;
        seen = result;
    });
    // send returns before any result exists; the callback runs later from the event loop.
    EXPECT_EQ(calls, 0);  // returns at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10000));
    // Nothing more arrives afterwards.
    QTest::qWait(300);
    // The extra 300 ms wait lets any second delivery show up as a count above one.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(seen.isAnswered());
    EXPECT_TRUE(seen.text().isEmpty());
    // The 500 ms deadline appears in the error text as "0.5 s".
    EXPECT_TRUE(seen.error.contains(QLatin1String("0.5 s"))) << seen.error.toStdString();
}

// Sends an answer a few bytes at a time, `stepMs` apart, for as long as it takes.
class DrippingServer : public QObject {
public:
    // Each newConnection signal drains every pending connection, since one signal may stand for
    // several. Each accepted socket starts dripping from offset 0.
    DrippingServer(QByteArray answer, int stepMs) : m_answer(std::move(answer)), m_stepMs(stepMs)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) drip(socket, 0);
        });
    }
    // Listens on a free local port; baseUrl reads back the port that was chosen.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString baseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

private:
    // Writes the single byte at offset at, then schedules the next byte stepMs later. The socket
    // is the timer's context, so the chain stops if the socket is destroyed; it also stops once at
    // reaches the end.
    void drip(QTcpSocket* socket, qsizetype at)
    {
        if (at >= m_answer.size()) return;
        socket->write(m_answer.mid(at, 1));
        QTimer::singleShot(m_stepMs, socket, [this, socket, at] { drip(socket, at + 1); });
    }

    QTcpServer m_server;
    QByteArray m_answer;
    int m_stepMs;
};

// Qt's own time-out restarts at every byte; the deadline counts from the start.
TEST(HttpClientDeadline, ADrippingAnswerFailsAtTheDeadlineLikeASilentOne)
{
    // Three ways to be slow: a slow head; a 4000-byte body with a declared length; and a chunked
    // body made of 4000 one-byte chunks, where each '1' becomes "1\r\nx\r\n".
    const struct {
        const char* name;
        QByteArray answer;
    } cases[] = {
        {"dripping_head", rawAnswer("HTTP/1.1 200 OK", "[i]OK[/i]")},
        {"dripping_body",
         "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n" + QByteArray(4000, 'x')},
        {"dripping_chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                QByteArray(4000, '1').replace('1', "1\r\nx\r\n")},
    };
    for (const auto& c : cases) {
        // At 50 ms per byte, the 4000-byte body alone takes 200 s, so only the deadline can end
        // the fetch within the time bounds below.
        DrippingServer server(c.answer, 50);  // the whole answer would take minutes
        ASSERT_TRUE(server.listen());
        QtHttpClient http(1000);
        HttpRequest request;
        request.url = QUrl(server.baseUrl() + QStringLiteral("/status"));
        QElapsedTimer waited;
        waited.start();
        const HttpResult result = test::fetchNow(http, request, 20000);
        EXPECT_FALSE(result.isAnswered()) << c.name;
        EXPECT_TRUE(result.text().isEmpty()) << c.name;
        // The 1000 ms deadline appears in the error text as "1 s".
        EXPECT_TRUE(result.error.contains(QLatin1String("1 s"))) << result.error.toStdString();
        // Ended by the deadline, not by the end of the answer (bounds of correctness,
        // far from either side).
        EXPECT_GE(waited.elapsed(), 900) << c.name;
        // 900 ms sits just under the 1 s deadline, and 10 s sits far below the minutes a full drip
        // needs.
        EXPECT_LT(waited.elapsed(), 10000) << c.name;
    }
}

// Each context lives for only one loop pass, so it is destroyed right after its send. The links
// request hangs at the service, while the probe request's context is gone before the event loop
// even runs.
TEST(HttpClientAsync, NoCallbackAfterItsContextIsGone)
{
    test::ServiceProcess service;
    ASSERT_TRUE(service.start()) << service.error().toStdString();
    service.setAnswer(QStringLiteral("links.txt"), "@hang");
    QtHttpClient http(5000);
    int calls = 0;
    for (const char* path : {"/links?app=qv", "/probe"}) {
        QObject context;
        HttpRequest request;
        request.url = QUrl(service.baseUrl() + QString::fromLatin1(path));
        http.send(request, &context, [&](const HttpResult&) { ++calls; });
        // Gone while the request waits (hung) or before it was even sent.
        if (QByteArray(path).startsWith("/links")) {
            // Confirms that the hung request reached the service while its context still existed.
            EXPECT_EQ(service.requests(1).size(), 1);
        }
    }
    // The 500 ms wait is shorter than the 5 s deadline, and the probe is normally answered well
    // within it. A zero count therefore shows that its callback was dropped along with its
    // context.
    QTest::qWait(500);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace qv
