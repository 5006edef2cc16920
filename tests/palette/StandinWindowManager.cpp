// A window manager small enough to know what it tells its clients, for
// the palette's framing tests. It frames every window that asks to be
// mapped, keeping the content where it stood, and when the test sets the
// root window's _STANDIN_THEME property it changes its theme: the frame
// grows from a 20-pixel title bar and 1-pixel borders to 30 and 4, the
// content again staying where it stands. It tells the client in one of
// two ways, as window managers do:
//   frame-window   the frame window holds the title bar and the borders, so
//                  the client learns of a change only by being moved inside
//                  the frame (ConfigureNotify); no _NET_FRAME_EXTENTS.
//   frame-extents  the frame window is the content's size and the
//                  decoration is drawn elsewhere (as compositing managers
//                  do), so only _NET_FRAME_EXTENTS, set after the window is
//                  framed and changed with the theme, tells its size.
//   synthetic-configure
//                  as frame-window, but the client is never configured
//                  unless its size changes: it is put at its place in the
//                  frame by reparenting it there, when framed and again with
//                  the new theme (as a window manager that replaces another
//                  does), and its frame is moved around it. X tells the
//                  client of none of that, so the ConfigureNotify the window
//                  manager sends itself (ICCCM 4.1.5) is all it hears.
// Moves and resizes asked for by a client move its frame so that the
// content lands where asked (the static gravity Qt asks for).
//   standin-wm frame-window|frame-extents|synthetic-configure
// Prints "ready" once it manages the screen.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Decoration {
  int left, right, top, bottom;
};

constexpr Decoration kFirstTheme{1, 1, 20, 1};
constexpr Decoration kSecondTheme{4, 4, 30, 4};

struct Frame {
  xcb_window_t window;
  // The content's place on the screen and its size.
  int x, y, width, height;
  // The size the client was last given.
  int clientWidth, clientHeight;
};

enum class Style { FrameWindow, FrameExtents, SyntheticConfigure };

class StandinWindowManager {
public:
  StandinWindowManager(xcb_connection_t* connection, Style style)
      : connection_(connection), style_(style), decorationInFrame_(style != Style::FrameExtents) {
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    frameExtents_ = atom("_NET_FRAME_EXTENTS");
    themeAtom_ = atom("_STANDIN_THEME");
    requestFrameExtents_ = atom("_NET_REQUEST_FRAME_EXTENTS");
  }

  bool takeOver() {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                          XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(
        xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, screen_->root,
                                                                            XCB_CW_EVENT_MASK, &mask)),
        &free);
    if (error) {
      std::fprintf(stderr, "standin-wm: another window manager runs\n");
      return false;
    }
    if (!decorationInFrame_) announceFrameExtents();
    // A round trip, so that a client started after "ready" finds all of it.
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return true;
  }

  void run() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
      handle(event);
      free(event);
      xcb_flush(connection_);
    }
  }

