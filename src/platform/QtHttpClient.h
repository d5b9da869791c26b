/*
 * An HttpClient built on Qt networking. Each instance owns its own network manager, and send is
 * shared by the blocking and the asynchronous calls.
 */
#pragma once

#include "platform/HttpClient.h"

#include <QNetworkAccessManager>

namespace qv {

class QtHttpClient : public HttpClient {
public:
    static constexpr int kTransferTimeoutMs = 30000;

    QString fetch(const HttpRequest& request) override;
    void fetchAsync(const HttpRequest& request, QObject* context,
                    std::function<void(const QString&)> done) override;

private:
    class QNetworkReply* send(const HttpRequest& request);
    QNetworkAccessManager m_manager;
};

}  // namespace qv
