#pragma once

#include <QtGlobal>

namespace qv {

// Window geometry is designed in twips: 15 twips make one device-independent pixel.
constexpr int kTwipsPerPixel = 15;

constexpr int px(int twips)
{
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

constexpr int twips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace qv
