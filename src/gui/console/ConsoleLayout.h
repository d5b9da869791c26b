#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>

class QWidget;

namespace qv {

// The console window's geometry in twips (15 twips per pixel).
namespace ConsoleLayout {

// Design sizes of the window and of its controls.
constexpr int kDesignWidth = 19320;
constexpr int kDesignHeight = 8850;
constexpr int kTallMainWindow = 11000;  // above this the console takes the main window's height
constexpr int kConsoleLeft = 1710;
constexpr int kConsoleTop = 120;

// Where the window goes when it loads, as left, top, width, height of its outer
// frame in the main window, from the main window's outer size. Exact divisions.
QRectF loadGeometry(double mainWidth, double mainHeight);
// The same in pixels, from and to pixel sizes.
QRect loadGeometryPixels(const QSize& mainOuterSizePixels);
// `wanted` (in the main window's client area) moved and, where it is larger,
// shrunk so that all of it lies within an area of `area`'s size: a console
// opened on a small screen keeps its scroll bars and title bar in reach. A
// window that fits keeps its place and size. Pure arithmetic in the
// device-independent pixels Qt lays windows out in, so it holds alike at any
// device pixel ratio.
QRect clampedToArea(const QRect& wanted, const QSize& area);
// From now on, whenever `area` changes size (the main window maximised late, or
// made smaller), moves and shrinks `window` (a child of `area`) as little as
// needed to keep it wholly inside. Ends with either of them.
void keepWithin(QWidget* window, QWidget* area);

// The five values that follow the window's size.
struct Fitted {
    int consoleWidth = 17295;  // txtConsole
    int consoleHeight = 8175;
    int logoTop = 6780;   // il1
    int videoTop = 7320;  // PictureYoutube
    int videoLeft = 13680;
    bool operator==(const Fitted& o) const
    {
        return consoleWidth == o.consoleWidth && consoleHeight == o.consoleHeight &&
               logoTop == o.logoTop && videoTop == o.videoTop && videoLeft == o.videoLeft;
    }
};

// Fits `current` to an outer size W x H, value by value in order; a value that
// would be a negative size stops there, keeping what was already set.
Fitted resized(Fitted current, int outerWidth, int outerHeight);

}  // namespace ConsoleLayout

}  // namespace qv
