#include "HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qvservice {

namespace {

// After a 408 the client's further bytes are read and thrown away for a moment, so
// that closing does not reset the connection before it read why.
constexpr int kLingerMs = 2000;
constexpr int kAcceptRetryMs = 200;
// Connections taken at one turn of the event loop, so that accepting does not starve
// the connections already open.
constexpr int kAcceptBurst = 64;
// What the library may hold of one request's line and headers (it answers 414 or
// 431 past that by itself): room for the caps checked here, which come first.
constexpr size_t kConnectionMemory = 48 * 1024;

const char kBusyAnswer[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n"
    "Retry-After: 1\r\n\r\n";
const char kTimeoutAnswer[] =
    "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

QByteArray addressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        return QByteArray(text) + ':' + QByteArray::number(ntohs(in6->sin6_port));
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    return QByteArray(text) + ':' + QByteArray::number(ntohs(in->sin_port));
}

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(const QByteArray& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// A header value may hold tabs and 8-bit bytes, not other control characters (NUL
// included: the library keeps a value's length apart from its text).
bool isFieldValue(const QByteArray& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

// Visible ASCII only: a target carries no blank, control or 8-bit byte.
bool isTargetText(const QByteArray& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte >= 0x7f;
    });
}

// The path and query of a target in origin form ("/links?app=qv") or in the absolute
// form a proxy may send ("http://host/links?app=qv"), or nothing when it is neither.
std::optional<QByteArray> originOf(const QByteArray& target)
{
    if (target.startsWith('/')) return target;
    const QByteArray lower = target.toLower();
    const qsizetype after =
        lower.startsWith("http://") ? 7 : (lower.startsWith("https://") ? 8 : -1);
    if (after < 0) return std::nullopt;
    qsizetype pathStart = after;
    while (pathStart < target.size() && target[pathStart] != '/' && target[pathStart] != '?')
        ++pathStart;
    if (pathStart == after) return std::nullopt;
    const QByteArray origin = target.mid(pathStart);
    return origin.startsWith('/') ? origin : '/' + origin;
}

// The comma-separated members of every header of that name, trimmed, in lower case.
QList<QByteArray> listMembers(const QList<QPair<QByteArray, QByteArray>>& headers,
                              const QByteArray& lowerName)
{
    QList<QByteArray> members;
    for (const auto& [name, value] : headers) {
        if (name != lowerName) continue;
        for (const QByteArray& member : value.split(',')) {
            const QByteArray word = member.trimmed().toLower();
            if (!word.isEmpty()) members.append(word);
        }
    }
    return members;
}

}  // namespace

QByteArray HttpRequest::header(const QByteArray& lowerName) const
{
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return QByteArray();
}

QByteArray HttpRequest::pathAndQuery() const { return query.isNull() ? path : path + '?' + query; }

std::optional<ListenAddress> ListenAddress::parse(const QString& text)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(text.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    ListenAddress address;
    address.socketAddress = QByteArray(reinterpret_cast<const char*>(found->ai_addr),
                                       static_cast<qsizetype>(found->ai_addrlen));
    const QByteArray withPort = addressText(found->ai_addr);
    const QString host = QString::fromLatin1(withPort.left(withPort.lastIndexOf(':')));
    address.text = found->ai_family == AF_INET6 ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    ::freeaddrinfo(found);
    return address;
}

// One client connection, from the library's accepting it to its closing.
struct HttpServer::Connection {
    enum class Phase {
        Waiting,    // for a request line
        Reading,    // a request under way
        Answering,  // an answer queued, being taken
        Hanging,    // suspended, never to be answered
        Ending,     // closed by us; the library has yet to see it
    };
    MHD_Connection* mhd = nullptr;
    int fd = -1;
    QByteArray peer;
    Phase phase = Phase::Waiting;
    QTimer deadline;
};

