#pragma once
// A top-level window as the X server and its window manager have it, read
// with xwininfo and xprop: where its content stands, the frame the window
// manager keeps around it, and the EWMH properties. For tests that run on a
// real X server (tests/support/under-openbox.sh); Qt's own idea of a
// framed window's place can be its frame's.
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <xcb/xcb.h>

namespace XWindowState {

inline QString output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

inline int field(const QString& text, const QString& name) {
  const QRegularExpressionMatch match =
      QRegularExpression(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?\\d+)")).match(text);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

struct Window {
  QRect content;    // on the screen
  QMargins frame;   // _NET_FRAME_EXTENTS: none while the window is full screen
  bool viewable = false;
  bool framed = false;  // the window manager has set its frame extents
  QString states;   // _NET_WM_STATE
  QString types;    // _NET_WM_WINDOW_TYPE

  QRect frameRect() const { return content.marginsAdded(frame); }
  bool fullScreen() const { return states.contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")); }
  bool operator==(const Window&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Window& window) {
  const QRect& c = window.content;
  return out << "content " << c.width() << "x" << c.height() << " at (" << c.x() << ", " << c.y() << "), frame "
             << window.frame.left() << "," << window.frame.right() << "," << window.frame.top() << ","
             << window.frame.bottom() << (window.viewable ? ", viewable" : ", not viewable") << ", state ["
             << window.states.toStdString() << "], type [" << window.types.toStdString() << "]";
}

inline std::ostream& operator<<(std::ostream& out, const std::optional<Window>& window) {
  return window ? out << *window : out << "no window";
}

// The window now; nothing when the tools fail (the window is being made anew).
inline std::optional<Window> read(const QWidget* widget) {
  const QWindow* handle = widget->windowHandle();
  if (!handle || !handle->handle()) return std::nullopt;
  const QString id = QString::number(handle->winId());
  const QString info = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
  const QString properties =
      output(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE"),
                                       QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("_NET_WM_WINDOW_TYPE")});
  if (info.isEmpty() || properties.isEmpty()) return std::nullopt;
  Window window;
  window.content =
      QRect(field(info, QStringLiteral("Absolute upper-left X")), field(info, QStringLiteral("Absolute upper-left Y")),
            field(info, QStringLiteral("Width")), field(info, QStringLiteral("Height")));
  window.viewable = info.contains(QStringLiteral("Map State: IsViewable"));
  for (const QString& line : properties.split('\n')) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    const QString value = line.mid(equals + 1).trimmed();
    if (line.startsWith(QStringLiteral("_NET_WM_STATE"))) {
      window.states = value;
    } else if (line.startsWith(QStringLiteral("_NET_WM_WINDOW_TYPE"))) {
      window.types = value;
    } else if (line.startsWith(QStringLiteral("_NET_FRAME_EXTENTS"))) {
      const QStringList sides = value.split(',');  // left, right, top, bottom
      if (sides.size() == 4) {
        window.frame = QMargins(sides[0].toInt(), sides[2].toInt(), sides[1].toInt(), sides[3].toInt());
        window.framed = true;
      }
    }
  }
  return window;
}

// The whole screen, as the root window has it.
inline QRect screen() {
  const QString info = output(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
  return QRect(0, 0, field(info, QStringLiteral("Width")), field(info, QStringLiteral("Height")));
}

// Where the window, with the frame the window manager put it in, stands in
// the stacking order of the screen's top-level windows: higher is nearer
// the viewer; nothing when the window is not on the screen.
inline std::optional<int> stackingPlace(xcb_connection_t* connection, const QWidget* widget) {
  const QWindow* handle = widget->windowHandle();
  if (!handle || !handle->handle()) return std::nullopt;
  xcb_window_t window = static_cast<xcb_window_t>(handle->winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  for (;;) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree) return std::nullopt;
    const xcb_window_t parent = tree->parent;
    free(tree);
    if (parent == root) break;
    window = parent;
  }
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
  if (!tree) return std::nullopt;
  // The root's children, bottom first.
  const xcb_window_t* children = xcb_query_tree_children(tree);
  std::optional<int> place;
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
    if (children[i] == window) place = i;
  free(tree);
  return place;
}

}  // namespace XWindowState
