#include "dialogs/Placement.h"

#include <QShortcut>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include "main/Twips.h"

namespace qv {

QPoint placeAgainstMainWindow(const QSize& mainWindowOuter, const QSize& ownOuter, int raiseTwips)
{
    // Exact halves, rounded once at the end, as the designed twips values would be.
    const double left = mainWindowOuter.width() / 2.0 - ownOuter.width() / 2.0;
    const double top = mainWindowOuter.height() / 2.0 - double(raiseTwips) / kTwipsPerPixel -
                       ownOuter.height() / 2.0;
    return QPoint(qRound(left), qRound(top));
}

void makeSideWindow(QWidget* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
    QWidget* parent = window->parentWidget();
    if (!parent) return;
    window->winId();  // the native window exists from now on
    if (QWindow* own = window->windowHandle()) {
        parent->window()->winId();
        own->setTransientParent(parent->window()->windowHandle());
    }
}

}  // namespace qv
