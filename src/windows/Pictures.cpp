/*
 * Loads the program's SVG pictures from the Qt resources, either as icons or as pixmaps drawn for
 * the screen's pixel density. It also builds two fonts, each with fallback families for systems
 * that lack the named one.
 */
#include "windows/Pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace qv {
namespace Pictures {

QString path(const QString& name) { return QStringLiteral(":/assets/%1.svg").arg(name); }

QPixmap pixmap(const QString& name, const QSize& size)
{
    // Without an application object, the ratio is 1. A 16×16 request at ratio 2 draws into 32×32
    // device pixels, then marks the pixmap with the ratio so it still lays out as 16×16.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture(size * ratio);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(path(name));
    // A picture drawn for other proportions (the logo in a square) is centred, not stretched.
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    // A missing or unreadable SVG gives a transparent pixmap of the requested size rather than an
    // error.
    if (renderer.isValid()) {
        QPainter painter(&picture);
        renderer.render(&painter);
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QIcon icon(const QString& name) { return QIcon(path(name)); }

namespace {

QFont designed(const QString& family, const QStringList& fallbacks, double points)
{
    QFont font(family);
    // The families are tried in order, with the named one first and then each fallback.
    font.setFamilies(QStringList{family} + fallbacks);
    font.setPointSizeF(points);
    return font;
}

}  // namespace

QFont tahoma(double points)
{
    return designed(QStringLiteral("Tahoma"),
                    {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                     QStringLiteral("Sans Serif")},
                    points);
}

QFont verdana(double points)
{
    return designed(QStringLiteral("Verdana"),
                    {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                     QStringLiteral("Sans Serif")},
                    points);
}

}  // namespace Pictures
}  // namespace qv
