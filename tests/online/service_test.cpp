// The reference web service itself: its built-in answers, its request log and its
// command line.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>

#include "ServiceFixture.h"
#include "faults/FaultDatabase.h"
#include "online/AnswerParsers.h"
#include "online/ServiceRequests.h"

namespace qv {
namespace {

// Each test starts its own service process. If the start fails, the test stops there and shows the
// service's error text.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()) << service.error().toStdString(); }

    // Builds a GET for the running service's base address plus the given path and query, then
    // waits for it through test::fetchNow with the shared client.
    HttpResult get(const QString& pathAndQuery)
    {
        HttpRequest request;
        request.url = QUrl(service.baseUrl() + pathAndQuery);
        return test::fetchNow(http, request);
    }

    // The Content-Type header of an answer.
    QByteArray contentTypeOf(const QString& pathAndQuery)
    {
        // A plain QNetworkAccessManager request is used here so the reply's raw headers can be
        // read directly.
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(service.baseUrl() + pathAndQuery));
        // The transfer timeout keeps the local event loop from waiting forever if the service
        // never answers.
        request.setTransferTimeout(5000);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop runs only while the reply is unfinished, because a finished signal sent before
        // the connect would never quit it.
        if (!reply->isFinished()) loop.exec();
        const QByteArray type = reply->rawHeader("Content-Type");
        // The reply belongs to the caller here, so it is deleted before its header copy is
        // returned.
        delete reply;
        return type;
    }

    test::ServiceProcess service;
    // The client is built with 5000, the same figure as the raw request's transfer timeout.
    QtHttpClient http{5000};
};

TEST_F(ServiceTest, BuiltInStatusIsOkWithTodaysDay)
{
    // The day is read both before and after the request, and either value is accepted, so a run
    // that crosses midnight still passes.
    const int dayBefore = QDate::currentDate().day();
    const HttpResult answer = get(QStringLiteral("/status?version=2.0&app=qv"));
    const int dayAfter = QDate::currentDate().day();
    ASSERT_TRUE(answer.isAnswered());
    const StatusAnswer status = parseStatusAnswer(answer.text());
    EXPECT_EQ(status.status, QStringLiteral("OK"));
    EXPECT_TRUE(status.serverDay == QString::number(dayBefore) ||
                status.serverDay == QString::number(dayAfter))
        << status.serverDay.toStdString();
    EXPECT_TRUE(status.updatePage.startsWith(QLatin1String("https://")));
    EXPECT_TRUE(status.maintenancePage.startsWith(QLatin1String("https://")));
    EXPECT_TRUE(answer.text().contains(QLatin1String("[dt]")));
    // The fallback address gives the same answer.
    HttpRequest post = ServiceRequests::statusPost(
        [this] {
            // Only serviceUrl is set, pointing at this test's service, so statusPost aims its POST
            // there with version "2.0".
            Settings s;
            s.serviceUrl = service.baseUrl();
            return s;
        }(),
        QStringLiteral("2.0"));
    EXPECT_EQ(parseStatusAnswer(test::fetchNow(http, post).text()).status, QStringLiteral("OK"));
}

TEST_F(ServiceTest, BuiltInTextsHaveAllThreeLanguages)
{
    // Both notice paths must hold a text for each of the language numbers 1 to 3, and each text
    // must be longer than ten characters.
    for (const char* path : {"/texts/update", "/texts/maintenance"}) {
        const HttpResult answer = get(QString::fromLatin1(path));
        ASSERT_TRUE(answer.isAnswered()) << path;
        for (int language = 1; language <= 3; ++language) {
            const std::optional<QString> text = parseServerText(answer.text(), language);
            ASSERT_TRUE(text.has_value()) << path << " " << language;
            EXPECT_GT(text->size(), 10) << path << " " << language;
        }
    }
}

TEST_F(ServiceTest, BuiltInLinkListHasAllTwentyWebPages)
{
    const HttpResult answer = get(QStringLiteral("/links?app=qv"));
    ASSERT_TRUE(answer.isAnswered());
    // An empty LinkList is the fallback. All twenty numbered entries, from 1 to 20, must be https
    // addresses.
    const LinkList links = parseLinks(answer.text(), LinkList{});
    for (int n = 1; n <= 20; ++n) EXPECT_TRUE(links[n].startsWith(QLatin1String("https://"))) << n;
}

TEST_F(ServiceTest, BuiltInFaultDatabaseIsTheProgramsOwnDatedAsTheStatusSays)
{
    const HttpResult answer = get(QStringLiteral("/faults?app=qv"));
    ASSERT_TRUE(answer.isAnswered());
    QString error;
    const std::optional<FaultDatabase> served =
        FaultDatabase::fromJson(answer.text().toUtf8(), &error);
    ASSERT_TRUE(served.has_value()) << error.toStdString();
    const FaultDatabase& builtIn = FaultDatabase::builtIn();
    // The served database must match the built-in one in date, in size and in each rule id, in the
    // same order.
    EXPECT_EQ(served->date(), builtIn.date());
    ASSERT_EQ(served->size(), builtIn.size());
    for (int i = 0; i < builtIn.size(); ++i) EXPECT_EQ(served->rule(i).id, builtIn.rule(i).id);
    EXPECT_EQ(contentTypeOf(QStringLiteral("/faults?app=qv")), QByteArray("application/json"));

    const StatusAnswer status =
        parseStatusAnswer(get(QStringLiteral("/status?version=2.0&app=qv")).text());
    // The status answer's database date must equal the built-in date passed through
    // faultDatabaseDateForStatus, which ties the two answers together.
    EXPECT_EQ(status.databaseDate, faultDatabaseDateForStatus(builtIn.date()));
}

