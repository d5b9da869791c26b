/*
 * Checks the SVG pictures that Pictures looks up by name. Each path must load as a valid SVG whose
 * default size is the one listed for it, and drawing it at that size through Pictures::pixmap must
 * leave at least one pixel not transparent. A second test checks that pixmap keeps a picture's
 * proportions in a box of another shape and centres it. A third checks that an unknown name gives
 * a transparent, non-null image instead of failing.
 */
#include "pictures/Pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSvgRenderer>

namespace qv {
namespace {

// Every picture other parts of the program ask for by name, at the size it is drawn for.
struct PictureCase {
    const char* name;
    // The default size the SVG itself must declare, which is also the size the picture is drawn at
    // here.
    QSize designed;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, ExistsAndIsDrawnForItsSize)
{
    QSvgRenderer renderer(Pictures::path(QLatin1String(GetParam().name)));
    ASSERT_TRUE(renderer.isValid()) << GetParam().name;
    EXPECT_EQ(renderer.defaultSize(), GetParam().designed) << GetParam().name;
    // Something is drawn: not every pixel is transparent.
    const QImage image = Pictures::pixmap(QLatin1String(GetParam().name), GetParam().designed)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    bool drawn = false;
    // Both loops stop at the first pixel with any opacity.
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) != 0;
    EXPECT_TRUE(drawn) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Assets, PictureTest,
    ::testing::Values(PictureCase{"icon", {48, 48}}, PictureCase{"logo", {460, 431}},
                      PictureCase{"banner", {383, 59}}, PictureCase{"tb-connect", {40, 40}},
                      PictureCase{"tb-console", {40, 40}}, PictureCase{"tb-language", {40, 40}},
                      PictureCase{"tb-site", {40, 40}}, PictureCase{"tb-about", {40, 40}},
                      PictureCase{"refresh", {16, 16}}, PictureCase{"zoom-in", {33, 33}},
                      PictureCase{"zoom-out", {33, 33}}, PictureCase{"dot-white", {13, 13}},
                      PictureCase{"dot-green", {13, 13}}, PictureCase{"flag-br", {30, 30}},
                      PictureCase{"flag-uk", {30, 30}}, PictureCase{"flag-es", {30, 30}},
                      PictureCase{"video", {321, 33}}, PictureCase{"social", {24, 24}},
                      PictureCase{"social-frame", {233, 25}}, PictureCase{"video-site", {90, 20}},
                      PictureCase{"ok-mark", {16, 16}}, PictureCase{"no-mark", {16, 16}},
                      PictureCase{"side-picture", {57, 33}}));

TEST(PicturesTest, APictureDrawnIntoABoxOfOtherProportionsIsCentredNotStretched)
{
    // The banner (383 x 59) in a square: a band across the middle, empty above and below.
    const QImage square = Pictures::pixmap(QStringLiteral("banner"), QSize(100, 100))
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    // The pixmap may be made at the screen's device pixel ratio, so its pixel size is the
    // requested size times that ratio.
    ASSERT_EQ(square.size(), QSize(100, 100) * square.devicePixelRatio());
    const int h = square.height();
    const int w = square.width();
    // Scaled to width 100, the banner is 59 x 100 / 383 ≈ 15.4 high and centred at about rows 42
    // to 58; rows 10 and 89 lie outside that band, row 50 inside it.
    EXPECT_EQ(qAlpha(square.pixel(w / 2, h / 10)), 0);
    EXPECT_EQ(qAlpha(square.pixel(w / 2, h - 1 - h / 10)), 0);
    EXPECT_EQ(qAlpha(square.pixel(w / 2, h / 2)), 255);
    EXPECT_EQ(qAlpha(square.pixel(1, h / 2)), 255) << "the band spans the whole width";
}

TEST(PicturesTest, AMissingPictureDrawsNothingAndDoesNotFail)
{
    const QImage image =
        Pictures::pixmap(QStringLiteral("no-such-picture"), QSize(10, 10)).toImage();
    // A null image here would mean pixmap failed instead of drawing nothing.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
}

}  // namespace
}  // namespace qv
