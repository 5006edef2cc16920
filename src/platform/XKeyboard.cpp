#include "platform/XKeyboard.h"

#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/XServer.h"

namespace XKeyboard {

namespace {

// X key symbols of a Qt key (X11/keysymdef.h). Latin-1 keys are their own
// key symbols; a letter's upper case symbol is on the same key as its
// lower case one.
std::vector<xcb_keysym_t> keySymbols(int key) {
  if ((key >= 0x20 && key <= 0x7e) || (key >= 0xa0 && key <= 0xff)) return {xcb_keysym_t(key)};
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return {xcb_keysym_t(0xffbe + (key - Qt::Key_F1))};
  switch (key) {
    case Qt::Key_Escape: return {0xff1b};
    case Qt::Key_Tab: return {0xff09};
    case Qt::Key_Backtab: return {0xfe20};
    case Qt::Key_Backspace: return {0xff08};
    case Qt::Key_Return: return {0xff0d};
    case Qt::Key_Enter: return {0xff8d};
    case Qt::Key_Insert: return {0xff63};
    case Qt::Key_Delete: return {0xffff};
    case Qt::Key_Pause: return {0xff13};
    case Qt::Key_Print: return {0xff61};
    case Qt::Key_Home: return {0xff50};
    case Qt::Key_End: return {0xff57};
    case Qt::Key_Left: return {0xff51};
    case Qt::Key_Up: return {0xff52};
    case Qt::Key_Right: return {0xff53};
    case Qt::Key_Down: return {0xff54};
    case Qt::Key_PageUp: return {0xff55};
    case Qt::Key_PageDown: return {0xff56};
    case Qt::Key_Shift: return {0xffe1, 0xffe2};
    case Qt::Key_Control: return {0xffe3, 0xffe4};
    case Qt::Key_Meta: return {0xffe7, 0xffe8};
    case Qt::Key_Alt: return {0xffe9, 0xffea};
    case Qt::Key_AltGr: return {0xfe03};
    case Qt::Key_Super_L: return {0xffeb};
    case Qt::Key_Super_R: return {0xffec};
    case Qt::Key_CapsLock: return {0xffe5};
    case Qt::Key_NumLock: return {0xff7f};
    case Qt::Key_ScrollLock: return {0xff14};
    case Qt::Key_Menu: return {0xff67};
    default: return {};
  }
}

// The keyboard's map and the last keymap, kept for Qt's connection while
// the application lives. It follows changes of the map: the core
// MappingNotify, and XKB's map and new-keyboard events, which come in its
// place to a client that uses XKB, as Qt's connection does.
class Server : public QObject, public QAbstractNativeEventFilter {
public:
  explicit Server(xcb_connection_t* connection)
      : QObject(QCoreApplication::instance()), connection_(connection), symbols_(xcb_key_symbols_alloc(connection)) {
    static const char kXkb[] = "XKEYBOARD";
    xcb_query_extension_reply_t* xkb =
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof kXkb - 1, kXkb), nullptr);
    if (xkb && xkb->present) xkbFirstEvent_ = xkb->first_event;
    free(xkb);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  ~Server() override {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
    xcb_key_symbols_free(symbols_);
  }

  xcb_connection_t* connection() const { return connection_; }

  std::optional<bool> isDown(int key) {
    const std::vector<xcb_keycode_t>& codes = keyCodes(key);
    if (codes.empty() || !askKeymap()) return std::nullopt;
    for (const xcb_keycode_t code : codes)
      if (keymap_[code / 8] & (1u << (code % 8))) return true;
    return false;
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & ~0x80;
    if (type == XCB_MAPPING_NOTIFY) {
      xcb_refresh_keyboard_mapping(symbols_, reinterpret_cast<xcb_mapping_notify_event_t*>(event));
      codesByKey_.clear();
    } else if (xkbFirstEvent_ && type == xkbFirstEvent_) {
      // The second byte is XKB's own event type: 0 a new keyboard, 1 a new map.
      const quint8 xkbType = reinterpret_cast<const quint8*>(event)[1];
      if (xkbType == 0 || xkbType == 1) {
        xcb_key_symbols_free(symbols_);
        symbols_ = xcb_key_symbols_alloc(connection_);
        codesByKey_.clear();
      }
    }
    return false;
  }

private:
  const std::vector<xcb_keycode_t>& keyCodes(int key) {
    auto known = codesByKey_.constFind(key);
    if (known != codesByKey_.cend()) return *known;
    std::vector<xcb_keycode_t> codes;
    for (const xcb_keysym_t symbol : keySymbols(key)) {
      xcb_keycode_t* found = symbols_ ? xcb_key_symbols_get_keycode(symbols_, symbol) : nullptr;
      for (const xcb_keycode_t* code = found; code && *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
      free(found);
    }
    return *codesByKey_.insert(key, codes);
  }

  // The server's keymap, asked the first time in a pass of the event loop.
  bool askKeymap() {
    if (keymapFresh_) return true;
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr);
    if (!reply) return false;
    std::copy(std::begin(reply->keys), std::end(reply->keys), keymap_.begin());
    free(reply);
    keymapFresh_ = true;
    QMetaObject::invokeMethod(this, [this] { keymapFresh_ = false; }, Qt::QueuedConnection);
    return true;
  }

  xcb_connection_t* connection_;
  xcb_key_symbols_t* symbols_;
  quint8 xkbFirstEvent_ = 0;
  QHash<int, std::vector<xcb_keycode_t>> codesByKey_;
  std::array<quint8, 32> keymap_{};
  bool keymapFresh_ = false;
};

Server* theServer = nullptr;

}  // namespace

std::optional<bool> isDown(int key) {
  xcb_connection_t* x = XServer::connection();
  if (!x) return std::nullopt;
  if (!theServer || theServer->connection() != x) {
    delete theServer;
    theServer = new Server(x);
    QObject::connect(theServer, &QObject::destroyed, [] { theServer = nullptr; });
  }
  return theServer->isDown(key);
}

}  // namespace XKeyboard
