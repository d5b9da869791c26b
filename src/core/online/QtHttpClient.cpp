#include "online/QtHttpClient.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace qv {

namespace {

// Errors that QNetworkReply derives from the HTTP status: the server did answer.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return (code >= QNetworkReply::ContentAccessDenied &&
            code <= QNetworkReply::UnknownContentError) ||
           (code >= QNetworkReply::InternalServerError &&
            code <= QNetworkReply::UnknownServerError);
}

bool isUsable(const HttpRequest& request)
{
    return request.url.isValid() && !request.url.isEmpty() && !request.url.isRelative();
}

}  // namespace

QtHttpClient::QtHttpClient(int transferTimeoutMs) : m_transferTimeoutMs(transferTimeoutMs) {}

HttpAnswer QtHttpClient::answerOf(QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && !isHttpStatusError(error))
        return HttpAnswer{QString(), true};
    if (reply->bytesAvailable() > kMaxAnswerBytes) return HttpAnswer{QString(), true};
    const QByteArray body = reply->readAll();
    // A connection closed mid-body is sometimes reported without an error; the
    // declared length tells (unless the body came compressed and was unpacked).
    bool declared = false;
    const qlonglong length =
        reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&declared);
    if (declared && reply->rawHeader("Content-Encoding").isEmpty() && body.size() < length)
        return HttpAnswer{QString(), true};
    return HttpAnswer{body.isEmpty() ? QString() : QString::fromUtf8(body), false};
}

QNetworkReply* QtHttpClient::send(const HttpRequest& request)
{
    QNetworkRequest req(request.url);
    req.setTransferTimeout(m_transferTimeoutMs);
    // Every request stands alone: nothing is carried from one answer to the next.
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!request.contentType.isEmpty()) req.setRawHeader("Content-type", request.contentType);
    QNetworkReply* reply =
        request.method == "POST" ? m_manager.post(req, request.body) : m_manager.get(req);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64) {
                         if (received > kMaxAnswerBytes) reply->abort();
                     });
    return reply;
}

HttpAnswer QtHttpClient::fetchAnswer(const HttpRequest& request)
{
    if (!isUsable(request)) return HttpAnswer{QString(), true};
    QNetworkReply* reply = send(request);
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const HttpAnswer answer = answerOf(reply);
    reply->deleteLater();
    return answer;
}

QString QtHttpClient::fetch(const HttpRequest& request) { return fetchAnswer(request).text; }

void QtHttpClient::fetchAsync(const HttpRequest& request, QObject* context,
                              std::function<void(const QString&)> done)
{
    if (!isUsable(request)) {
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            context,
            [guard, done] {
                if (guard) done(QString());
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkReply* reply = send(request);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done] {
        const HttpAnswer answer = answerOf(reply);
        done(answer.text);
    });
    // A reply whose context went away is still cleaned up.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

}  // namespace qv
