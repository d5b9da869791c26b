// quillon-service: the reference web service of Quillon Varda, for the demo, the
// tests and anyone hosting the service. Plain HTTP/1.1 on GNU libmicrohttpd
// (HttpServer), with caps on requests, connections and idle time, and the caching
// headers (ETag, Cache-Control) that let a proxy or the program ask again cheaply.

#include <sys/resource.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "HttpServer.h"
#include "ServiceAnswers.h"

namespace {

// Flushed at every line so that each log line goes out at once, even when stdout is a pipe or file
// and so fully buffered.
void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

void note(const QString& text)
{
    std::fprintf(stderr, "quillon-service: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// The list is split at commas and each name trimmed: "GET, HEAD" allows "GET" and "HEAD". The
// comparison is case sensitive, so "get" is not allowed.
bool allows(const QByteArray& allowed, const QByteArray& method)
{
    for (const QByteArray& name : allowed.split(','))
        if (name.trimmed() == method) return true;
    return false;
}

// One instance serves every request; HttpServer calls handle on the main thread, so its two caches
// need no locking.
class Service {
public:
    explicit Service(QString answersDir) : m_answersDir(std::move(answersDir)) {}

    qvservice::HttpReply handle(const qvservice::HttpRequest& request)
    {
        // Logged before any check, so refused methods and unknown paths appear in the log as well.
        printLine(qvservice::logLine(request.method, request.pathAndQuery(),
                                     request.header("content-type"), request.body));
        // Percent-decoded before lookup, so "/st%61tus" is answered as "/status".
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path));
        qvservice::HttpReply reply;
        const QByteArray allowed = qvservice::allowedMethods(path);
        // An unknown path has no allowed list and skips this check, ending in 404 below. The 405
        // carries no content type and an empty body.
        if (!allowed.isEmpty() && !allows(allowed, request.method)) {
            reply.status = 405;
            reply.headers.append({"Allow", allowed});
            return reply;
        }
        const qvservice::Answer answer = answerFor(path);
        switch (answer.kind) {
            case qvservice::Answer::Body: {
                // Body answers arise only for known paths, so the tag and Cache-Control lookups
                // below never see an unknown one.
                const QByteArray tag = tagFor(path, answer.body);
                reply.headers.append({"ETag", tag});
                if (const std::optional<QByteArray> cacheControl = cacheControlFor(path))
                    reply.headers.append({"Cache-Control", *cacheControl});
                // Only GET and HEAD are matched; a POST to "/status-post" always gets the whole
                // answer.
                if ((request.method == "GET" || request.method == "HEAD") &&
                    qvservice::noneMatchNames(request.header("if-none-match"), tag)) {
                    // The library sends no body with a 304, and gives the length of
                    // the body it stands for, as for HEAD.
                    reply.status = 304;
                    reply.body = answer.body;
                    break;
                }
                reply.contentType = answer.contentType;
                reply.body = answer.body;
                break;
            }
            case qvservice::Answer::NotFound:
                // The 404 is sent with an empty body.
                reply.status = 404;
                reply.contentType = "text/plain";
                break;
            case qvservice::Answer::Drop:
                // Drop and Hang pass straight to HttpServer, which closes the connection or leaves
                // it to the idle time-out.
                reply.kind = qvservice::HttpReply::Drop;
                break;
            case qvservice::Answer::Hang:
                reply.kind = qvservice::HttpReply::Hang;
                break;
        }
        return reply;
    }

private:
    qvservice::Answer answerFor(const QString& path)
    {
        const QString name = qvservice::answerFileFor(path);
        // Without an answers folder, or for an unknown path, the built-in answer is used.
        if (!name.isEmpty() && !m_answersDir.isEmpty()) {
            // Read at every request, so answers can be changed while the service runs.
            const qvservice::AnswerFile file = qvservice::readAnswerFile(m_answersDir, name);
            // A refused file gives 404 rather than the built-in answer.
            if (file.state == qvservice::AnswerFile::Refused) {
                note(QStringLiteral("not serving %1: %2").arg(name, file.problem));
                qvservice::Answer answer;
                answer.kind = qvservice::Answer::NotFound;
                return answer;
            }
            if (file.state == qvservice::AnswerFile::Read) {
                // The same content as last time is kept once, shared by every answer
                // still being sent.
                QByteArray& last = m_lastContent[name];
                if (last != file.content) last = file.content;
                qvservice::Answer answer = qvservice::answerFromFile(last);
                // Set even on directives, where it is never used.
                answer.contentType = qvservice::contentTypeFor(path);
                return answer;
            }
        }
        // Today's date is taken at every request, so the status's day follows the calendar. A
        // Missing file also falls through to here.
        return qvservice::builtInAnswer(path, QDate::currentDate());
    }

    // The tag of a path's last answer is kept with it: a 4 MB fault database is hashed
    // once, not at every request.
    QByteArray tagFor(const QString& path, const QByteArray& body)
    {
        // The content is compared at each request, which is far cheaper than hashing it; the hash
        // is redone only when the body of that path changes.
        auto& [content, tag] = m_lastTag[path];
        if (tag.isEmpty() || content != body) {
            content = body;
            tag = qvservice::entityTagFor(body);
        }
        return tag;
    }

    // Read at every request, like the answers, and as warily.
    std::optional<QByteArray> cacheControlFor(const QString& path)
    {
        if (m_answersDir.isEmpty()) return std::nullopt;
        // The sidecar name is the answer file's name plus ".cache-control", such as
        // "status.txt.cache-control".
        const QString name = qvservice::cacheControlFileFor(qvservice::answerFileFor(path));
        const qvservice::AnswerFile file =
            qvservice::readAnswerFile(m_answersDir, name, qvservice::kMaxCacheControlBytes);
        // No sidecar means no Cache-Control header at all.
        if (file.state == qvservice::AnswerFile::Missing) return std::nullopt;
        if (file.state == qvservice::AnswerFile::Refused) {
            note(QStringLiteral("not serving %1: %2").arg(name, file.problem));
            return std::nullopt;
        }
        const std::optional<QByteArray> value = qvservice::cacheControlFrom(file.content);
        // A sidecar that is read but holds no single line of text is logged and ignored, like a
        // refused one.
        if (!value) note(QStringLiteral("not serving %1: not one line of text").arg(name));
        return value;
    }

    QString m_answersDir;
    QHash<QString, QByteArray> m_lastContent;
    QHash<QString, QPair<QByteArray, QByteArray>> m_lastTag;
};

// A whole number above zero from an option, or nothing.
std::optional<int> positive(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // "0", "-3" and text that is not a number all give nothing.
    if (!ok || value < 1) return std::nullopt;
    return value;
}

// Out of file descriptors, accepting fails at once each time the listening socket
// reports the waiting connection again, and accepting would retry without end: a busy loop.
// So the limit is raised as far as allowed for every connection to have one, and
// the count of connections lowered when even that is not enough.
int connectionsWithinDescriptorLimit(int wanted)
{
    // The standard streams, the listening socket, the event loop's and the HTTP
    // library's own, an answer file being read and a connection being turned away.
    constexpr rlim_t kSpare = 32;
    rlimit limit{};
    // If the limit cannot be read, the wanted count is kept.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
    const rlim_t needed = static_cast<rlim_t>(wanted) + kSpare;
    // Example: 256 wanted needs 288; a soft limit of 256 under a hard limit of 4096 is raised to
    // 288 and 256 is kept. Under a hard limit of 200 the soft limit becomes 200 and 168
    // connections are served.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
        limit.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        // setrlimit's result is not checked; reading the limit again shows what it really is now.
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) return wanted;
    // A limit of 33 or less still leaves one connection.
    return limit.rlim_cur > kSpare + 1 ? static_cast<int>(limit.rlim_cur - kSpare) : 1;
}

}  // namespace

