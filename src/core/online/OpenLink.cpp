/*
 * Turns a link text into an http or https QUrl that has a host, and hands only such an address to
 * the platform shell's opener.
 */
#include "online/OpenLink.h"

#include "system/Program.h"

namespace qv {

std::optional<QUrl> openableLink(const QString& target)
{
    // StrictMode leaves malformed input invalid instead of repairing it, so such a link is
    // rejected.
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    if (url.host().isEmpty()) return std::nullopt;
    return url;
}

void OpenLink(Program& program, const QString& target)
{
    if (const std::optional<QUrl> url = openableLink(target)) program.platform.shell.openUrl(*url);
}

}  // namespace qv
