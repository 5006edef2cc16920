#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/KeyState.h"

namespace {

TEST(KeyStateTest, FollowsPressesAndReleasesOfAnyWindow) {
  KeyState::install();
  KeyState::releaseAll();
  QWidget window;
  QTest::keyPress(&window, Qt::Key_L);
  EXPECT_TRUE(KeyState::isHeld(Qt::Key_L));
  QTest::keyPress(&window, Qt::Key_QuoteLeft);
  QTest::keyRelease(&window, Qt::Key_L);
  EXPECT_FALSE(KeyState::isHeld(Qt::Key_L));
  EXPECT_TRUE(KeyState::isHeld(Qt::Key_QuoteLeft));

  // Leaving the application lets go of everything.
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QApplication::sendEvent(qApp, &deactivate);
  EXPECT_FALSE(KeyState::isHeld(Qt::Key_QuoteLeft));
}

TEST(KeyStateTest, ModifiersOfMouseEventsCorrectShiftAndControl) {
  KeyState::install();
  KeyState::releaseAll();
  QWidget window;
  auto mouse = [&](Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(&window, &event);
  };
  mouse(Qt::ShiftModifier);
  EXPECT_TRUE(KeyState::shift());
  EXPECT_FALSE(KeyState::control());
  mouse(Qt::ControlModifier);
  EXPECT_FALSE(KeyState::shift());
  EXPECT_TRUE(KeyState::control());
  // A Shift press seen as a key counts at once, before any mouse event.
  QTest::keyPress(&window, Qt::Key_Shift);
  EXPECT_TRUE(KeyState::shift());
  QTest::keyRelease(&window, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_FALSE(KeyState::shift());
}

}  // namespace
