/*
 * Builds the program's settings from values fixed at build time. The service and probe URLs can be
 * overridden from the environment.
 */
#include "system/Settings.h"

#include <QtGlobal>

namespace qv {

Settings Settings::defaults()
{
    Settings s;
    s.serviceUrl = QStringLiteral(QUILLON_DEFAULT_SERVICE_URL);
    s.probeUrl = QStringLiteral(QUILLON_DEFAULT_PROBE_URL);
    s.analysisSite = QStringLiteral(QUILLON_ANALYSIS_SITE);
    s.productSite = QStringLiteral(QUILLON_PRODUCT_SITE);
    return s;
}

Settings Settings::fromEnvironment()
{
    Settings s = defaults();
    const QString service = qEnvironmentVariable("QUILLON_SERVICE_URL");
    // An empty or unset variable keeps the default. Trailing slashes are stripped from the service
    // URL, so a value ending in "//" loses both; the probe URL is used as given.
    if (!service.isEmpty()) {
        s.serviceUrl = service;
        while (s.serviceUrl.endsWith(QLatin1Char('/'))) s.serviceUrl.chop(1);
    }
    const QString probe = qEnvironmentVariable("QUILLON_PROBE_URL");
    if (!probe.isEmpty()) s.probeUrl = probe;
    return s;
}

}  // namespace qv
