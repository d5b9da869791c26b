#include "dialogs/Placement.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct PlacementCase {
    const char* name;
    QSize mainWindow;
    QSize own;
    int raiseTwips;
    QPoint expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

// Twips: 1050 above the middle is 70 px; 1550 is 103.33 px.
const PlacementCase kPlacementCases[] = {
    {"language window on a maximised 1920x1040 frame", {1920, 1040}, {303, 144}, 1050, {809, 378}},
    {"odd halves round once, at the end", {1325, 701}, {304, 145}, 1050, {511, 208}},
    {"about window, raised further", {1324, 700}, {381, 347}, 1550, {472, 73}},
    // A main window smaller than the side window pushes it off the left and top edges.
    {"main window narrower than the side window", {200, 150}, {380, 347}, 1550, {-90, -202}},
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, CentresAcrossTheWidthAndStandsAboveTheMiddle)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(placeAgainstMainWindow(c.mainWindow, c.own, c.raiseTwips), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlacementTest, ::testing::ValuesIn(kPlacementCases));

}  // namespace
}  // namespace qv