// Exits with 2 on a bad option value, 1 when listening fails, and otherwise with the event loop's
// result.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillon-service"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The reference web service of Quillon Varda (status, notice texts, "
                       "link list, fault database and a probe page)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Address to listen on."),
                                          QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("N"), QStringLiteral("8787"));
    const QCommandLineOption answersOption(
        QStringLiteral("answers"),
        QStringLiteral(
            "Folder whose status.txt, status-post.txt, texts-update.txt, "
            "texts-maintenance.txt, links.txt, probe.txt and faults.json replace the "
            "built-in answers; a file holding @404, @drop or @hang answers 404 with an "
            "empty body, closes the connection, or never answers. NAME.cache-control beside "
            "an answer file NAME holds its Cache-Control header."),
        QStringLiteral("DIR"));
    const QCommandLineOption idleOption(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Close a connection that brings no whole request, or does not take its "
                       "answer, within MS milliseconds (default 30000)."),
        QStringLiteral("MS"), QStringLiteral("30000"));
    const QCommandLineOption connectionsOption(
        QStringLiteral("max-connections"),
        QStringLiteral("Connections served at once; more are answered 503 and closed "
                       "(default 256)."),
        QStringLiteral("N"), QStringLiteral("256"));
    parser.addOptions({listenOption, portOption, answersOption, idleOption, connectionsOption});
    // QCommandLineParser::process prints and exits by itself for --help, --version or an unknown
    // option.
    parser.process(app);

    const std::optional<qvservice::ListenAddress> address =
        qvservice::ListenAddress::parse(parser.value(listenOption));
    if (!address) {
        std::fprintf(stderr, "quillon-service: not an address: %s\n",
                     qPrintable(parser.value(listenOption)));
        return 2;
    }
    bool ok = false;
    // Port 0 is allowed here; the port actually chosen is printed below.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "quillon-service: not a port: %s\n",
                     qPrintable(parser.value(portOption)));
        return 2;
    }
    const QString answers = parser.value(answersOption);
    // The folder is checked only here; if it goes away later, its files read as missing and the
    // built-in answers return.
    if (!answers.isEmpty() && !QDir(answers).exists()) {
        std::fprintf(stderr, "quillon-service: no such folder: %s\n", qPrintable(answers));
        return 2;
    }

    const std::optional<int> idleMs = positive(parser.value(idleOption));
    if (!idleMs) {
        std::fprintf(stderr, "quillon-service: not a time-out: %s\n",
                     qPrintable(parser.value(idleOption)));
        return 2;
    }
    const std::optional<int> maxConnections = positive(parser.value(connectionsOption));
    if (!maxConnections) {
        std::fprintf(stderr, "quillon-service: not a connection count: %s\n",
                     qPrintable(parser.value(connectionsOption)));
        return 2;
    }

    Service service(answers);
    qvservice::HttpServer::Settings settings;
    settings.idleTimeoutMs = *idleMs;
    // The descriptor limit may lower the count asked for; the user is told below.
    settings.maxConnections = connectionsWithinDescriptorLimit(*maxConnections);
    if (settings.maxConnections < *maxConnections)
        note(QStringLiteral("too few file descriptors for %1 connections: serving %2 at once")
                 .arg(*maxConnections)
                 .arg(settings.maxConnections));
    // The server is declared after service, so it is destroyed first and the handler never
    // outlives the Service it calls.
    qvservice::HttpServer server(settings, [&service](const qvservice::HttpRequest& request) {
        return service.handle(request);
    });
    QObject::connect(&server, &qvservice::HttpServer::refused,
                     [](const QByteArray& peer, int status, const QByteArray& reason) {
                         note(QStringLiteral("refused %1: %2 %3")
                                  .arg(QString::fromUtf8(peer))
                                  .arg(status)
                                  .arg(QString::fromUtf8(reason)));
                     });
    // settings lives in main until exec returns, so the reference stays valid for every signal.
    QObject::connect(&server, &qvservice::HttpServer::limitReached, [&settings] {
        note(QStringLiteral("%1 connections open: refusing more with 503")
                 .arg(settings.maxConnections));
    });
    QObject::connect(&server, &qvservice::HttpServer::acceptFailed, [](const QString& reason) {
        note(QStringLiteral("cannot accept a connection: %1").arg(reason));
    });
    if (!server.listen(*address, static_cast<quint16>(port))) {
        std::fprintf(stderr, "quillon-service: cannot listen on %s port %u: %s\n",
                     qPrintable(address->text), port, qPrintable(server.errorString()));
        return 1;
    }
    // serverPort gives the real port, which matters when 0 was asked for.
    printLine(QStringLiteral("listening on http://%1:%2\n")
                  .arg(address->text)
                  .arg(server.serverPort())
                  .toUtf8());
    // Everything from here on, requests included, runs from the Qt event loop.
    return QCoreApplication::exec();
}