// One request, from its request line to its end.
struct HttpServer::Request {
    QByteArray target;  // as sent
    QByteArray path;
    QByteArray query;
    bool http10 = false;
    bool headChecked = false;
    bool replied = false;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct HttpServer::Callbacks {
    static void connection(void* server, MHD_Connection* mhd, void** socketContext,
                           MHD_ConnectionNotificationCode event)
    {
        if (event == MHD_CONNECTION_NOTIFY_STARTED)
            static_cast<HttpServer*>(server)->connectionStarted(mhd, socketContext);
        else
            static_cast<HttpServer*>(server)->connectionClosed(*socketContext);
    }

    static void* requestLine(void* server, const char* target, MHD_Connection* mhd)
    {
        return static_cast<HttpServer*>(server)->requestLineRead(target, mhd);
    }

    static MHD_Result request(void* server, MHD_Connection* mhd, const char* /*url*/,
                              const char* method, const char* version, const char* data,
                              size_t* size, void** context)
    {
        return static_cast<HttpServer*>(server)->takeRequest(mhd, method, version, data, size,
                                                             static_cast<Request*>(*context))
                   ? MHD_YES
                   : MHD_NO;
    }

    static void ended(void* server, MHD_Connection* mhd, void** context,
                      MHD_RequestTerminationCode reason)
    {
        static_cast<HttpServer*>(server)->requestEnded(
            mhd, static_cast<Request*>(*context), reason == MHD_REQUEST_TERMINATED_COMPLETED_OK);
        *context = nullptr;
    }

    static MHD_Result header(void* list, MHD_ValueKind, const char* name, size_t nameSize,
                             const char* value, size_t valueSize)
    {
        static_cast<QList<QPair<QByteArray, QByteArray>>*>(list)->append(
            {QByteArray(name, static_cast<qsizetype>(nameSize)),
             QByteArray(value, static_cast<qsizetype>(valueSize))});
        return MHD_YES;
    }

    static void freeBody(void* body) { delete static_cast<QByteArray*>(body); }
};

HttpServer::HttpServer(const Settings& settings, Handler handler, QObject* parent)
    : QObject(parent), m_settings(settings), m_handler(std::move(handler))
{
    m_runTimer.setSingleShot(true);
    connect(&m_runTimer, &QTimer::timeout, this, &HttpServer::run);
}

HttpServer::~HttpServer()
{
    m_listenNotifier.reset();
    m_daemonNotifier.reset();
    if (m_daemon) MHD_stop_daemon(m_daemon);
    if (m_listenFd >= 0) ::close(m_listenFd);
}

bool HttpServer::listen(const ListenAddress& address, quint16 port)
{
    QByteArray socketAddress = address.socketAddress;
    auto* any = reinterpret_cast<sockaddr*>(socketAddress.data());
    if (any->sa_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(any)->sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in*>(any)->sin_port = htons(port);
    const auto length = static_cast<socklen_t>(socketAddress.size());

    const int fd = ::socket(any->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        (any->sa_family == AF_INET6 &&
         ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) ||
        ::bind(fd, any, length) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    m_port =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                          : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);

    // The library runs no thread and listens on nothing: connections accepted here are
    // handed over, and its epoll descriptor says when it has work.
    m_daemon = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_USE_NO_LISTEN_SOCKET | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
        &Callbacks::request, this, MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::connection, this,
        MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::requestLine, this, MHD_OPTION_NOTIFY_COMPLETED,
        &Callbacks::ended, this, MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned>(m_settings.maxConnections), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        kConnectionMemory, MHD_OPTION_CONNECTION_TIMEOUT, 0u, MHD_OPTION_END);
    const MHD_DaemonInfo* info =
        m_daemon ? MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_EPOLL_FD) : nullptr;
    if (!info) {
        m_error = QStringLiteral("the HTTP library did not start");
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_listenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_listenNotifier.get(), &QSocketNotifier::activated, this,
            &HttpServer::acceptConnections);
    m_daemonNotifier = std::make_unique<QSocketNotifier>(info->epoll_fd, QSocketNotifier::Read);
    connect(m_daemonNotifier.get(), &QSocketNotifier::activated, this, &HttpServer::run);
    return true;
}

void HttpServer::acceptConnections()
{
    for (int i = 0; i < kAcceptBurst; ++i) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The waiting connection would be reported again at once: a busy loop.
                // Accepting pauses instead, and resumes after a moment.
                emit acceptFailed(QString::fromLocal8Bit(std::strerror(errno)));
                m_listenNotifier->setEnabled(false);
                QTimer::singleShot(kAcceptRetryMs, this, [this] {
                    m_listenNotifier->setEnabled(true);
                    acceptConnections();
                });
            }
            break;
        }
        if (m_connections.size() >= m_settings.maxConnections) {
            turnAway(fd);
            continue;
        }
        // On failure the library has closed the socket.
        MHD_add_connection(m_daemon, fd, reinterpret_cast<sockaddr*>(&peer), length);
    }
    runSoon();
}

