#include "console/ConsoleLayout.h"

#include <cmath>

#include "main/Twips.h"

namespace qv {
namespace ConsoleLayout {

QRectF loadGeometry(double mainWidth, double mainHeight)
{
    const double width = kDesignWidth;
    double height = kDesignHeight;
    if (mainHeight > kTallMainWindow) height = mainHeight - 2500;
    const double left = mainWidth / 2 - width / 2;
    const double top = mainHeight / 2 - 1050 - height / 2;
    return QRectF(left, top, width, height);
}

QRect loadGeometryPixels(const QSize& mainOuterSizePixels)
{
    const QRectF t =
        loadGeometry(twips(mainOuterSizePixels.width()), twips(mainOuterSizePixels.height()));
    auto toPixels = [](double value) {
        return static_cast<int>(std::lround(value / kTwipsPerPixel));
    };
    return QRect(toPixels(t.left()), toPixels(t.top()), toPixels(t.width()), toPixels(t.height()));
}

Fitted resized(Fitted f, int outerWidth, int outerHeight)
{
    const int width = outerWidth - 1900;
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
