// Where a top-level window's frame goes when it is placed by its content.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/widgets/WindowPlacement.h"

#include <optional>
#include <vector>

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

namespace {

// One look at the window: where its content stands, its frame's thickness,
// and where the follower moves the content (nothing: it stays).
struct Look {
  QPoint content;
  QMargins margins;
  std::optional<QPoint> moveTo;
};

struct FollowCase {
  const char* name;
  std::vector<Look> looks;
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class FrameFollowing : public testing::TestWithParam<FollowCase> {};

TEST_P(FrameFollowing, PutsTheFrameOnScreenWheneverItIsFramedUntilTheUserMovesIt) {
  const QRect available(0, 0, 1440, 900);
  WindowPlacement::FrameFollower follower(15);
  int step = 0;
  for (const Look& look : GetParam().looks) {
    EXPECT_EQ(follower.observe(QRect(look.content, QSize(257, 372)), look.margins, available), look.moveTo)
        << "look " << step;
    ++step;
  }
}

const QMargins kUnframed;
const QMargins kOpenbox(1, 20, 1, 1);

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameFollowing,
    testing::Values(
        // The window manager starts long after the window was shown, keeps
        // the content where it stood and puts the title bar above the
        // screen: the frame comes down onto it.
        FollowCase{"FramedLate",
                   {{{15, 0}, kUnframed, {}}, {{15, 0}, kUnframed, {}}, {{15, 0}, kOpenbox, QPoint(15, 20)},
                    {{15, 20}, kOpenbox, {}}}},
        // Framed before the first look: placed at once.
        FollowCase{"FramedAtOnce", {{{15, 0}, kOpenbox, QPoint(15, 20)}, {{15, 20}, kOpenbox, {}}}},
        // A window manager that keeps the frame where the content stood moves
        // the content right and down; the content's left edge goes back to 15.
        FollowCase{"FrameWhereTheContentStood", {{{15, 0}, kUnframed, {}}, {{16, 20}, kOpenbox, QPoint(15, 20)}}},
        // A window manager replacing another draws a taller title bar.
        FollowCase{"ReplacedByATallerFrame",
                   {{{15, 0}, kUnframed, {}},
                    {{15, 0}, kOpenbox, QPoint(15, 20)},
                    {{15, 20}, kOpenbox, {}},
                    {{15, 20}, kUnframed, {}},
                    {{15, 20}, QMargins(4, 30, 4, 4), QPoint(15, 30)}}},
        // Unframed, only the program or Qt moves the window: still followed.
        FollowCase{"MovedBeforeFramed",
                   {{{15, 0}, kUnframed, {}}, {{15, 5}, kUnframed, {}}, {{15, 5}, kOpenbox, QPoint(15, 20)}}},
        // Framed where the whole frame is on the screen: it stays.
        FollowCase{"FrameAlreadyOnScreen", {{{15, 40}, kUnframed, {}}, {{15, 40}, kOpenbox, {}}}},
        // Dragged by the user: left where the user put it, also when a window
        // manager frames it anew.
        FollowCase{"MovedByTheUser",
                   {{{15, 0}, kOpenbox, QPoint(15, 20)},
                    {{15, 20}, kOpenbox, {}},
                    {{300, 200}, kOpenbox, {}},
                    {{300, 200}, kUnframed, {}},
                    {{300, 10}, QMargins(4, 30, 4, 4), {}}}}),
    [](const testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// One of the X events the frame watch follows, as the X server hands it to
// Qt; put through the application's native event filters the way Qt puts
// it (the offscreen platform has no X server to send any).
struct XEventCase {
  const char* name;
  uint8_t responseType;
};

void PrintTo(const XEventCase& c, std::ostream* os) { *os << c.name; }

void deliver(const XEventCase& c, const QWidget& window) {
  const auto about = static_cast<xcb_window_t>(window.windowHandle()->winId());
  // X events are 32 bytes; the structs hold only the first of them.
  union {
    xcb_generic_event_t generic;
    xcb_configure_notify_event_t configure;
    xcb_property_notify_event_t property;
    char bytes[32];
  } event{};
  event.generic.response_type = c.responseType;
  if ((c.responseType & 0x7f) == XCB_CONFIGURE_NOTIFY)
    event.configure.event = event.configure.window = about;
  else
    event.property.window = about;
  qintptr result = 0;
  QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event.generic, &result);
  // The watch looks once the event loop has turned.
  QCoreApplication::processEvents();
}

class FrameWatch : public testing::TestWithParam<XEventCase> {};

// Each event that may have framed the window anew asks for a look at its
// frame. One that comes while the window is hidden finds nothing to look at,
// and the events that come once it is shown are followed all the same.
TEST_P(FrameWatch, FollowsTheFrameAfterEachEventAlsoOnceOneCameWhileTheWindowWasHidden) {
  QWidget window;
  const QRect available = window.screen()->availableGeometry();
  // The frame past the screen's bottom edge, where a look pulls it up.
  window.setGeometry(QRect(QPoint(15, available.bottom() - 50), QSize(200, 100)));
  window.winId();  // an X window, not shown yet
  WindowPlacement::placeByContentLeft(&window, 15);
  deliver(GetParam(), window);

  window.show();
  ASSERT_EQ(window.geometry().top(), available.bottom() - 50) << "looked at before an event asked";
  deliver(GetParam(), window);
  const QRect frame = window.geometry().marginsAdded(window.windowHandle()->frameMargins());
  EXPECT_TRUE(available.contains(frame)) << "frame at (" << frame.left() << ", " << frame.top() << "), "
                                         << frame.width() << " x " << frame.height();
  EXPECT_EQ(window.geometry().left(), 15);
}

INSTANTIATE_TEST_SUITE_P(
    Events, FrameWatch,
    testing::Values(XEventCase{"ConfigureNotify", XCB_CONFIGURE_NOTIFY},
                    // What a window manager sends after moving a frame
                    // without resizing the window (ICCCM 4.1.5): marked as
                    // sent by a client.
                    XEventCase{"SyntheticConfigureNotify", XCB_CONFIGURE_NOTIFY | 0x80},
                    XEventCase{"PropertyNotify", XCB_PROPERTY_NOTIFY}),
    [](const testing::TestParamInfo<XEventCase>& info) { return std::string(info.param.name); });

}  // namespace
