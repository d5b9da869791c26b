/*
 * Prints a one-boot report's HTML through customerReportPdf and checks that the bytes form a PDF
 * holding an image object. It then checks that plain HTML without a timeline yields a PDF with no
 * image.
 */
#include <gtest/gtest.h>

#include "report/CustomerReport.h"
#include "report/CustomerReportPdf.h"

using namespace qv;

TEST(CustomerReportPdf, PrintsThePageWithItsTimelineAsAPicture)
{
    CustomerReport report;
    report.port = QStringLiteral("ttyUSB0");
    CustomerReport::Boot boot;
    boot.lengthSeconds = 10;
    report.boots = {boot};
    CustomerReportWords words;
    words.boot = QStringLiteral("Boot %1");
    const QString html = customerReportHtml(report, words, QStringLiteral("en"));

    const QByteArray pdf = customerReportPdf(html);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // Trimmed first because trailing whitespace may follow the end-of-file marker.
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_TRUE(pdf.contains("/Subtype /Image"));

    // A page without a timeline prints without a picture.
    const QByteArray plain = customerReportPdf(QStringLiteral("<p>ttyUSB0</p>"));
    EXPECT_TRUE(plain.startsWith("%PDF-"));
    EXPECT_FALSE(plain.contains("/Subtype /Image"));
}
