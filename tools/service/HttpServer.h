#pragma once

// A small HTTP/1.1 server on QTcpServer, made to be put on the open internet
// behind a TLS proxy. It replaces Qt HTTP Server, which in Qt 6.4 caps no body,
// drops no idle connection and limits no number of connections. Here:
// - requests are read by HttpRequestParser, within its caps; a request it refuses
//   is answered with its status and the connection is closed;
// - a connection must bring a whole request within the idle time-out of accepting
//   it or of its last answer, and must take an answer within the time-out of the
//   request; otherwise it is closed (408 when a request was under way);
// - beyond the connection limit a new connection gets 503 at once and is closed;
// - requests on one connection are answered in turn: the next is not read while
//   an answer is still being written, so a client that does not read holds one
//   answer's worth of memory and no more;
// - Connection: close and HTTP/1.0 without keep-alive close after the answer.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <functional>

#include "HttpRequestParser.h"

namespace qvservice {

class HttpConnection;

struct HttpReply {
    enum Kind {
        Answer,  // status, headers and body
        Drop,    // close the connection without a word
        Hang,    // never answer; the idle time-out ends the connection
    };
    Kind kind = Answer;
    int status = 200;
    QByteArray contentType;  // none when empty
    QByteArray body;         // left out for HEAD, but counted in Content-Length
    QList<QPair<QByteArray, QByteArray>> headers;
};

class HttpServer : public QTcpServer {
    Q_OBJECT
public:
    struct Settings {
        HttpRequestParser::Limits limits;
        int idleTimeoutMs = 30000;
        int maxConnections = 256;
    };
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    HttpServer(const Settings& settings, Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    const Settings& settings() const { return m_settings; }
    int connectionCount() const { return m_connections; }

    // The status line's text for a status code.
    static QByteArray reasonPhrase(int status);

signals:
    // A request refused before it reached the handler, or a connection refused.
    void refused(const QByteArray& peer, int status, const QByteArray& reason);
    // The limit was reached and new connections are being turned away; said once
    // until the count falls below the limit again.
    void limitReached();
    // Accepting failed (no file descriptor left); accepting resumes shortly.
    void acceptFailed(const QString& reason);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class HttpConnection;
    void connectionEnded(HttpConnection* connection);
    HttpReply handle(const HttpRequest& request) { return m_handler(request); }

    Settings m_settings;
    Handler m_handler;
    int m_connections = 0;
    bool m_limitSaid = false;
};

}  // namespace qvservice
