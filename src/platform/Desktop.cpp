#include "platform/Desktop.h"

#include <QDesktopServices>

namespace Desktop {

bool open(const QUrl& url) {
  if (openHook) return openHook(url);
  return QDesktopServices::openUrl(url);
}

QString cannotOpenMessage(const QString& what) {
  return QStringLiteral("Unable to open ") + what + QStringLiteral(": no program on this system could open it.");
}

}  // namespace Desktop