private:
  xcb_atom_t atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  // Qt reads a frame's extents from the property only where the window
  // manager says it keeps it (_NET_SUPPORTED, with its check window).
  void announceFrameExtents() {
    const xcb_window_t check = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, check, screen_->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t checkAtom = atom("_NET_SUPPORTING_WM_CHECK");
    for (xcb_window_t on : {screen_->root, check})
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, on, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    const std::string name = "standin-wm";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        name.size(), name.data());
    const xcb_atom_t supported[] = {checkAtom, frameExtents_};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, screen_->root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM,
                        32, 2, supported);
  }

  void handle(const xcb_generic_event_t* event) {
    switch (event->response_type & ~0x80) {
      case 0: {
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
        // A client may go while a request about it is on its way.
        std::fprintf(stderr, "standin-wm: X error %d on request %d\n", error->error_code, error->major_code);
        break;
      }
      case XCB_MAP_REQUEST:
        mapRequested(reinterpret_cast<const xcb_map_request_event_t*>(event)->window);
        break;
      case XCB_CONFIGURE_REQUEST:
        configureRequested(*reinterpret_cast<const xcb_configure_request_event_t*>(event));
        break;
      case XCB_DESTROY_NOTIFY:
        destroyed(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        break;
      case XCB_PROPERTY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == screen_->root && notify->atom == themeAtom_ && theme_.top != kSecondTheme.top)
          changeTheme();
        break;
      }
      case XCB_CLIENT_MESSAGE: {
        // The tests' echo (x-echo window-manager): answered in order, after
        // everything asked before. The palette is told nothing by it.
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->type == requestFrameExtents_) setFrameExtents(message->window);
        break;
      }
      default:
        break;
    }
  }

  void mapRequested(xcb_window_t client) {
    if (frames_.count(client)) {
      xcb_map_window(connection_, client);
      return;
    }
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, client), nullptr), &free);
    if (!geometry) return;
    Frame frame{xcb_generate_id(connection_), geometry->x, geometry->y, geometry->width, geometry->height,
                geometry->width, geometry->height};
    const uint32_t frameMask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, frame.window, screen_->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &frameMask);
    if (style_ != Style::SyntheticConfigure || geometry->border_width != 0) {
      const uint32_t noBorder = 0;
      xcb_configure_window(connection_, client, XCB_CONFIG_WINDOW_BORDER_WIDTH, &noBorder);
    }
    const Decoration inFrame = decorationInFrame();
    xcb_reparent_window(connection_, client, frame.window, inFrame.left, inFrame.top);
    frames_[client] = frame;
    arrange(client);
    xcb_map_window(connection_, client);
    xcb_map_window(connection_, frame.window);
    tellPlace(client);
    // Only once the window is framed, as a window manager that learns its
    // decoration's size from drawing it.
    if (!decorationInFrame_) setFrameExtents(client);
  }

  void configureRequested(const xcb_configure_request_event_t& request) {
    const auto found = frames_.find(request.window);
    if (found == frames_.end()) {
      // Not framed (yet): as asked.
      std::vector<uint32_t> values;
      const auto add = [&](uint16_t bit, int32_t value) {
        if (request.value_mask & bit) values.push_back(static_cast<uint32_t>(value));
      };
      add(XCB_CONFIG_WINDOW_X, request.x);
      add(XCB_CONFIG_WINDOW_Y, request.y);
      add(XCB_CONFIG_WINDOW_WIDTH, request.width);
      add(XCB_CONFIG_WINDOW_HEIGHT, request.height);
      add(XCB_CONFIG_WINDOW_BORDER_WIDTH, request.border_width);
      add(XCB_CONFIG_WINDOW_SIBLING, static_cast<int32_t>(request.sibling));
      add(XCB_CONFIG_WINDOW_STACK_MODE, request.stack_mode);
      xcb_configure_window(connection_, request.window, request.value_mask, values.data());
      return;
    }
    Frame& frame = found->second;
    if (request.value_mask & XCB_CONFIG_WINDOW_X) frame.x = request.x;
    if (request.value_mask & XCB_CONFIG_WINDOW_Y) frame.y = request.y;
    if (request.value_mask & XCB_CONFIG_WINDOW_WIDTH) frame.width = request.width;
    if (request.value_mask & XCB_CONFIG_WINDOW_HEIGHT) frame.height = request.height;
    arrange(request.window);
    tellPlace(request.window);
  }

  void destroyed(xcb_window_t client) {
    const auto found = frames_.find(client);
    if (found == frames_.end()) return;
    xcb_destroy_window(connection_, found->second.window);
    frames_.erase(found);
  }

  void changeTheme() {
    theme_ = kSecondTheme;
    for (const auto& [client, frame] : frames_) {
      if (style_ == Style::SyntheticConfigure) {
        // The content stays where it stands on the screen.
        const Decoration inFrame = decorationInFrame();
        xcb_reparent_window(connection_, client, frame.window, inFrame.left, inFrame.top);
        arrange(client);
        tellPlace(client);
      } else if (decorationInFrame_) {
        // The client moves inside its frame, so X tells it; the content
        // stays where it stands on the screen.
        arrange(client);
        tellPlace(client);
      } else {
        setFrameExtents(client);
      }
    }
  }

  // The decoration inside the frame window: the whole theme, or none where
  // it is drawn outside it.
  Decoration decorationInFrame() const { return decorationInFrame_ ? theme_ : Decoration{0, 0, 0, 0}; }

  // Puts the frame around the content's place and size.
  void arrange(xcb_window_t client) {
    Frame& frame = frames_.at(client);
    const Decoration inFrame = decorationInFrame();
    const int32_t frameValues[] = {frame.x - inFrame.left, frame.y - inFrame.top,
                                   frame.width + inFrame.left + inFrame.right,
                                   frame.height + inFrame.top + inFrame.bottom};
    xcb_configure_window(connection_, frame.window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         frameValues);
    if (style_ == Style::SyntheticConfigure) {
      // Already at its place in the frame: only a new size is configured.
      if (frame.width == frame.clientWidth && frame.height == frame.clientHeight) return;
      frame.clientWidth = frame.width, frame.clientHeight = frame.height;
      const uint32_t size[] = {uint32_t(frame.width), uint32_t(frame.height)};
      xcb_configure_window(connection_, client, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
      return;
    }
    const int32_t clientValues[] = {inFrame.left, inFrame.top, frame.width, frame.height};
    xcb_configure_window(connection_, client,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         clientValues);
  }

  // The synthetic ConfigureNotify a window manager owes a client it moved
  // or framed: the content's place on the screen.
  void tellPlace(xcb_window_t client) {
    const Frame& frame = frames_.at(client);
    // X sends events of 32 bytes; the struct holds only the first 24.
    union {
      xcb_configure_notify_event_t notify;
      char bytes[32];
    } event{};
    xcb_configure_notify_event_t& notify = event.notify;
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = client;
    notify.window = client;
    notify.above_sibling = XCB_NONE;
    notify.x = static_cast<int16_t>(frame.x);
    notify.y = static_cast<int16_t>(frame.y);
    notify.width = static_cast<uint16_t>(frame.width);
    notify.height = static_cast<uint16_t>(frame.height);
    notify.border_width = 0;
    notify.override_redirect = 0;
    xcb_send_event(connection_, 0, client, XCB_EVENT_MASK_STRUCTURE_NOTIFY, event.bytes);
  }

  void setFrameExtents(xcb_window_t client) {
    const uint32_t extents[] = {static_cast<uint32_t>(theme_.left), static_cast<uint32_t>(theme_.right),
                                static_cast<uint32_t>(theme_.top), static_cast<uint32_t>(theme_.bottom)};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, client, frameExtents_, XCB_ATOM_CARDINAL, 32, 4,
                        extents);
  }

  xcb_connection_t* connection_;
  Style style_;
  bool decorationInFrame_;
  xcb_screen_t* screen_;
  xcb_atom_t frameExtents_;
  xcb_atom_t themeAtom_;
  xcb_atom_t requestFrameExtents_;
  Decoration theme_ = kFirstTheme;
  std::map<xcb_window_t, Frame> frames_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, Style> styles = {{"frame-window", Style::FrameWindow},
                                               {"frame-extents", Style::FrameExtents},
                                               {"synthetic-configure", Style::SyntheticConfigure}};
  const auto style = styles.find(argc == 2 ? argv[1] : "");
  if (style == styles.end()) {
    std::fprintf(stderr, "usage: standin-wm frame-window|frame-extents|synthetic-configure\n");
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "standin-wm: cannot connect to the X server\n");
    return 1;
  }
  StandinWindowManager manager(connection, style->second);
  if (!manager.takeOver()) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  manager.run();
  xcb_disconnect(connection);
  return 0;
}
