/*
 * Renders a CustomerReport as one HTML page and as an SVG timeline. customerReportHtml writes the
 * page head with its inline style, a facts table and the optional restart sentence. It then embeds
 * customerReportTimelineSvg at 720 by 48, adds a section for each boot and its events, and closes
 * with the database line. Every text from the report or the words goes through escaped before it
 * enters the markup, and times are printed by reportSeconds. The timeline multiplies every x
 * position by width over timelineLength, so bars and marks share one axis measured from the
 * capture's first byte.
 */
#include "report/CustomerReport.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Qt escapes the characters that would break markup, so callers pass raw text everywhere below.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Builds one row of the facts table; both label and value are escaped here, so callers must pass
// them unescaped.
QString fact(const QString& label, const QString& value)
{
    return QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(escaped(label), escaped(value));
}

// Fixed notation with one decimal keeps SVG attributes free of exponents, e.g. 12.345 becomes
// "12.3".
QString svgNumber(double value) { return QString::number(value, 'f', 1); }

// Where the capture ends on the timeline: the end of its last boot, or its
// last mark when a mark lies beyond (never zero, so that nothing divides by it).
double timelineLength(const CustomerReport& report)
{
    // Example: a boot at 0 lasting 10, a boot at 12 lasting 5 and a mark at 20 give an end of 20.
    double end = 0;
    for (const CustomerReport::Boot& boot : report.boots) {
        end = std::max(end, boot.startSeconds + boot.lengthSeconds);
        for (const CustomerReport::Event& event : boot.events)
            for (double at : event.firedAt) end = std::max(end, at);
    }
    // An empty report, or one whose ends are all zero, yields 1, so the scale becomes the width
    // itself.
    return end > 0 ? end : 1;
}

}  // namespace

QString reportSeconds(double seconds)
{
    // Negative, NaN and infinite inputs all print as "+0.000"; 1.23456 prints as "+1.235".
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    return QLatin1Char('+') + QString::number(seconds, 'f', 3);
}

