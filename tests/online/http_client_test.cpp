// The HTTP seam on a real socket: an answer is the body whatever the status; only a
// request that got no complete answer has failed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "ServiceFixture.h"
#include "online/ServiceRequests.h"
#include "online/QtHttpClient.h"

namespace qv {
namespace {

QByteArray rawAnswer(const QByteArray& statusLine, const QByteArray& body,
                     const QByteArray& extraHeaders = QByteArray())
{
    return statusLine + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" +
           body;
}

struct RawCase {
    const char* name;
    friend void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }
    QByteArray response;
    QString text;
    bool failed;
};

class RawAnswerTest : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawAnswerTest, BodyWhateverTheStatus)
{
    const RawCase& c = GetParam();
    test::RawHttpServer server;
    ASSERT_TRUE(server.listen());
    server.response = c.response;
    QtHttpClient http(5000);
    HttpRequest request;
    request.url = QUrl(server.baseUrl() + QStringLiteral("/probe"));
    const HttpAnswer answer = http.fetchAnswer(request);
    EXPECT_EQ(answer.failed, c.failed);
    EXPECT_EQ(answer.text, c.text);
    // fetch() gives the same text.
    EXPECT_EQ(http.fetch(request), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawAnswerTest,
    ::testing::Values(
        RawCase{"ok", rawAnswer("HTTP/1.1 200 OK", "[i]OK[/i]"), "[i]OK[/i]", false},
        RawCase{"not_found_with_a_body", rawAnswer("HTTP/1.1 404 Not Found", "no such page"),
                "no such page", false},
        RawCase{"server_error_with_a_body", rawAnswer("HTTP/1.1 500 Internal Server Error", "oops"),
                "oops", false},
        RawCase{"unavailable_with_a_body", rawAnswer("HTTP/1.1 503 Service Unavailable", "later"),
                "later", false},
        RawCase{"forbidden_with_a_body", rawAnswer("HTTP/1.1 403 Forbidden", "proxy says no"),
                "proxy says no", false},
        RawCase{"not_found_without_a_body", rawAnswer("HTTP/1.1 404 Not Found", ""), "", false},
        RawCase{"ok_without_a_body", rawAnswer("HTTP/1.1 200 OK", ""), "", false},
        RawCase{"a_single_blank", rawAnswer("HTTP/1.1 200 OK", " "), " ", false},
        RawCase{"utf8_text", rawAnswer("HTTP/1.1 200 OK", "[BR] Manutenção[/BR]"),
                QStringLiteral("[BR] Manutenção[/BR]"), false},
        RawCase{"connection_closed_mid_body",
                "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly part", "",
                true},
        RawCase{"not_http_at_all", "hello there\r\n\r\n", "", true},
        RawCase{"far_too_big",
                rawAnswer("HTTP/1.1 200 OK", QByteArray(QtHttpClient::kMaxAnswerBytes + 1, 'x')),
                "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClientHeaders, NoCookiesAndNoHeadersOfOurOwnOnGet)
{
    test::RawHttpServer server;
    ASSERT_TRUE(server.listen());
    server.response = rawAnswer("HTTP/1.1 200 OK", "x", "Set-Cookie: session=abc; Path=/\r\n");
    QtHttpClient http(5000);
    HttpRequest request;
    request.url = QUrl(server.baseUrl() + QStringLiteral("/links?app=qv"));
    EXPECT_EQ(http.fetch(request), QStringLiteral("x"));
    EXPECT_EQ(http.fetch(request), QStringLiteral("x"));
    ASSERT_EQ(server.requestHeads.size(), 2);
    for (const QByteArray& head : server.requestHeads) {
        EXPECT_TRUE(head.startsWith("GET /links?app=qv HTTP/1.1\r\n")) << head.toStdString();
        const QByteArray lower = head.toLower();
        EXPECT_FALSE(lower.contains("\r\ncookie:")) << head.toStdString();
        EXPECT_FALSE(lower.contains("\r\ncontent-type:")) << head.toStdString();
    }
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

TEST_P(ServiceAnswerTest, FailsOnlyWithoutAnAnswer)
{
    const ServiceCase& c = GetParam();
    test::ServiceProcess service;
    ASSERT_TRUE(service.start()) << service.error().toStdString();
    if (!c.probeFile.isEmpty()) service.setAnswer(QStringLiteral("probe.txt"), c.probeFile);
    const QString base = c.useClosedPort
                             ? QStringLiteral("http://127.0.0.1:%1").arg(test::closedPort())
                             : service.baseUrl();
    QtHttpClient http(800);  // a hung answer ends after 0.8 s
    HttpRequest request;
    request.url = QUrl(base + QStringLiteral("/probe"));
    const HttpAnswer answer = http.fetchAnswer(request);
    EXPECT_EQ(answer.failed, c.failed);
    EXPECT_EQ(answer.text.isEmpty(), c.emptyText) << answer.text.toStdString();
    if (!c.useClosedPort) {
        QStringList expected;
        for (int i = 0; i < c.sent; ++i) expected.append(QStringLiteral("GET /probe"));
        EXPECT_EQ(service.requests(c.sent), expected);
    }
}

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

TEST(HttpClientAddresses, UnusableAddressesFailWithoutARequest)
{
    QtHttpClient http(1000);
    for (const QString& address : {QString(), QStringLiteral("not an address"),
                                   QStringLiteral("/status"), QStringLiteral("http://[::1")}) {
        HttpRequest request;
        request.url = QUrl(address, QUrl::StrictMode);
        const HttpAnswer answer = http.fetchAnswer(request);
        EXPECT_TRUE(answer.failed) << address.toStdString();
        EXPECT_TRUE(answer.text.isEmpty()) << address.toStdString();
    }
}

TEST(HttpClientAsync, AHungRequestEndsEmptyAtItsTimeOutAndOnlyOnce)
{
    test::ServiceProcess service;
    ASSERT_TRUE(service.start()) << service.error().toStdString();
    service.setAnswer(QStringLiteral("links.txt"), "@hang");
    QtHttpClient http(500);
    QObject context;
    int calls = 0;
    QString text = QStringLiteral("untouched");
    HttpRequest request;
    request.url = QUrl(service.baseUrl() + QStringLiteral("/links?app=qv"));
    http.fetchAsync(request, &context, [&](const QString& answer) {
        ++calls;
        text = answer;
    });
    EXPECT_EQ(calls, 0);  // returns at once
    QDeadlineTimer deadline(10000);
    while (calls == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Nothing more arrives afterwards.
    QDeadlineTimer settle(300);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(text.isEmpty());
}

TEST(HttpClientAsync, NoCallbackAfterItsContextIsGone)
{
    test::ServiceProcess service;
    ASSERT_TRUE(service.start()) << service.error().toStdString();
    QtHttpClient http(5000);
    int calls = 0;
    {
        QObject context;
        HttpRequest request;
        request.url = QUrl(service.baseUrl() + QStringLiteral("/links?app=qv"));
        http.fetchAsync(request, &context, [&](const QString&) { ++calls; });
    }
    // The request itself still reaches the service and is answered.
    EXPECT_EQ(service.requests(1).size(), 1);
    QDeadlineTimer settle(300);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace qv
