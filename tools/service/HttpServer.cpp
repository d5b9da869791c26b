#include "HttpServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace qvservice {

namespace {

// What Qt reads ahead of the parser: when an answer is being written or never
// comes, a client's further bytes wait in the kernel, not here.
constexpr qint64 kReadBufferBytes = 64 * 1024;
constexpr qint64 kReadChunk = 16 * 1024;
// An answer's body goes to the socket a slice at a time, so that many slow
// readers of one large answer share its bytes instead of holding copies.
constexpr qint64 kWriteWindow = 64 * 1024;
// After a refusal the client's remaining bytes are read and thrown away for a
// moment, so that closing does not reset the connection before it read why.
constexpr int kLingerMs = 2000;
constexpr qint64 kLingerBytes = 1024 * 1024;
constexpr int kAcceptRetryMs = 200;

const char kBusyAnswer[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n"
    "Retry-After: 1\r\n\r\n";

QByteArray peerOf(const QTcpSocket& socket)
{
    return socket.peerAddress().toString().toUtf8() + ':' + QByteArray::number(socket.peerPort());
}

}  // namespace

class HttpConnection : public QObject {
public:
    HttpConnection(qintptr descriptor, HttpServer* server);

private:
    enum class Phase { Reading, Writing, Hanging, Lingering, Ended };

    void readRequests();
    void answer(const HttpRequest& request);
    void refuse(int status, const char* reason);
    void startReply(int status, const QList<QPair<QByteArray, QByteArray>>& headers,
                    const QByteArray& contentType, const QByteArray& body, bool sendBody,
                    bool close, bool http10);
    void writeBody();
    void onBytesWritten();
    void onDeadline();
    void linger();
    void discardInput();
    void end();

    HttpServer* m_server;
    QTcpSocket* m_socket;
    HttpRequestParser m_parser;
    QByteArray m_inbox;
    QTimer m_deadline;
    Phase m_phase = Phase::Reading;
    QByteArray m_body;
    qsizetype m_bodyAt = 0;
    bool m_closeAfter = false;
    bool m_sentContinue = false;
    qint64 m_discarded = 0;
};

HttpConnection::HttpConnection(qintptr descriptor, HttpServer* server)
    : QObject(server),
      m_server(server),
      m_socket(new QTcpSocket(this)),
      m_parser(server->settings().limits)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::onDeadline);
    if (!m_socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        m_phase = Phase::Ended;
        QTimer::singleShot(0, this, [this] { m_server->connectionEnded(this); });
        return;
    }
    m_socket->setReadBufferSize(kReadBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_phase == Phase::Reading)
            readRequests();
        else if (m_phase == Phase::Lingering)
            discardInput();
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::end);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() == QAbstractSocket::UnconnectedState) end();
    });
    m_deadline.start(m_server->settings().idleTimeoutMs);
    if (m_socket->bytesAvailable() > 0) readRequests();
}

void HttpConnection::readRequests()
{
    while (m_phase == Phase::Reading) {
        if (m_inbox.isEmpty()) {
            m_inbox = m_socket->read(kReadChunk);
            if (m_inbox.isEmpty()) return;
        }
        const qsizetype used = m_parser.feed(m_inbox);
        m_inbox.remove(0, used);
        switch (m_parser.state()) {
            case HttpRequestParser::State::NeedMore:
                if (m_parser.inBody() && m_parser.request().expectsContinue && !m_sentContinue) {
                    m_sentContinue = true;
                    m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                }
                break;
            case HttpRequestParser::State::Failed:
                refuse(m_parser.errorStatus(), m_parser.errorReason());
                return;
            case HttpRequestParser::State::Done: {
                const HttpRequest request = m_parser.request();
                m_parser.reset();
                m_sentContinue = false;
                answer(request);
                break;
            }
        }
    }
}

void HttpConnection::answer(const HttpRequest& request)
{
    // The client has until the time-out to take the answer.
    m_deadline.start(m_server->settings().idleTimeoutMs);
    const HttpReply reply = m_server->handle(request);
    switch (reply.kind) {
        case HttpReply::Drop:
            m_socket->abort();
            end();
            return;
        case HttpReply::Hang:
            // Nothing more is read: further requests wait behind the one never answered.
            m_phase = Phase::Hanging;
            return;
        case HttpReply::Answer:
            startReply(reply.status, reply.headers, reply.contentType, reply.body,
                       request.method != "HEAD", !request.keepAlive, request.minorVersion == 0);
            return;
    }
}

