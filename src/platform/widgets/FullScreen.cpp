#include "platform/widgets/FullScreen.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <functional>

#include "platform/XServer.h"

namespace FullScreen {

namespace {

// What a window was before it went full screen, kept as its child so that
// it goes with the window.
class Return : public QObject {
public:
  static constexpr const char* kName = "FullScreenReturn";

  Return(QWidget* window, Qt::WindowFlags flags) : QObject(window), flags(flags) { setObjectName(kName); }

  const Qt::WindowFlags flags;
  QRect content;
};

template <class Child>
Child* childOf(const QWidget* window) {
  return static_cast<Child*>(window->findChild<QObject*>(Child::kName, Qt::FindDirectChildrenOnly));
}

bool grantedFullScreen(Qt::WindowType type) { return type == Qt::Window || type == Qt::Dialog; }

// The native window, when the window is on an X server and has one.
xcb_window_t xWindow(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  return XServer::connection() && handle && handle->handle() ? static_cast<xcb_window_t>(handle->winId()) : XCB_NONE;
}

xcb_atom_t wmStateAtom(xcb_connection_t* connection) {
  static const char kName[] = "WM_STATE";
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
  free(reply);
  return atom;
}

// True while a window manager manages the window: WM_STATE names a state
// other than withdrawn (ICCCM 4.1.3.1).
bool managed(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
  bool result = false;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
    result = *static_cast<const quint32*>(xcb_get_property_value(reply)) != 0;
  free(reply);
  return result;
}

// The content's place on the screen as the X server has it. Qt's own can
// be the frame's: openbox tells a window its place before it knows the
// frame's size, and says no more while the window stays put.
QRect contentOnScreen(const QWidget* window) {
  const xcb_window_t native = xWindow(window);
  if (native == XCB_NONE || !window->isVisible()) return window->geometry();
  xcb_connection_t* connection = XServer::connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_translate_coordinates_reply_t* reply =
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, native, root, 0, 0), nullptr);
  const QRect content = reply ? QRect(QPoint(reply->dst_x, reply->dst_y), window->size()) : window->geometry();
  free(reply);
  return content;
}

// Hides the window with new flags and calls show once the window manager
// has let go of it. A window that is unmapped stays managed until the
// window manager has seen it go (ICCCM 4.1.4); shown again before that, it
// meets a window manager that still clears its state, its place and its
// type for the withdrawal, and keeps it as it was (openbox). The
// window's child: a window deleted in the meantime ends it.
class Remap : public QObject, public QAbstractNativeEventFilter {
public:
  static constexpr const char* kName = "FullScreenRemap";

  static void start(QWidget* window, Qt::WindowFlags flags, std::function<void()> show) {
    xcb_connection_t* connection = XServer::connection();
    const xcb_window_t native = xWindow(window);
    const xcb_atom_t wmState = native != XCB_NONE ? wmStateAtom(connection) : XCB_NONE;
    const bool waits = wmState != XCB_NONE && window->isVisible() && managed(connection, native, wmState);
    window->setWindowFlags(flags);
    if (!waits) {
      show();
      return;
    }
    new Remap(window, native, wmState, std::move(show));
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (property->window == native_ && property->atom == wmState_ &&
        (property->state == XCB_PROPERTY_DELETE || !managed(XServer::connection(), native_, wmState_)))
      QMetaObject::invokeMethod(this, &Remap::finish, Qt::QueuedConnection);
    return false;
  }

private:
  // A window manager that never answers leaves the window hidden no longer
  // than this.
  static constexpr int kLongestWaitMs = 5000;

  Remap(QWidget* window, xcb_window_t native, xcb_atom_t wmState, std::function<void()> show)
      : QObject(window), native_(native), wmState_(wmState), show_(std::move(show)) {
    setObjectName(kName);
    QCoreApplication::instance()->installNativeEventFilter(this);
    QTimer::singleShot(kLongestWaitMs, this, &Remap::finish);
  }

  ~Remap() override {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
  }

  void finish() {
    const std::function<void()> show = std::move(show_);
    delete this;
    if (show) show();
  }

  xcb_window_t native_;
  xcb_atom_t wmState_;
  std::function<void()> show_;
};

}  // namespace

void enter(QWidget* window) {
  if (window->isFullScreen() || childOf<Remap>(window)) return;
  // A window the window manager let out of full screen on its own keeps
  // what it was before the first time.
  Return* back = childOf<Return>(window);
  if (!back) back = new Return(window, window->windowFlags());
  back->content = contentOnScreen(window);
  const auto showFullScreen = [window] {
    window->showFullScreen();
    window->raise();
    window->activateWindow();
  };
  if (grantedFullScreen(window->windowType()))
    showFullScreen();
  else
    Remap::start(window, (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window, showFullScreen);
}

void leave(QWidget* window) {
  if (!window->isFullScreen() || childOf<Remap>(window)) return;
  Return* back = childOf<Return>(window);
  if (!back || window->windowFlags() == back->flags) {
    // The window manager restores a window it let go full screen.
    window->showNormal();
    delete back;
    return;
  }
  const Qt::WindowFlags flags = back->flags;
  const QRect content = back->content;
  delete back;
  const bool active = window->isActiveWindow();
  Remap::start(window, flags, [window, content, active] {
    window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    window->setGeometry(content);
    window->show();
    if (active) window->activateWindow();
  });
}

bool switching(const QWidget* window) { return childOf<Remap>(window) != nullptr; }

}  // namespace FullScreen
