#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The report's HTML page (see customerReportHtml) printed as a PDF document on
// A4, its inline timeline drawn as a picture, since Qt's rich text has no SVG.
QByteArray customerReportPdf(const QString& html);

}  // namespace qv
