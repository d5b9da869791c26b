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
};

// How a request ended: the HTTP status and body when the server answered, or why
// it did not (no connection, refused, dropped, cut short, too big, past its deadline).
struct HttpResult {
    int status = 0;  // the HTTP status; 0 when no complete answer came
    QByteArray body;
    QString error;  // empty when the server answered, whatever the status

    static HttpResult answered(int status, const QByteArray& body)
    {
        return HttpResult{status, body, QString()};
    }
    static HttpResult failed(const QString& why) { return HttpResult{0, QByteArray(), why}; }

    bool isAnswered() const { return error.isEmpty(); }
    // Answered with a 2xx status.
    bool isSuccess() const { return isAnswered() && status >= 200 && status < 300; }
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
