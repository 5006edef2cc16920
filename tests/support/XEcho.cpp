// Waits on the X server's events for a client to have handled everything
// sent to it before, for the test scripts that run the program on a real X
// server (framed-palette.sh): a wait ends when the answer comes, never after
// a time; a generous guard only ends a wait on a client that died.
//   x-echo program WINDOW   the program that owns WINDOW answers a
//                           _NET_WM_PING (as a window manager asks it) once
//                           it has handled every event that came before
//   x-echo window-manager   the window manager answers a
//                           _NET_REQUEST_FRAME_EXTENTS for a window never
//                           mapped once it has handled everything before
// Exits 0 on the answer, 1 when none came within the guard, 2 on misuse.
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kGuardMs = 60000;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Reads events until answered() says one is the answer, or the guard ends.
template <typename Answered>
bool await(xcb_connection_t* connection, Answered answered) {
  xcb_flush(connection);
  pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      const bool done = answered(event);
      free(event);
      if (done) return true;
    }
    if (xcb_connection_has_error(connection)) return false;
    if (poll(&descriptor, 1, kGuardMs) <= 0) return false;
  }
}

void sendClientMessage(xcb_connection_t* connection, xcb_window_t destination, uint32_t eventMask,
                       const xcb_client_message_event_t& message) {
  xcb_send_event(connection, 0, destination, eventMask, reinterpret_cast<const char*>(&message));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (!((mode == "program" && argc == 3) || (mode == "window-manager" && argc == 2))) {
    std::fprintf(stderr, "usage: x-echo program WINDOW | x-echo window-manager\n");
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "x-echo: no X server\n");
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  bool answered = false;
  if (mode == "program") {
    const xcb_window_t window = std::strtoul(argv[2], nullptr, 0);
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS"), ping = atom(connection, "_NET_WM_PING");
    // The answer comes back to the root window, as to a window manager (Qt
    // sends it to the root's StructureNotify and SubstructureRedirect).
    const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &rootEvents);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = uint32_t(getpid());  // stands for the time stamp, to know our own answer
    message.data.data32[2] = window;
    sendClientMessage(connection, window, XCB_EVENT_MASK_NO_EVENT, message);
    answered = await(connection, [&](const xcb_generic_event_t* event) {
      if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) return false;
      const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event);
      return answer->window == screen->root && answer->type == protocols && answer->data.data32[0] == ping &&
             answer->data.data32[1] == uint32_t(getpid()) && answer->data.data32[2] == window;
    });
  } else {
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    sendClientMessage(connection, screen->root,
                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, message);
    answered = await(connection, [&](const xcb_generic_event_t* event) {
      if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
      const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      return property->window == window && property->atom == extents && property->state == XCB_PROPERTY_NEW_VALUE;
    });
  }
  if (!answered) std::fprintf(stderr, "x-echo: no answer from the %s\n", mode.c_str());
  xcb_disconnect(connection);
  return answered ? 0 : 1;
}
