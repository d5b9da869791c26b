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

// What came back: the body as text whatever the HTTP status, and whether the
// request itself failed (no connection, refused, dropped, timed out). A failed
// request has the empty text; an empty body from a server that answered has not failed.
struct HttpAnswer {
    QString text;
    bool failed = false;
};

// Plain HTTP requests. The answer is the body as text whatever the status, or the
// empty text when the request fails. Every request has a 30 s transfer time-out.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Waits for the answer. Only for start-up, before any window exists.
    virtual QString fetch(const HttpRequest& request) = 0;
    // Returns at once; `done` runs on the GUI thread when the request ends, unless
    // `context` was destroyed first.
    virtual void fetchAsync(const HttpRequest& request, QObject* context,
                            std::function<void(const QString&)> done) = 0;
    // As fetch(), telling a failed request from an empty answer. A client that
    // cannot tell them apart reports every request as answered.
    virtual HttpAnswer fetchAnswer(const HttpRequest& request)
    {
        return HttpAnswer{fetch(request), false};
    }
};

}  // namespace qv
