#pragma once
// Small helpers shared by the tests.
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "platform/Picture.h"

namespace TestSupport {
// Built with AddressSanitizer: its allocator pads every block and keeps freed
// ones aside for a while, so the process's memory is mostly its own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The source tree (for fixtures under tests/ and resources/).
QString sourceDir();
// A picture of the given size whose pixel (x, y) is colourAt(x, y).
Picture makePicture(int width, int height, const std::function<QRgb(int, int)>& colourAt);
// Processes events until done() is true or the timeout passes; returns done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
}  // namespace TestSupport
