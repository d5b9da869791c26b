#include "pictures/Pictures.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace qv {
namespace Pictures {

QString path(const QString& name) { return QStringLiteral(":/assets/%1.svg").arg(name); }

QPixmap pixmap(const QString& name, const QSize& size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture(size * ratio);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(path(name));
    // A picture drawn for other proportions (the logo in a square) is centred, not stretched.
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    if (renderer.isValid()) {
        QPainter painter(&picture);
        renderer.render(&painter);
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QIcon icon(const QString& name) { return QIcon(path(name)); }

namespace {

// Wine's Tahoma has the metrics of the real one; Debian ships it outside the
// font path (fonts-wine), so it is loaded by hand when no Tahoma is installed.
void loadMetricCompatibleTahoma()
{
    static const bool loaded = [] {
        if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return true;
        for (const char* file :
             {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        return QFontDatabase::hasFamily(QStringLiteral("Tahoma"));
    }();
    Q_UNUSED(loaded);
}

QFont designed(const QString& family, const QStringList& fallbacks, double points)
{
    if (family == QLatin1String("Tahoma") &&
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        loadMetricCompatibleTahoma();
    QFont font(family);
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
