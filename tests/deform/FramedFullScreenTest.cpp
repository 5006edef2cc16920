// The deform editor's Full Screen Mode on a real X server, under a window
// manager (tests/support/under-openbox.sh): the window covers the screen
// without its frame, and Escape gives it back its frame, size and place and
// its type, a tool window floating over the palette. The deform and 3D
// shape windows stay over the palette when the palette is raised.
#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <xcb/xcb.h>

#include "deform/TDDeform.h"
#include "effects/EffectChooser.h"
#include "palette/Window1.h"
#include "shapes3d/frm3DShape.h"
#include "support/TestSupport.h"
#include "support/XWindowState.h"

namespace {

using XWindowState::Window;

// Generous: each wait passes as soon as the window manager has done its part.
constexpr int kWaitMs = 60000;

std::optional<Window> waitFor(const QWidget* widget, const std::function<bool(const Window&)>& wanted) {
  std::optional<Window> last;
  TestSupport::waitUntil(
      [&] {
        last = XWindowState::read(widget);
        return last && wanted(*last);
      },
      kWaitMs);
  return last;
}

// Stops the window manager until released, and lets it go then only once
// the X server has done everything the program asked before: what the
// program does in the meantime meets a window manager that has seen none of
// it, as on a busy machine.
class WindowManagerHold {
public:
  WindowManagerHold() : pid_(qEnvironmentVariableIntValue("VOX_WINDOW_MANAGER_PID")) {
    if (pid_ > 0) kill(pid_, SIGSTOP);
  }
  ~WindowManagerHold() { release(); }
  void release() {
    if (pid_ <= 0) return;
    QCoreApplication::processEvents();
    // A reply comes once the server has handled every request sent before.
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    kill(pid_, SIGCONT);
    pid_ = 0;
  }

private:
  int pid_;
};

class FramedFullScreen : public testing::Test {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      GTEST_SKIP() << "needs an X server with a window manager: run it through tests/support/under-openbox.sh";
    ASSERT_GT(qEnvironmentVariableIntValue("VOX_WINDOW_MANAGER_PID"), 0) << "the window manager to hold";
  }
};

// A picture, 3D Deform, Select All, Convert: the deform window.
TDDeform* openDeformWindow(Window1* palette) {
  palette->show();
  palette->CreateThisPicture(
      TestSupport::makePicture(600, 450, [](int x, int y) { return qRgb(x & 0xff, y & 0xff, 90); }));
  palette->BevelButton1->setMenuValue(*EffectChooser::rowForCode(9));
  palette->DoBevelButtonChange();
  palette->mSelectAll();
  palette->Timer1_Action();
  palette->PushButton1->click();  // "Convert"
  return TDDeform::existing();
}

TEST_F(FramedFullScreen, DeformWindowCoversTheScreenAndEscapeGivesBackItsFramedPlace) {
  Window1* palette = Window1::instance();
  TDDeform* window = openDeformWindow(palette);
  ASSERT_NE(window, nullptr);

  const std::optional<Window> framed = waitFor(window, [](const Window& w) { return w.viewable && w.framed; });
  ASSERT_TRUE(framed && framed->viewable && framed->framed) << "the deform window is never framed";
  // Whatever the window manager does after framing it is over once two
  // looks agree.
  std::optional<Window> before = framed;
  ASSERT_TRUE(TestSupport::waitUntil(
      [&] {
        const std::optional<Window> again = XWindowState::read(window);
        const bool same = again && before && *again == *before;
        before = again;
        return same;
      },
      kWaitMs));
  const QRect screen = XWindowState::screen();
  ASSERT_FALSE(before->frame.isNull()) << *before;
  ASSERT_NE(before->content.size(), screen.size());
  ASSERT_FALSE(before->fullScreen());

  {
    WindowManagerHold hold;
    palette->PushButton22->click();  // "Full Screen Mode"
  }
  std::optional<Window> shown = waitFor(
      window, [&](const Window& w) { return w.viewable && w.fullScreen() && w.content == screen && w.frame.isNull(); });
  ASSERT_TRUE(shown && shown->viewable && shown->fullScreen() && shown->content == screen && shown->frame.isNull())
      << "full screen is " << screen.width() << "x" << screen.height() << "; the window has " << shown;
  EXPECT_TRUE(TestSupport::waitUntil([&] { return window->isActiveWindow(); }, kWaitMs))
      << "the keys typed go to the full-screen window";

  // A second press while full screen changes nothing, not even where
  // Escape takes the window back to.
  palette->PushButton22->click();
  {
    WindowManagerHold hold;
    QTest::keyClick(window, Qt::Key_Escape);
  }
  std::optional<Window> after = waitFor(window, [&](const Window& w) {
    return w.viewable && !w.fullScreen() && w.framed && w.frameRect() == before->frameRect() &&
           w.content == before->content;
  });
  ASSERT_TRUE(after) << "the window is gone";
  EXPECT_EQ(*after, *before);
  EXPECT_EQ(TDDeform::existing(), window) << "Escape only leaves full screen";

  // It stays there.
  EXPECT_FALSE(TestSupport::waitUntil(
      [&] {
        after = XWindowState::read(window);
        return !after || *after != *before;
      },
      2000))
      << "moved on to " << after;

  palette->PushButton1->click();  // "Cancel"
}

// The deform and 3D shape windows float above the palette.
TEST_F(FramedFullScreen, ThreeDWindowsStayAboveThePaletteWhenThePaletteIsRaised) {
  Window1* palette = Window1::instance();
  const auto openShapeWindow = [palette]() -> QWidget* {
    palette->_mnu3DShape_Action();
    palette->show();
    palette->CreateThisPicture(TestSupport::makePicture(64, 48, [](int x, int) { return qRgb(x * 4, 0, 200); }));
    palette->mSelectAll();
    palette->Timer1_Action();
    palette->PushButton1->click();  // "Convert"
    return frm3DShape::existing();
  };
  const struct {
    const char* name;
    std::function<QWidget*()> open;
  } windows[] = {{"3D Deform", [palette] { return openDeformWindow(palette); }}, {"3D Shapes", openShapeWindow}};
  xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  for (const auto& each : windows) {
    SCOPED_TRACE(each.name);
    QWidget* window = each.open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor(window, [](const Window& w) { return w.viewable && w.framed; }));
    ASSERT_TRUE(waitFor(palette, [](const Window& w) { return w.viewable && w.framed; }));
    std::optional<int> windowPlace, palettePlace;
    const auto windowAbove = [&] {
      windowPlace = XWindowState::stackingPlace(connection, window);
      palettePlace = XWindowState::stackingPlace(connection, palette);
      return windowPlace && palettePlace && *windowPlace > *palettePlace;
    };
    ASSERT_TRUE(TestSupport::waitUntil(windowAbove, kWaitMs)) << "the window opens under the palette";

    // The palette brought to the front, as a user does to reach its controls:
    // the window must stay over it.
    palette->raise();
    palette->activateWindow();
    EXPECT_FALSE(TestSupport::waitUntil([&] { return !windowAbove(); }, 2000))
        << "the palette stands at " << (palettePlace ? *palettePlace : -1) << ", over the window at "
        << (windowPlace ? *windowPlace : -1);

    palette->PushButton1->click();  // "Cancel"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
