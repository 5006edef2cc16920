// Where a top-level window's frame goes when it is placed by its content.
#include <gtest/gtest.h>

#include "platform/widgets/WindowPlacement.h"

namespace {

struct PlacementCase {
  const char* name;
  int contentLeft;
  QRect frame;       // as the window manager first framed it
  QMargins margins;  // left, top (title bar), right, bottom
  QPoint expected;
};

class FrameTopLeft : public testing::TestWithParam<PlacementCase> {};

TEST_P(FrameTopLeft, KeepsTheContentLeftAndTheFrameOnScreen) {
  const PlacementCase& c = GetParam();
  const QRect available(0, 0, 1440, 900);
  EXPECT_EQ(WindowPlacement::frameTopLeft(c.contentLeft, c.frame, c.margins, available), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTopLeft,
    testing::Values(
        // Content put at the screen's top edge: the title bar comes down onto
        // the screen, the content's left edge stays at 15.
        PlacementCase{"TitleBarAboveTheScreen", 15, QRect(14, -20, 259, 393), QMargins(1, 20, 1, 1), QPoint(14, 0)},
        // The frame placed at 15 instead of the content: moved left by its border.
        PlacementCase{"FrameAtTheLeftEdgeInstead", 15, QRect(15, 40, 259, 393), QMargins(2, 20, 2, 2), QPoint(13, 40)},
        // A border wider than the left edge asks: the frame stops at the screen.
        PlacementCase{"BorderWiderThanTheLeft", 15, QRect(0, 0, 259, 393), QMargins(20, 20, 20, 20), QPoint(0, 0)},
        // Below and right of the screen: pulled back onto it.
        PlacementCase{"PastTheBottom", 15, QRect(14, 800, 259, 393), QMargins(1, 20, 1, 1), QPoint(14, 507)},
        PlacementCase{"NoFrame", 15, QRect(15, 0, 257, 372), QMargins(), QPoint(15, 0)}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

}  // namespace