void HttpServer::turnAway(int fd)
{
    if (!m_limitSaid) {
        m_limitSaid = true;
        emit limitReached();
    }
    // What the client already sent is read off first, so that closing does not reset
    // the connection before the 503 is read.
    char scratch[4096];
    for (int i = 0; i < 16 && ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0; ++i) {
    }
    ::send(fd, kBusyAnswer, sizeof kBusyAnswer - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

void HttpServer::run()
{
    // Work the library holds back (bytes already read, a connection resumed) is done
    // at once, here rather than at another turn of the event loop; it keeps no
    // time-out of its own.
    MHD_UNSIGNED_LONG_LONG waitMs = 0;
    bool more = true;
    for (int round = 0; round < 8 && more; ++round) {
        MHD_run(m_daemon);
        more = MHD_get_timeout(m_daemon, &waitMs) == MHD_YES;
        if (more && waitMs > 0) break;
    }
    if (more) m_runTimer.start(static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(waitMs, 1000)));
}

void HttpServer::connectionStarted(MHD_Connection* mhd, void** socketContext)
{
    auto* connection = new Connection;
    connection->mhd = mhd;
    if (const MHD_ConnectionInfo* info =
            MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD))
        connection->fd = info->connect_fd;
    if (const MHD_ConnectionInfo* info =
            MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        connection->peer = addressText(info->client_addr);
    connection->deadline.setSingleShot(true);
    connect(&connection->deadline, &QTimer::timeout, this,
            [this, connection] { onDeadline(connection); });
    connection->deadline.start(m_settings.idleTimeoutMs);
    *socketContext = connection;
    m_connections.insert(mhd, connection);
}

void HttpServer::connectionClosed(void* socketContext)
{
    auto* connection = static_cast<Connection*>(socketContext);
    if (!connection) return;
    m_connections.remove(connection->mhd);
    if (m_connections.size() < m_settings.maxConnections) m_limitSaid = false;
    delete connection;
}

HttpServer::Request* HttpServer::requestLineRead(const char* target, MHD_Connection* mhd)
{
    auto* request = new Request;
    request->target = target;
    Connection* connection = m_connections.value(mhd);
    if (connection && connection->phase == Connection::Phase::Waiting)
        connection->phase = Connection::Phase::Reading;
    return request;
}

void HttpServer::requestEnded(MHD_Connection* mhd, Request* request, bool completed)
{
    Connection* connection = m_connections.value(mhd);
    if (connection && request && !request->headChecked) {
        // Refused by the library before it reached us (a malformed request line or
        // Content-Length, a version it does not speak, a head past its memory).
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_HTTP_STATUS);
        if (info && info->http_status >= 400)
            emit refused(connection->peer, static_cast<int>(info->http_status),
                         MHD_get_reason_phrase_for(info->http_status));
    }
    delete request;
    if (connection && completed && connection->phase == Connection::Phase::Answering) {
        connection->phase = Connection::Phase::Waiting;
        connection->deadline.start(m_settings.idleTimeoutMs);
    }
}

