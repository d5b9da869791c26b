#pragma once

// quillon-service's HTTP/1.1 server: GNU libmicrohttpd reads the requests and writes
// the answers, driven from the Qt event loop (its epoll descriptor under a socket
// notifier), so the handler runs on the main thread. Made to be put on the open
// internet behind a TLS proxy, it adds to the library what 0.9.75 leaves to its user:
// - framing that no proxy can read another way: a request with both Content-Length
//   and Transfer-Encoding, several Content-Lengths or Hosts, a malformed header name
//   or value, or a chunked body is refused, and its connection closed;
// - a body cap decided from Content-Length before a byte of the body is read (413);
// - caps on the target (414), the header block and its number of lines (431);
// - a whole request within the idle time-out of accepting or of the last answer, and
//   the answer taken within the time-out of the request, even from a client that
//   trickles bytes (the library's own time-out restarts at every byte): otherwise
//   the connection is closed, with 408 when a request was under way;
// - a connection limit that answers 503 at once instead of leaving clients waiting
//   unaccepted, and that pauses accepting when no file descriptor is left.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

struct MHD_Connection;
struct MHD_Daemon;

namespace qvservice {

struct HttpRequest {
    QByteArray method;
    QByteArray path;   // as sent, always starting with '/'
    QByteArray query;  // after the '?', without it; null when there is none
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case, in order
    QByteArray body;

    // The first header of that (lower-case) name, or the empty text.
    QByteArray header(const QByteArray& lowerName) const;
    // The path with the query, as it is logged.
    QByteArray pathAndQuery() const;
};

struct HttpReply {
    enum Kind {
        Answer,  // status, headers and body
        Drop,    // close the connection without a word
        Hang,    // never answer; the idle time-out ends the connection
    };
    Kind kind = Answer;
    int status = 200;
    QByteArray contentType;  // none when empty
    QByteArray body;         // left out for HEAD (and 304), but counted in Content-Length
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A numeric IPv4 or IPv6 address to listen on.
struct ListenAddress {
    static std::optional<ListenAddress> parse(const QString& text);
    QByteArray socketAddress;  // a struct sockaddr_in or sockaddr_in6
    QString text;              // as a URL shows it: "127.0.0.1", "[::1]"
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    struct Settings {
        int idleTimeoutMs = 30000;
        int maxConnections = 256;
    };
    struct Limits {
        static constexpr qsizetype target = 8 * 1024;
        static constexpr qsizetype headerBytes = 16 * 1024;  // the block, line ends included
        static constexpr int headerCount = 100;
        static constexpr qint64 body = 64 * 1024;
    };
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    HttpServer(const Settings& settings, Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    // Listens on the address and port (0 picks a free one); the reason in errorString()
    // when it cannot.
    bool listen(const ListenAddress& address, quint16 port);
    quint16 serverPort() const { return m_port; }
    QString errorString() const { return m_error; }

signals:
    // A request refused before it reached the handler, or a connection refused.
    void refused(const QByteArray& peer, int status, const QByteArray& reason);
    // The limit was reached and new connections are being turned away; said once
    // until the count falls below the limit again.
    void limitReached();
    // Accepting failed (no file descriptor left); accepting resumes shortly.
    void acceptFailed(const QString& reason);

private:
    struct Connection;
    struct Request;

    void acceptConnections();
    void turnAway(int fd);
    void runSoon() { m_runTimer.start(0); }
    void run();
    void onDeadline(Connection* connection);

    // libmicrohttpd's callbacks (in HttpServer.cpp) call these.
    struct Callbacks;
    friend struct Callbacks;
    void connectionStarted(MHD_Connection* mhd, void** socketContext);
    void connectionClosed(void* socketContext);
    Request* requestLineRead(const char* target, MHD_Connection* mhd);
    bool takeRequest(MHD_Connection* mhd, const char* method, const char* version, const char* data,
                     size_t* size, Request* request);
    void requestEnded(MHD_Connection* mhd, Request* request, bool completed);

    bool refuse(Connection& connection, int status, const char* reason);
    bool queue(MHD_Connection* mhd, const HttpReply& reply, bool close);

    Settings m_settings;
    Handler m_handler;
    MHD_Daemon* m_daemon = nullptr;
    int m_listenFd = -1;
    quint16 m_port = 0;
    QString m_error;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    std::unique_ptr<QSocketNotifier> m_daemonNotifier;
    QTimer m_runTimer;
    QHash<MHD_Connection*, Connection*> m_connections;
    bool m_limitSaid = false;
};

}  // namespace qvservice
