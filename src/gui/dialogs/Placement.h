#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace qv {

// How far above the main window's vertical middle a side window stands (twips, added to
// half its own height).
constexpr int kLanguageWindowRaise = 1050;
constexpr int kAboutWindowRaise = 1050 + 500;

// Where a side window goes in screen coordinates: centred across the main window's width,
// `raiseTwips` plus half its own height above the main window's vertical middle. Only the
// two outer sizes (device-independent pixels) count, not where the main window stands, so a
// main window filling the screen from its top-left corner gets the window centred across it.
QPoint placeAgainstMainWindow(const QSize& mainWindowOuter, const QSize& ownOuter, int raiseTwips);

// Makes `window` a side window of its parent's window: the window system keeps
// it above that window (transient for it), and Escape closes it.
void makeSideWindow(QWidget* window);

}  // namespace qv
