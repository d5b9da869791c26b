#pragma once

#include <QString>

namespace qv {

// Addresses the program talks to. Defaults are fixed at build time; the two
// service addresses may be replaced from the environment.
struct Settings {
    QString serviceUrl;    // base address of the web service, no trailing slash
    QString probeUrl;      // the internet probe page
    QString analysisSite;  // host of the online log-analysis site (title, usage text, toolbar)
    QString productSite;   // the product's web site (server-failure text)
    // Saved capture journals older than this, or the oldest saved ones beyond this
    // total, are removed at start-up; unsaved ones only when the user says so.
    int journalMaxAgeDays = 30;
    qint64 journalMaxTotalBytes = qint64(2) * 1024 * 1024 * 1024;

    // Build-time defaults, then QUILLON_SERVICE_URL and QUILLON_PROBE_URL when set.
    static Settings fromEnvironment();
    static Settings defaults();
};

}  // namespace qv