QString customerReportTimelineSvg(const CustomerReport& report, int width, int height)
{
    const double length = timelineLength(report);
    // Pixels per second: a width of 720 over a length of 20 gives 36, so a boot starting at 12 s
    // is drawn at x 432.
    const double scale = width / length;
    // The bars fill the middle half of the height: for a height of 48, the top is 12 and the bar
    // height is 24.
    const double barTop = height * 0.25;
    const double barHeight = height * 0.5;
    QString svg = QStringLiteral(
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                      "viewBox=\"0 0 %1 %2\" role=\"img\">\n")
                      .arg(width)
                      .arg(height);
    for (int i = 0; i < report.boots.size(); ++i) {
        const CustomerReport::Boot& boot = report.boots.at(i);
        // A boot too short to see still gets a sliver.
        const double barWidth = std::max(2.0, boot.lengthSeconds * scale - 2);
        // Subtracting 2 leaves a gap between neighbouring bars; a 0.01 s boot at 36 px/s would get
        // -1.64 and is raised to 2. Fills alternate by index so adjacent boots stay apart.
        svg += QStringLiteral(
                   "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\">"
                   "<title>%6</title></rect>\n")
                   .arg(svgNumber(boot.startSeconds * scale), svgNumber(barTop),
                        svgNumber(barWidth), svgNumber(barHeight),
                        i % 2 ? QStringLiteral("#7fa7d9") : QStringLiteral("#4f7fbf"),
                        escaped(reportSeconds(boot.startSeconds)));
        for (const CustomerReport::Event& event : boot.events) {
            // Each firing time becomes its own vertical line from y 2 to height minus 2, titled
            // with the heading and the time; marks are placed by time alone, not clamped to their
            // boot's bar.
            for (double at : event.firedAt)
                svg += QStringLiteral(
                           "<line x1=\"%1\" x2=\"%1\" y1=\"2\" y2=\"%2\" stroke=\"#c0392b\" "
                           "stroke-width=\"2\"><title>%3 %4</title></line>\n")
                           .arg(svgNumber(at * scale), svgNumber(height - 2),
                                escaped(event.heading), escaped(reportSeconds(at)));
        }
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}

QString customerReportHtml(const CustomerReport& report, const CustomerReportWords& words,
                           const QString& languageTag)
{
    // The page's locale formats the capture date and the byte count, so they follow languageTag
    // rather than the system.
    const QLocale locale(languageTag);
    QString html;
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<title>%2</title>\n")
                .arg(escaped(languageTag), escaped(words.title));
    html += QStringLiteral(
        "<style>\nbody{font-family:sans-serif;margin:2em;color:#222}\n"
        "table.facts th{text-align:left;padding-right:1em}\n"
        "div.event{margin:0 0 1em 1em}\npre{background:#f4f4f4;padding:.5em;white-space:pre-wrap}\n"
        "h3{margin-bottom:.2em}\n</style>\n</head>\n<body>\n");
    html += QStringLiteral("<h1>%1</h1>\n<table class=\"facts\">\n").arg(escaped(words.title));
    html += fact(words.captureStart, locale.toString(report.captureStart, QLocale::LongFormat));
    html += fact(words.port, report.port);
    html += fact(words.model, report.model);
    // The byte count uses the locale's digit grouping, e.g. 1234567 prints as "1,234,567" under an
    // English tag.
    html += fact(words.size, locale.toString(report.bytes) + QLatin1Char(' ') + words.bytes);
    html += fact(words.boots, QString::number(report.boots.size()));
    html += QStringLiteral("</table>\n");
    // Written only when the value is set; 12.5 becomes "12.500 s", which replaces %1 in
    // words.restartsEvery.
    if (report.medianRestartSeconds)
        html +=
            QStringLiteral("<p>%1</p>\n")
                .arg(escaped(words.restartsEvery.arg(
                    QString::number(*report.medianRestartSeconds, 'f', 3) + QStringLiteral(" s"))));
    // The SVG is inserted as markup, not escaped, because it escapes its own texts.
    html += customerReportTimelineSvg(report, 720, 48);

    for (int i = 0; i < report.boots.size(); ++i) {
        const CustomerReport::Boot& boot = report.boots.at(i);
        // Boots are numbered from 1 for the reader: index 0 fills %1 with 1.
        html += QStringLiteral("<h2>%1</h2>\n").arg(escaped(words.boot.arg(i + 1)));
        // The pieces are joined raw and escaped once at 115; negative lengths print as 0.000.
        QString facts = words.start + QStringLiteral(": ") + reportSeconds(boot.startSeconds) +
                        QStringLiteral(" \u00b7 ") + words.length + QStringLiteral(": ") +
                        QString::number(std::max(0.0, boot.lengthSeconds), 'f', 3) +
                        QStringLiteral(" s");
        if (!boot.endedBy.isEmpty())
            facts +=
                QStringLiteral(" \u00b7 ") + words.endedBy + QStringLiteral(": ") + boot.endedBy;
        html += QStringLiteral("<p>%1</p>\n").arg(escaped(facts));
        // A boot without events still gets a paragraph, so every heading has a body.
        if (boot.events.isEmpty())
            html += QStringLiteral("<p>%1</p>\n").arg(escaped(words.noEvents));
        for (const CustomerReport::Event& event : boot.events) {
            html +=
                QStringLiteral("<div class=\"event\">\n<h3>%1</h3>\n").arg(escaped(event.heading));
            // Each part, rail and excerpt block is left out when its list is empty.
            if (!event.parts.isEmpty()) {
                html += QStringLiteral("<p>%1</p>\n<ol>\n").arg(escaped(words.parts));
                for (const QString& part : event.parts)
                    html += QStringLiteral("<li>%1</li>\n").arg(escaped(part));
                html += QStringLiteral("</ol>\n");
            }
            if (!event.rails.isEmpty())
                html +=
                    QStringLiteral("<p>%1: %2</p>\n")
                        .arg(escaped(words.rails), escaped(event.rails.join(QStringLiteral(", "))));
            // Excerpt lines are joined with newlines inside pre, so their line breaks survive.
            if (!event.excerpt.isEmpty())
                html += QStringLiteral("<p>%1</p>\n<pre>%2</pre>\n")
                            .arg(escaped(words.excerpt),
                                 escaped(event.excerpt.join(QLatin1Char('\n'))));
            html += QStringLiteral("</div>\n");
        }
    }
    // ISO date form is yyyy-MM-dd; a null date contributes an empty string.
    html += QStringLiteral("<p>%1</p>\n</body>\n</html>\n")
                .arg(escaped(words.database + QStringLiteral(": ") + report.databaseName +
                             QLatin1Char(' ') + report.databaseDate.toString(Qt::ISODate)));
    return html;
}

}  // namespace qv
