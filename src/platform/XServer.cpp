/*
 * Asks Qt's application object for its X11 interface; lacking either, the connection is null.
 */
#include "platform/XServer.h"

#include <QGuiApplication>

namespace XServer {

xcb_connection_t* connection() {
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace XServer
