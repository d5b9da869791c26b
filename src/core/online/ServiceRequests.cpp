/*
 * Builds each request the program sends to its service from the settings. The GET requests go
 * through one helper that parses the address strictly. The status POST carries the same
 * form-encoded parameters in its body instead of in the query.
 */
#include "online/ServiceRequests.h"

#include "system/Settings.h"

namespace qv::ServiceRequests {

namespace {

HttpRequest get(const QString& address)
{
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(address, QUrl::StrictMode);
    return request;
}

QString base(const Settings& settings) { return settings.serviceUrl; }

}  // namespace

QByteArray statusParameters(const QString& appVersion)
{
    // The version is percent-encoded, so a space or an & in it cannot break or add parameters;
    // "1.0 b" becomes version=1.0%20b&app=qv.
    return QByteArrayLiteral("version=") + QUrl::toPercentEncoding(appVersion) +
           QByteArrayLiteral("&app=qv");
}

HttpRequest probe(const Settings& settings) { return get(settings.probeUrl); }

HttpRequest status(const Settings& settings, const QString& appVersion)
{
    // fromLatin1 loses nothing here, since percent-encoded output is plain ASCII.
    return get(base(settings) + QStringLiteral("/status?") +
               QString::fromLatin1(statusParameters(appVersion)));
}

HttpRequest statusPost(const Settings& settings, const QString& appVersion)
{
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(base(settings) + QStringLiteral("/status-post"), QUrl::StrictMode);
    request.contentType = "application/x-www-form-urlencoded";
    request.body = statusParameters(appVersion);
    return request;
}

HttpRequest serverText(const Settings& settings, int number)
{
    switch (number) {
        case 1:
            return get(base(settings) + QStringLiteral("/texts/update"));
        case 2:
            return get(base(settings) + QStringLiteral("/texts/maintenance"));
        default:
            return get(QString());
    }
}

HttpRequest links(const Settings& settings)
{
    return get(base(settings) + QStringLiteral("/links?app=qv"));
}

}  // namespace qv::ServiceRequests