TEST_F(ServiceTest, FaultDatabaseFromTheAnswersFolder)
{
    // Answer file contents steer the service. "@404" gives not found with an empty body, "@drop"
    // drops the connection so the request fails, and anything else is served as it is, even text
    // that is not JSON.
    const QByteArray own = R"({"format": 1, "date": "2031-05-06", "rules": []})";
    const struct {
        const char* name;
        QByteArray file;
        bool failed;
        QByteArray body;
    } cases[] = {
        {"served_as_is", own, false, own},
        {"not_checked_by_the_service", "not json at all", false, "not json at all"},
        {"not_found", "@404\n", false, ""},
        {"dropped", "@drop", true, ""},
    };
    // Every case rewrites the same faults.json, so each request sees only that case's file.
    for (const auto& c : cases) {
        service.setAnswer(QStringLiteral("faults.json"), c.file);
        const HttpResult answer = get(QStringLiteral("/faults?app=qv"));
        EXPECT_EQ(!answer.isAnswered(), c.failed) << c.name;
        EXPECT_EQ(answer.text().toUtf8(), c.body) << c.name;
    }
    service.setAnswer(QStringLiteral("faults.json"), own);
    // A served file keeps the JSON content type, just as the built-in database does.
    EXPECT_EQ(contentTypeOf(QStringLiteral("/faults?app=qv")), QByteArray("application/json"));
    // Without the file the built-in database is back.
    service.removeAnswer(QStringLiteral("faults.json"));
    EXPECT_TRUE(
        FaultDatabase::fromJson(get(QStringLiteral("/faults?app=qv")).text().toUtf8()).has_value());
}

TEST_F(ServiceTest, UnknownAddressesAnswerNotFoundAndAMissingFileKeepsTheBuiltIn)
{
    // The links file is set first, so the unknown-address request below shows that the file does
    // not leak into other paths.
    service.setAnswer(QStringLiteral("links.txt"), "[PG1]mine[/PG1]");
    const HttpResult unknown = get(QStringLiteral("/nothing-here"));
    // An unknown path still counts as answered, with an empty body.
    EXPECT_TRUE(unknown.isAnswered());
    EXPECT_TRUE(unknown.text().isEmpty());
    EXPECT_EQ(get(QStringLiteral("/links?app=qv")).text(), QStringLiteral("[PG1]mine[/PG1]"));
    // Answer files are read at every request.
    service.removeAnswer(QStringLiteral("links.txt"));
    // Once the file is removed, the built-in link list returns, up to its twentieth entry. The
    // built-in probe page is not empty.
    EXPECT_TRUE(get(QStringLiteral("/links?app=qv")).text().contains(QLatin1String("[PG20]")));
    EXPECT_FALSE(get(QStringLiteral("/probe")).text().isEmpty());
}

TEST_F(ServiceTest, LogsOneLinePerRequestWithHeaderAndEscapedBody)
{
    get(QStringLiteral("/links?app=qv&x=a%20b"));
    HttpRequest post;
    post.method = "POST";
    post.url = QUrl(service.baseUrl() + QStringLiteral("/status-post"));
    post.contentType = "text/plain";
    post.body = "line 1\r\nline 2\ttab \\ end";
    // The call to text() is only there to wait for the request; its result is not used.
    test::fetchNow(http, post).text();
    // CR, LF, tab and backslash in the body are logged as \r, \n, \t and \\, which keeps each
    // request on one log line after its Content-type.
    EXPECT_EQ(service.requests(2),
              (QStringList{QStringLiteral("GET /links?app=qv&x=a%20b"),
                           QStringLiteral("POST /status-post Content-type: text/plain body: "
                                          "line 1\\r\\nline 2\\ttab \\\\ end")}));
}

// One command-line case: the arguments, the expected exit code and a piece of the standard error
// text.
struct CommandLineCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* message;  // part of what it writes to standard error
    friend void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }
};

class ServiceCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ServiceCommandLineTest, RefusesWhatItCannotServe)
{
    const CommandLineCase& c = GetParam();
    // A listener on a port the system picks gives a port that is certainly taken. "BUSY" in the
    // arguments is replaced by that port's number.
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
    QStringList arguments;
    // The argument is taken by value, so replace edits a copy and leaves the shared case list
    // untouched.
    for (QString argument : c.arguments)
        arguments.append(
            argument.replace(QStringLiteral("BUSY"), QString::number(busy.serverPort())));
    QProcess process;
    // The service program must sit beside the test executable.
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quillon-service"),
                  arguments);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // Bad arguments end with code 2, and a port that cannot be bound ends with code 1. Nothing may
    // go to standard output.
    EXPECT_EQ(process.exitCode(), c.exitCode);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    const QString error = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
}

// "70000" is above the largest TCP port, 65535, so it is refused just like a word.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceCommandLineTest,
    ::testing::Values(
        CommandLineCase{"port_not_a_number", {"--port", "http"}, 2, "not a port: http"},
        CommandLineCase{"port_too_big", {"--port", "70000"}, 2, "not a port: 70000"},
        CommandLineCase{"not_an_address",
                        {"--listen", "localhost.example", "--port", "0"},
                        2,
                        "not an address"},
        CommandLineCase{"no_answers_folder",
                        {"--port", "0", "--answers", "/nonexistent/qv"},
                        2,
                        "no such folder"},
        CommandLineCase{"port_taken", {"--port", "BUSY"}, 1, "cannot listen"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
