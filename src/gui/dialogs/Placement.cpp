#include "dialogs/Placement.h"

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

}  // namespace qv
