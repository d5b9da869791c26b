#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qv {

// Our pictures (SVG, compiled in as :/assets/<name>.svg) and the designed fonts.
namespace Pictures {

QString path(const QString& name);
// Renders the picture at `size` device-independent pixels, sharp on high-DPI screens.
QPixmap pixmap(const QString& name, const QSize& size);
QIcon icon(const QString& name);

// Tahoma and Verdana where installed, metric-compatible families otherwise.
QFont tahoma(double points);
QFont verdana(double points);

}  // namespace Pictures

}  // namespace qv
