#pragma once
// Small helpers shared by the tests.
#include <QEvent>
#include <QString>
#include <QStringList>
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
// The QTimers of the program that run now (on the application and every
// window, with their children), each as "Owner's class/timer's name, N ms":
// a program at rest has none.
QStringList runningTimers();
// A key press or release as the platform delivers it, with the physical
// key's native scan code (the X key code), sent through the application so
// that its event filters see it. Auto-repeat's events of a held key come
// as a release and a press, both marked.
void sendKey(QObject* target, QEvent::Type type, int key, quint32 scanCode,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false);
// X key codes of a PC keyboard's keys that tests press.
inline constexpr quint32 kScanLeftShift = 50, kScanRightShift = 62, kScanComma = 59, kScanPeriod = 60,
                         kScanA = 38, kScanL = 46, kScanEscape = 9;
}  // namespace TestSupport
