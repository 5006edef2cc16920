#pragma once
// Small helpers shared by the tests.
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "platform/Picture.h"

namespace TestSupport {
// The source tree (for fixtures under tests/ and resources/).
QString sourceDir();
// A picture of the given size whose pixel (x, y) is colourAt(x, y).
Picture makePicture(int width, int height, const std::function<QRgb(int, int)>& colourAt);
// Processes events until done() is true or the timeout passes; returns done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
}  // namespace TestSupport
