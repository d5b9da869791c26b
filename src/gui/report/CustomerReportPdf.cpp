/*
 * Turns report HTML into an A4 PDF held in memory. The text document holds images, not inline SVG,
 * so the first svg element is rendered into an image at twice its own size, added as a document
 * resource under a fixed name, and replaced by an img tag that shows it at its own size. The
 * document then prints itself into a PDF writer on a buffer over the returned bytes.
 */
#include "report/CustomerReportPdf.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QUrl>

namespace qv {

namespace {

const QUrl kTimelineName(QStringLiteral("qv-timeline"));

// Draws the page's first inline SVG into a picture the document can hold and
// puts an image in its place.
QString withTimelineAsPicture(const QString& html, QTextDocument& document)
{
    // The lazy match ends at the first closing tag and also takes the whitespace after it;
    // DotMatchesEverything lets it span lines.
    static const QRegularExpression svgElement(QStringLiteral("<svg\\b.*?</svg>\\s*"),
                                               QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch found = svgElement.match(html);
    if (!found.hasMatch()) return html;
    QSvgRenderer renderer(found.captured(0).toUtf8());
    // SVG that does not parse leaves the page unchanged.
    if (!renderer.isValid()) return html;
    const QSize size = renderer.defaultSize();
    // Twice the default size, e.g. 400x100 renders to 800x200 and is shown at 400x100, so it
    // prints sharper.
    QImage picture(size * 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    // Added before setHtml runs, since this whole function is evaluated as setHtml's argument.
    document.addResource(QTextDocument::ImageResource, kTimelineName, picture);
    QString page = html;
    page.replace(found.capturedStart(0), found.capturedLength(0),
                 QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>\n")
                     .arg(kTimelineName.toString())
                     .arg(size.width())
                     .arg(size.height()));
    return page;
}

}  // namespace

QByteArray customerReportPdf(const QString& html)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(150);
        QTextDocument document;
        document.setHtml(withTimelineAsPicture(html, document));
        document.print(&writer);
    }
    return bytes;
}

}  // namespace qv