bool HttpServer::takeRequest(MHD_Connection* mhd, const char* method, const char* version,
                             const char* data, size_t* size, Request* request)
{
    // Once answered (or refused) a request takes nothing more; a connection we ended
    // is closed by the library as soon as it asks.
    Connection* connection = m_connections.value(mhd);
    if (!connection || !request || request->replied ||
        connection->phase == Connection::Phase::Answering ||
        connection->phase == Connection::Phase::Ending)
        return false;

    if (!request->headChecked) {
        request->headChecked = true;
        request->http10 = std::strcmp(version, MHD_HTTP_VERSION_1_0) == 0;
        if (!isToken(method)) return refuse(*connection, 400, "malformed method");
        if (request->target.size() > Limits::target)
            return refuse(*connection, 414, "request target too long");
        const std::optional<QByteArray> origin = originOf(request->target);
        if (!isTargetText(request->target) || !origin)
            return refuse(*connection, 400, "malformed target");
        const qsizetype question = origin->indexOf('?');
        request->path = question < 0 ? *origin : origin->left(question);
        if (question >= 0) request->query = origin->mid(question + 1);

        MHD_get_connection_values_n(mhd, MHD_HEADER_KIND, &Callbacks::header, &request->headers);
        if (request->headers.size() > Limits::headerCount)
            return refuse(*connection, 431, "too many headers");
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
        const qsizetype requestLine =
            qsizetype(std::strlen(method) + request->target.size() + std::strlen(version) + 4);
        if (info && qsizetype(info->header_size) - requestLine > Limits::headerBytes)
            return refuse(*connection, 431, "header block too large");
        int hosts = 0;
        int lengths = 0;
        qint64 length = 0;
        bool transferEncoding = false;
        for (auto& [name, value] : request->headers) {
            // A blank before the colon is refused: servers that drop it and servers
            // that keep it would read different headers.
            if (!isToken(name)) return refuse(*connection, 400, "malformed header name");
            if (!isFieldValue(value))
                return refuse(*connection, 400, "control character in a header");
            name = name.toLower();
            // The library drops the blanks before a value, not those after it.
            value = value.trimmed();
            hosts += name == "host";
            if (name == "content-length") {
                ++lengths;
                length = value.toLongLong();
            }
            transferEncoding |= name == "transfer-encoding";
        }
        if (hosts > 1 || (hosts == 0 && !request->http10))
            return refuse(*connection, 400, "HTTP/1.1 needs exactly one Host");
        // Two ways to frame one body: a server behind a proxy that picked the other
        // would read the rest as a second request.
        if (transferEncoding && lengths > 0)
            return refuse(*connection, 400, "both Content-Length and Transfer-Encoding");
        if (transferEncoding) {
            // Bodies are taken only with a Content-Length.
            const QList<QByteArray> codings = listMembers(request->headers, "transfer-encoding");
            if (!codings.isEmpty() && codings.last() == "chunked")
                return refuse(*connection, 411, "chunked body refused");
            return refuse(*connection, 501, "transfer coding not supported");
        }
        if (lengths > 1) return refuse(*connection, 400, "several Content-Length");
        // The library has checked that the length is a number.
        if (length > Limits::body) return refuse(*connection, 413, "body too large");
        for (const QByteArray& expectation : listMembers(request->headers, "expect"))
            if (expectation != "100-continue")
                return refuse(*connection, 417, "unknown expectation");
        // The body, or the end of the request, comes next; the library says
        // 100 Continue first when asked to.
        return true;
    }

    if (*size > 0) {
        request->body.append(data, static_cast<qsizetype>(*size));
        *size = 0;
        return true;
    }

    HttpRequest message;
    message.method = method;
    message.path = request->path;
    message.query = request->query;
    message.headers = request->headers;
    message.body = request->body;
    connection->phase = Connection::Phase::Answering;
    // The client has until the time-out to take the answer.
    connection->deadline.start(m_settings.idleTimeoutMs);
    const HttpReply reply = m_handler(message);
    request->replied = true;
    switch (reply.kind) {
        case HttpReply::Drop:
            connection->phase = Connection::Phase::Ending;
            return false;
        case HttpReply::Hang:
            // Nothing more is read: further requests wait behind the one never answered.
            connection->phase = Connection::Phase::Hanging;
            MHD_suspend_connection(mhd);
            return true;
        case HttpReply::Answer:
            break;
    }
    // The library keeps the connection open or closes it after the answer, as the
    // request's version and Connection header ask.
    return queue(mhd, reply, false);
}

bool HttpServer::refuse(Connection& connection, int status, const char* reason)
{
    emit refused(connection.peer, status, reason);
    connection.phase = Connection::Phase::Answering;
    connection.deadline.start(m_settings.idleTimeoutMs);
    HttpReply reply;
    reply.status = status;
    return queue(connection.mhd, reply, true);
}

bool HttpServer::queue(MHD_Connection* mhd, const HttpReply& reply, bool close)
{
    // The answer's bytes are shared with the handler's copy, not copied again.
    auto* body = new QByteArray(reply.body);
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        static_cast<size_t>(body->size()), const_cast<char*>(body->constData()),
        &Callbacks::freeBody, body);
    if (!response) {
        delete body;
        return false;
    }
    if (!reply.contentType.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                                reply.contentType.constData());
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.constData(), value.constData());
    if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued =
        MHD_queue_response(mhd, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

void HttpServer::onDeadline(Connection* connection)
{
    using Phase = Connection::Phase;
    switch (connection->phase) {
        case Phase::Reading:
            // The library writes nothing while it reads a request, so the 408 goes
            // straight to the socket; what the client still sends is read and dropped
            // until the linger ends.
            emit refused(connection->peer, 408, "request not complete in time");
            ::send(connection->fd, kTimeoutAnswer, sizeof kTimeoutAnswer - 1,
                   MSG_DONTWAIT | MSG_NOSIGNAL);
            ::shutdown(connection->fd, SHUT_WR);
            connection->phase = Phase::Ending;
            connection->deadline.start(std::min(kLingerMs, m_settings.idleTimeoutMs));
            return;
        case Phase::Hanging:
            // Resumed, the request meets the handler again, which now refuses it: the
            // library closes the connection without a word.
            connection->phase = Phase::Ending;
            MHD_resume_connection(connection->mhd);
            break;
        case Phase::Waiting:
        case Phase::Answering:
        case Phase::Ending:
            // The library sees the end of the stream, or fails to write, and closes.
            connection->phase = Phase::Ending;
            ::shutdown(connection->fd, SHUT_RDWR);
            break;
    }
    // Should the library not close it, it is shut again at the next deadline.
    connection->deadline.start(m_settings.idleTimeoutMs);
    runSoon();
}

}  // namespace qvservice
