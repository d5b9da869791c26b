#include "online/QtHttpClient.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>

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

// Why we gave up on a reply ourselves, when we did.
enum class GaveUp { No, Deadline, TooBig, Abandoned };

HttpResult resultOf(QNetworkReply* reply, GaveUp gaveUp, int deadlineMs)
{
    switch (gaveUp) {
        case GaveUp::Deadline:
            return HttpResult::failed(
                QStringLiteral("no complete answer within %1 s").arg(deadlineMs / 1000.0));
        case GaveUp::TooBig:
            return HttpResult::failed(QStringLiteral("the answer is larger than %1 bytes")
                                          .arg(QtHttpClient::kMaxAnswerBytes));
        case GaveUp::Abandoned:  // nobody is told of an abandoned reply
        case GaveUp::No:
            break;
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && !isHttpStatusError(error))
        return HttpResult::failed(reply->errorString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status <= 0) return HttpResult::failed(QStringLiteral("not an HTTP answer"));
    if (reply->bytesAvailable() > QtHttpClient::kMaxAnswerBytes)
        return resultOf(reply, GaveUp::TooBig, deadlineMs);
    const QByteArray body = reply->readAll();
    // A connection closed mid-body is sometimes reported without an error; the
    // declared length tells (unless the body came compressed and was unpacked).
    // A 304 has no body, and its length, when given, is that of the content it
    // stands for.
    bool declared = false;
    const qlonglong length =
        reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&declared);
    if (declared && status != 304 && reply->rawHeader("Content-Encoding").isEmpty() &&
        body.size() < length)
        return HttpResult::failed(QStringLiteral("the answer was cut short"));
    return HttpResult::answered(status, body, reply->rawHeader("Cache-Control"),
                                reply->rawHeader("ETag"));
}

}  // namespace

QtHttpClient::QtHttpClient(int deadlineMs) : m_deadlineMs(deadlineMs) {}

QNetworkReply* QtHttpClient::start(const HttpRequest& request)
{
    QNetworkRequest req(request.url);
    req.setMaximumRedirectsAllowed(kMaxRedirects);
    // Every request stands alone: nothing is carried from one answer to the next.
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!request.contentType.isEmpty()) req.setRawHeader("Content-type", request.contentType);
    // The manager has no cache of its own, so a 304 reaches the caller as a 304.
    if (!request.ifNoneMatch.isEmpty()) req.setRawHeader("If-None-Match", request.ifNoneMatch);
    return request.method == "POST" ? m_manager.post(req, request.body) : m_manager.get(req);
}

void QtHttpClient::send(const HttpRequest& request, QObject* context,
                        std::function<void(const HttpResult&)> done)
{
    QPointer<QObject> guard(context);
    if (!isUsable(request)) {
        QMetaObject::invokeMethod(
            context,
            [guard, done] {
                if (guard) done(HttpResult::failed(QStringLiteral("no usable address")));
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkReply* reply = start(request);
    auto gaveUp = std::make_shared<GaveUp>(GaveUp::No);
    auto giveUp = [reply, gaveUp](GaveUp why) {
        if (*gaveUp != GaveUp::No || reply->isFinished()) return;
        *gaveUp = why;
        reply->abort();
    };
    // Qt's own transfer time-out restarts on every byte; this one does not.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [giveUp] { giveUp(GaveUp::Deadline); });
    deadline->start(m_deadlineMs);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [giveUp](qint64 received, qint64) {
                         if (received > kMaxAnswerBytes) giveUp(GaveUp::TooBig);
                     });
    // Nobody waits any more: the request stops and nothing is reported.
    QObject::connect(context, &QObject::destroyed, reply, [giveUp] { giveUp(GaveUp::Abandoned); });
    const int deadlineMs = m_deadlineMs;
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, gaveUp, guard, done, deadlineMs] {
                         reply->deleteLater();
                         if (*gaveUp == GaveUp::Abandoned || !guard) return;
                         done(resultOf(reply, *gaveUp, deadlineMs));
                     });
}

}  // namespace qv
