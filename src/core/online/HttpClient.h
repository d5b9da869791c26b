#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace qv {

struct HttpRequest {
    QByteArray method = "GET";  // "GET" or "POST"
    QUrl url;
    QByteArray contentType;  // sent as "Content-type" when not empty
    QByteArray body;
    // Sent as "If-None-Match" when not empty: the entity tag of the answer held, so
    // that an unchanged one comes back as a bodiless 304.
    QByteArray ifNoneMatch;
};

// How a request ended: the HTTP status and body when the server answered, or why
// it did not (no connection, refused, dropped, cut short, too big, past its deadline).
struct HttpResult {
    int status = 0;  // the HTTP status; 0 when no complete answer came
    QByteArray body;
    QString error;  // empty when the server answered, whatever the status
    // The answer's caching headers as sent (empty when absent): how long it may be
    // reused, and the tag that names its content.
    QByteArray cacheControl;
    QByteArray etag;

    static HttpResult answered(int status, const QByteArray& body,
                               const QByteArray& cacheControl = QByteArray(),
                               const QByteArray& etag = QByteArray())
    {
        return HttpResult{status, body, QString(), cacheControl, etag};
    }
    static HttpResult failed(const QString& why)
    {
        return HttpResult{0, QByteArray(), why, QByteArray(), QByteArray()};
    }

    bool isAnswered() const { return error.isEmpty(); }
    // Answered with a 2xx status.
    bool isSuccess() const { return isAnswered() && status >= 200 && status < 300; }
    // Answered 304: the content named by the request's If-None-Match is still current.
    bool isNotModified() const { return isAnswered() && status == 304; }
    // The body as text whatever the status; the empty text when there was no answer.
    QString text() const { return isAnswered() ? QString::fromUtf8(body) : QString(); }
};

// Plain HTTP requests, never waited for: every request returns at once and reports
// its end later. Each request has a total deadline, from the start to the last byte
// of the answer, so a server that drips its answer fails like a silent one.
class HttpClient {
public:
    static constexpr int kDeadlineMs = 30000;

    virtual ~HttpClient() = default;
    // Starts the request; `done` runs once on the GUI thread when it ends, unless
    // `context` was destroyed first (the request is then abandoned).
    virtual void send(const HttpRequest& request, QObject* context,
                      std::function<void(const HttpResult&)> done) = 0;
};

}  // namespace qv
