#pragma once

#include <QString>

#include "online/HttpClient.h"

namespace qv {

struct Settings;

// The requests the program makes, one per kind, with their addresses taken from the
// settings (B is the service's base address):
//   probe             GET  <probe page>
//   status            GET  B/status?version=<version>&app=qv
//   status fallback   POST B/status-post   body version=<version>&app=qv
//   update text       GET  B/texts/update
//   maintenance text  GET  B/texts/maintenance
//   link list         GET  B/links?app=qv
namespace ServiceRequests {

HttpRequest probe(const Settings& settings);
HttpRequest status(const Settings& settings, const QString& appVersion);
HttpRequest statusPost(const Settings& settings, const QString& appVersion);
// Text number 1 is the update notice, 2 the maintenance notice; any other number
// gives a request without an address, which fails.
HttpRequest serverText(const Settings& settings, int number);
HttpRequest links(const Settings& settings);

// The two status parameters, form-encoded: "version=<version>&app=qv".
QByteArray statusParameters(const QString& appVersion);

}  // namespace ServiceRequests

}  // namespace qv
