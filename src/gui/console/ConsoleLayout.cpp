/*
 * Turns the main window's size into the console window's first rectangle, worked in twips and then
 * rounded to pixels. It keeps the window inside its parent area as that area changes size, and
 * refits the inner controls to a new outer size. All of it is plain arithmetic except the keeper,
 * an event filter owned by the window.
 */
#include "console/ConsoleLayout.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "main/Twips.h"

namespace qv {
namespace ConsoleLayout {

QRectF loadGeometry(double mainWidth, double mainHeight)
{
    const double width = kDesignWidth;
    double height = kDesignHeight;
    // For example, a main window 12000 twips high gives a console 9500 high. At 11000 or less the
    // design height of 8850 stays.
    if (mainHeight > kTallMainWindow) height = mainHeight - 2500;
    const double left = mainWidth / 2 - width / 2;
    // A 30000 x 12000 main window gives left 15000 - 9660 = 5340 and top 6000 - 1050 - 4750 = 200.
    const double top = mainHeight / 2 - 1050 - height / 2;
    return QRectF(left, top, width, height);
}

QRect loadGeometryPixels(const QSize& mainOuterSizePixels)
{
    const QRectF t =
        loadGeometry(twips(mainOuterSizePixels.width()), twips(mainOuterSizePixels.height()));
    auto toPixels = [](double value) {
        // Rounds to the nearest pixel: 5340 twips at 15 per pixel is 356 pixels.
        return static_cast<int>(std::lround(value / kTwipsPerPixel));
    };
    return QRect(toPixels(t.left()), toPixels(t.top()), toPixels(t.width()), toPixels(t.height()));
}

QRect clampedToArea(const QRect& wanted, const QSize& area)
{
    if (area.width() <= 0 || area.height() <= 0) return wanted;
    const int width = std::min(wanted.width(), area.width());
    const int height = std::min(wanted.height(), area.height());
    // The size is cut first, so the clamp range is never inverted: a rectangle at x 900 and 400
    // wide, in a 1000-wide area, lands at x 600.
    const int left = std::clamp(wanted.left(), 0, area.width() - width);
    const int top = std::clamp(wanted.top(), 0, area.height() - height);
    return QRect(left, top, width, height);
}

namespace {

class AreaKeeper : public QObject {
public:
    // Parented to the window, so it is deleted along with it. The QPointer fields go null if
    // either widget is deleted first, and the filter always returns false, so the area still
    // handles its own resize.
    AreaKeeper(QWidget* window, QWidget* area) : QObject(window), m_window(window), m_area(area)
    {
        area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_area && event->type() == QEvent::Resize && m_window &&
            m_window->isVisible() && !m_window->isMaximized() && !m_window->isMinimized()) {
            const QRect inside = clampedToArea(m_window->geometry(), m_area->size());
            if (inside != m_window->geometry()) m_window->setGeometry(inside);
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_area;
};

}  // namespace

void keepWithin(QWidget* window, QWidget* area)
{
    if (window && area) new AreaKeeper(window, area);
}

Fitted resized(Fitted f, int outerWidth, int outerHeight)
{
    const int width = outerWidth - 1900;
    // With an outer size of 19000 x 500, the width becomes 17100, then the height would be -70, so
    // the logo and video keep their old places. With 20000 x 9000, the logo top is 6900 and the
    // video top is 7400.
    if (width < 0) return f;
    f.consoleWidth = width;
    const int height = outerHeight - 570;
    if (height < 0) return f;
    f.consoleHeight = height;
    f.logoTop = outerHeight - 2100;
    f.videoTop = f.logoTop + 500;
    f.videoLeft = kConsoleLeft + 300;
    return f;
}

}  // namespace ConsoleLayout
}  // namespace qv
