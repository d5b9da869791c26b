#pragma once

#include <QNetworkAccessManager>

#include "online/HttpClient.h"

class QNetworkReply;

namespace qv {

// HTTP over QNetworkAccessManager. Each request stands alone: no cookies are kept
// or sent, nothing is cached, and the only headers of our own are the POST's
// Content-type and the If-None-Match a request asks for.
class QtHttpClient : public HttpClient {
public:
    // Answers are short tagged texts; anything far bigger is not one of ours and
    // is cut off (a failed request) rather than held in memory.
    static constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;
    // Our service has no reason to send a request far; a loop ends here.
    static constexpr int kMaxRedirects = 10;

    explicit QtHttpClient(int deadlineMs = kDeadlineMs);

    void send(const HttpRequest& request, QObject* context,
              std::function<void(const HttpResult&)> done) override;

private:
    QNetworkReply* start(const HttpRequest& request);

    int m_deadlineMs;
    QNetworkAccessManager m_manager;
};

}  // namespace qv
