#pragma once

#include <QNetworkAccessManager>

#include "online/HttpClient.h"

class QNetworkReply;

namespace qv {

// HTTP over QNetworkAccessManager. Each request stands alone: no cookies are kept
// or sent, and the only header of our own is the POST's Content-type.
class QtHttpClient : public HttpClient {
public:
    static constexpr int kTransferTimeoutMs = 30000;
    // Answers are short tagged texts; anything far bigger is not one of ours and
    // is cut off (counted as a failed request) rather than held in memory.
    static constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

    explicit QtHttpClient(int transferTimeoutMs = kTransferTimeoutMs);

    QString fetch(const HttpRequest& request) override;
    void fetchAsync(const HttpRequest& request, QObject* context,
                    std::function<void(const QString&)> done) override;
    HttpAnswer fetchAnswer(const HttpRequest& request) override;

    // A reply that finished: failed only when no complete HTTP answer came back.
    // An HTTP error status (404, 500...) with or without a body is an answer.
    static HttpAnswer answerOf(QNetworkReply* reply);

private:
    QNetworkReply* send(const HttpRequest& request);

    int m_transferTimeoutMs;
    QNetworkAccessManager m_manager;
};

}  // namespace qv
