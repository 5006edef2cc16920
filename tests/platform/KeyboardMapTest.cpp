// The key state follows changes of the X server's keyboard map: a key moved
// to another key code reads as held while that code is down. Run on a real
// X server (tests/support/under-openbox.sh); keys come through the server's
// keyboard (XTest), and every wait is on the server's events.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <optional>
#include <vector>

#include "platform/KeyState.h"
#include "support/XEvents.h"

namespace {

class KeyboardMap : public testing::Test {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      GTEST_SKIP() << "needs an X server: run it through tests/support/under-openbox.sh";
    echo_.emplace();
  }
  void TearDown() override { echo_.reset(); }

  // The key symbols on a key code, as the map has it.
  static std::vector<xcb_keysym_t> symbolsOf(xcb_keycode_t code) {
    xcb_connection_t* connection = XEvents::connection();
    xcb_get_keyboard_mapping_reply_t* reply =
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, code, 1), nullptr);
    std::vector<xcb_keysym_t> symbols;
    if (reply) {
      const xcb_keysym_t* all = xcb_get_keyboard_mapping_keysyms(reply);
      symbols.assign(all, all + reply->keysyms_per_keycode);
    }
    free(reply);
    return symbols;
  }
  static void setSymbols(xcb_keycode_t code, const std::vector<xcb_keysym_t>& symbols) {
    xcb_change_keyboard_mapping(XEvents::connection(), 1, code, symbols.size(), symbols.data());
  }

  void key(xcb_keycode_t code, bool down) {
    xcb_test_fake_input(XEvents::connection(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    // The next pass of the event loop, once the server has the key.
    ASSERT_TRUE(echo_->roundTripThroughServer());
  }

  std::optional<XEvents::WindowManagerEcho> echo_;
};

}  // namespace

// Two keys swapped on the map with a core request, as xmodmap does. The
// server tells Qt's connection, a client of its keyboard extension, twice:
// XKB's map event and the core MappingNotify.
TEST_F(KeyboardMap, KeysSwappedByTheCoreMapReadAtTheirNewCodes) {
  const xcb_keycode_t codeA = XEvents::keyCode('a'), codeB = XEvents::keyCode('b');
  ASSERT_NE(codeA, 0);
  ASSERT_NE(codeB, 0);
  const std::vector<xcb_keysym_t> symbolsA = symbolsOf(codeA), symbolsB = symbolsOf(codeB);
  // Each key as the map has it now, known to the key state before the change.
  key(codeA, true);
  EXPECT_TRUE(KeyState::isHeld(Qt::Key_A));
  EXPECT_FALSE(KeyState::isHeld(Qt::Key_B));
  key(codeA, false);
  EXPECT_FALSE(KeyState::isHeld(Qt::Key_A));

  setSymbols(codeA, symbolsB);
  setSymbols(codeB, symbolsA);
  const auto swappedBack = qScopeGuard([&] {
    setSymbols(codeA, symbolsA);
    setSymbols(codeB, symbolsB);
    EXPECT_TRUE(echo_->roundTripThroughServer());
  });
  ASSERT_TRUE(echo_->roundTripThroughServer());
  key(codeB, true);
  EXPECT_TRUE(KeyState::isHeld(Qt::Key_A)) << "A, moved to B's key, reads as up while held";
  EXPECT_FALSE(KeyState::isHeld(Qt::Key_B));
  key(codeB, false);
  key(codeA, true);
  EXPECT_TRUE(KeyState::isHeld(Qt::Key_B));
  EXPECT_FALSE(KeyState::isHeld(Qt::Key_A));
  key(codeA, false);
}

// Another layout loaded through XKB, as setxkbmap does: on the French
// keyboard A and Q trade places. Only XKB's new-keyboard event tells.
TEST_F(KeyboardMap, ANewLayoutReadsAtItsCodes) {
  const xcb_keycode_t codeA = XEvents::keyCode('a'), codeQ = XEvents::keyCode('q');
  key(codeA, true);
  EXPECT_TRUE(KeyState::isHeld(Qt::Key_A));
  EXPECT_FALSE(KeyState::isHeld(Qt::Key_Q));
  key(codeA, false);

  const auto layout = [this](const char* name) {
    QProcess setxkbmap;
    setxkbmap.start("setxkbmap", {"-layout", name});
    ASSERT_TRUE(setxkbmap.waitForFinished(XEvents::WindowManagerEcho::kGuardMs));
    ASSERT_EQ(setxkbmap.exitCode(), 0) << setxkbmap.readAllStandardError().toStdString();
    ASSERT_TRUE(echo_->roundTripThroughServer());
  };
  layout("fr");
  const auto usAgain = qScopeGuard([&layout] { layout("us"); });
  ASSERT_EQ(XEvents::keyCode('a'), codeQ) << "the French layout was not loaded";
  key(codeQ, true);
  EXPECT_TRUE(KeyState::isHeld(Qt::Key_A)) << "A, moved to Q's key, reads as up while held";
  EXPECT_FALSE(KeyState::isHeld(Qt::Key_Q));
  key(codeQ, false);
}