void HttpConnection::refuse(int status, const char* reason)
{
    emit m_server->refused(peerOf(*m_socket), status, reason);
    m_inbox.clear();
    m_deadline.start(m_server->settings().idleTimeoutMs);
    startReply(status, {}, QByteArray(), QByteArray(), false, true, false);
}

void HttpConnection::startReply(int status, const QList<QPair<QByteArray, QByteArray>>& headers,
                                const QByteArray& contentType, const QByteArray& body,
                                bool sendBody, bool close, bool http10)
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpServer::reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty()) head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    else if (http10)
        head += "Connection: keep-alive\r\n";
    head += "\r\n";

    m_phase = Phase::Writing;
    m_closeAfter = close;
    m_body = sendBody ? body : QByteArray();
    m_bodyAt = 0;
    m_socket->write(head);
    writeBody();
}

void HttpConnection::writeBody()
{
    while (m_bodyAt < m_body.size() && m_socket->bytesToWrite() < kWriteWindow) {
        const qsizetype n = std::min<qsizetype>(m_body.size() - m_bodyAt, kWriteWindow);
        m_socket->write(m_body.constData() + m_bodyAt, n);
        m_bodyAt += n;
    }
}

void HttpConnection::onBytesWritten()
{
    if (m_phase != Phase::Writing) return;
    writeBody();
    if (m_bodyAt < m_body.size() || m_socket->bytesToWrite() > 0) return;
    m_body.clear();
    if (m_closeAfter) {
        linger();
        return;
    }
    m_phase = Phase::Reading;
    m_deadline.start(m_server->settings().idleTimeoutMs);
    readRequests();
}

void HttpConnection::linger()
{
    m_phase = Phase::Lingering;
    // The answer is in the kernel: end our side, then drain theirs for a moment.
    ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
    m_deadline.start(std::min(kLingerMs, m_server->settings().idleTimeoutMs));
    discardInput();
}

void HttpConnection::discardInput()
{
    while (m_phase == Phase::Lingering) {
        const QByteArray junk = m_socket->read(kReadChunk);
        if (junk.isEmpty()) return;
        m_discarded += junk.size();
        if (m_discarded > kLingerBytes) {
            m_socket->abort();
            end();
        }
    }
}

void HttpConnection::onDeadline()
{
    if (m_phase == Phase::Reading && (m_parser.started() || !m_inbox.isEmpty())) {
        refuse(408, "request not complete in time");
        return;
    }
    m_socket->abort();
    end();
}

void HttpConnection::end()
{
    if (m_phase == Phase::Ended) return;
    m_phase = Phase::Ended;
    m_deadline.stop();
    m_body.clear();
    m_inbox.clear();
    m_server->connectionEnded(this);
}

HttpServer::HttpServer(const Settings& settings, Handler handler, QObject* parent)
    : QTcpServer(parent), m_settings(settings), m_handler(std::move(handler))
{
    // Out of file descriptors the listening socket would report the same waiting
    // connection again at once; Qt pauses accepting instead, and it resumes here
    // after a moment rather than never.
    connect(this, &QTcpServer::acceptError, this, [this] {
        emit acceptFailed(errorString());
        QTimer::singleShot(kAcceptRetryMs, this, [this] { resumeAccepting(); });
    });
}

HttpServer::~HttpServer() = default;

void HttpServer::incomingConnection(qintptr descriptor)
{
    if (m_connections < m_settings.maxConnections) {
        ++m_connections;
        new HttpConnection(descriptor, this);
        return;
    }
    if (!m_limitSaid) {
        m_limitSaid = true;
        emit limitReached();
    }
    // Turned away at once: what the client already sent is read off first, so that
    // closing does not reset the connection before the 503 is read.
    const int fd = static_cast<int>(descriptor);
    char scratch[4096];
    for (int i = 0; i < 16 && ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0; ++i) {
    }
    ::send(fd, kBusyAnswer, sizeof kBusyAnswer - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

void HttpServer::connectionEnded(HttpConnection* connection)
{
    --m_connections;
    if (m_connections < m_settings.maxConnections) m_limitSaid = false;
    connection->deleteLater();
}

QByteArray HttpServer::reasonPhrase(int status)
{
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 417:
            return "Expectation Failed";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Status";
    }
}

}  // namespace qvservice
