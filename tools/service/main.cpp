// quillon-service: the reference web service of Quillon Varda, for the demo, the
// tests and anyone hosting the service. Plain HTTP/1.1 on Qt HTTP Server.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpSocket>
#include <cstdio>
#include <memory>
#include <vector>

#include "ServiceAnswers.h"

namespace {

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    const QMetaEnum names = QMetaEnum::fromType<QHttpServerRequest::Method>();
    const char* name = names.valueToKey(static_cast<int>(method));
    return name ? QByteArray(name).toUpper() : QByteArrayLiteral("UNKNOWN");
}

QByteArray pathAndQuery(const QUrl& url)
{
    QByteArray text = url.path(QUrl::FullyEncoded).toUtf8();
    if (text.isEmpty()) text = "/";
    if (url.hasQuery()) text += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    return text;
}

class Service {
public:
    explicit Service(QString answersDir) : m_answersDir(std::move(answersDir))
    {
        m_server.setMissingHandler(
            [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                handle(request, std::move(responder));
            });
    }

    quint16 listen(const QHostAddress& address, quint16 port)
    {
        return m_server.listen(address, port);
    }

private:
    qvservice::Answer answerFor(const QString& path) const
    {
        const QString file = qvservice::answerFileFor(path);
        if (!file.isEmpty() && !m_answersDir.isEmpty()) {
            QFile f(QDir(m_answersDir).filePath(file));
            // Read at every request, so answers can be changed while the service runs.
            if (f.open(QIODevice::ReadOnly)) {
                qvservice::Answer answer = qvservice::answerFromFile(f.readAll());
                answer.contentType = qvservice::contentTypeFor(path);
                return answer;
            }
        }
        return qvservice::builtInAnswer(path, QDate::currentDate());
    }

    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder)
    {
        printLine(qvservice::logLine(methodName(request.method()), pathAndQuery(request.url()),
                                     request.value("content-type"), request.body()));
        const qvservice::Answer answer = answerFor(request.url().path());
        switch (answer.kind) {
            case qvservice::Answer::Body:
                responder.write(answer.body, answer.contentType);
                break;
            case qvservice::Answer::NotFound:
                responder.write(QByteArray(), "text/plain",
                                QHttpServerResponder::StatusCode::NotFound);
                break;
            case qvservice::Answer::Drop:
                if (QTcpSocket* socket = responder.socket()) socket->abort();
                break;
            case qvservice::Answer::Hang:
                // Kept for the whole run and never written to: the client waits until
                // its own time-out or until it gives up.
                m_hanging.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                break;
        }
    }

    QString m_answersDir;
    QHttpServer m_server;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_hanging;
};

}  // namespace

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
        QStringLiteral("Folder whose status.txt, status-post.txt, texts-update.txt, "
                       "texts-maintenance.txt, links.txt, probe.txt and faults.json replace the "
                       "built-in answers; a file holding @404, @drop or @hang answers 404 with an "
                       "empty body, closes the connection, or never answers."),
        QStringLiteral("DIR"));
    parser.addOptions({listenOption, portOption, answersOption});
    parser.process(app);

    const QHostAddress address(parser.value(listenOption));
    if (address.isNull()) {
        std::fprintf(stderr, "quillon-service: not an address: %s\n",
                     qPrintable(parser.value(listenOption)));
        return 2;
    }
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "quillon-service: not a port: %s\n",
                     qPrintable(parser.value(portOption)));
        return 2;
    }
    const QString answers = parser.value(answersOption);
    if (!answers.isEmpty() && !QDir(answers).exists()) {
        std::fprintf(stderr, "quillon-service: no such folder: %s\n", qPrintable(answers));
        return 2;
    }

    Service service(answers);
    const quint16 bound = service.listen(address, static_cast<quint16>(port));
    if (bound == 0) {
        std::fprintf(stderr, "quillon-service: cannot listen on %s port %u\n",
                     qPrintable(address.toString()), port);
        return 1;
    }
    QString host = address.toString();
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    printLine(QStringLiteral("listening on http://%1:%2\n").arg(host).arg(bound).toUtf8());
    return QCoreApplication::exec();
}
