/*
 * Sends GET or POST requests through one QNetworkAccessManager and returns the reply body as text.
 * fetch blocks in a local event loop until the reply finishes. fetchAsync returns at once and
 * calls done later, in context's thread. An invalid or empty URL gives an empty string on both
 * paths, and for fetchAsync that empty string also arrives through a queued call. Both paths read
 * the body alike, so an HTTP error page comes back as its text.
 */
#include "platform/QtHttpClient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace qv {

namespace {

// The body as text, whatever the status; empty when the request itself failed.
QString answerOf(QNetworkReply* reply)
{
    const QByteArray body = reply->readAll();
    if (body.isEmpty())
        return QString();
    return QString::fromUtf8(body);
}

}  // namespace

// Every request carries the transfer timeout, so a stalled transfer ends as a finished, failed
// reply and fetch's loop does not wait forever. Any method other than "POST" is sent as GET.
QNetworkReply* QtHttpClient::send(const HttpRequest& request)
{
    QNetworkRequest req(request.url);
    req.setTransferTimeout(kTransferTimeoutMs);
    if (!request.contentType.isEmpty())
        req.setRawHeader("Content-type", request.contentType);
    if (request.method == "POST")
        return m_manager.post(req, request.body);
    return m_manager.get(req);
}

QString QtHttpClient::fetch(const HttpRequest& request)
{
    if (!request.url.isValid() || request.url.isEmpty())
        return QString();
    QNetworkReply* reply = send(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Timers and network events keep running during the wait, while clicks and key presses are
    // held back until the loop ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QString answer = answerOf(reply);
    reply->deleteLater();
    return answer;
}

void QtHttpClient::fetchAsync(const HttpRequest& request, QObject* context,
                              std::function<void(const QString&)> done)
{
    if (!request.url.isValid() || request.url.isEmpty()) {
        // The queued call keeps done from running before fetchAsync returns, as on the network
        // path, and the guard skips it if context has gone by then.
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            context, [guard, done] { if (guard) done(QString()); }, Qt::QueuedConnection);
        return;
    }
    QNetworkReply* reply = send(request);
    // With context as the receiver, this handler is dropped once context is destroyed, and then
    // only the connection below deletes the reply.
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done] {
        const QString answer = answerOf(reply);
        reply->deleteLater();
        done(answer);
    });
    // A reply whose context went away is still cleaned up.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

}  // namespace qv
