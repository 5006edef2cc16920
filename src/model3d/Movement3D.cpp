/*
 * Changes a 3D model in place for one typed key, and tells callers where a key goes for the chosen
 * effect and whether it is a movement key. ApplyPreviewKey reads control codes from the key's
 * first character but matches letters and punctuation against the whole string.
 */
#include "model3d/Movement3D.h"

#include <algorithm>

namespace Movement3D {

KeyResult ApplyPreviewKey(Element3D& model, const QString& key, bool largeSteps) {
  if (key.isEmpty()) return KeyResult::Unchanged;
  const int code = key.at(0).unicode();
  const double move = largeSteps ? 1.0 : 0.1;
  const double turn = largeSteps ? 0.25 : 0.025;
  // Shrinking is clamped: a small step from 0.005 would reach -0.0025, so the scale stops at
  // kMinimumScale, 0.001. Growing has no limit here.
  const double size = largeSteps ? 0.075 : 0.0075;
  if (code > 27 && code < 32) {
    Vector3D& position = model.Position;
    switch (code) {
      case 28: position.X = float(position.X - move); break;
      case 29: position.X = float(position.X + move); break;
      case 30: position.Y = float(position.Y + move); break;
      default: position.Y = float(position.Y - move); break;
    }
    return KeyResult::Changed;
  }
  const QString upper = key.toUpper();
  if (upper == QLatin1String("Q")) {
    model.Pitch(turn);
  } else if (upper == QLatin1String("W")) {
    model.Pitch(-turn);
  } else if (upper == QLatin1String("A")) {
    model.Roll(turn);
  } else if (upper == QLatin1String("S")) {
    model.Roll(-turn);
  } else if (upper == QLatin1String("Z")) {
    model.Yaw(turn);
  } else if (upper == QLatin1String("X")) {
    model.Yaw(-turn);
  } else if (upper == QLatin1String(",") || upper == QLatin1String("<")) {
    // Stop at a small positive size instead of passing through zero, which
    // would draw nothing and then the model mirrored.
    model.setScale(std::max(kMinimumScale, model.Scale() - size));
  } else if (upper == QLatin1String(".") || upper == QLatin1String(">")) {
    model.setScale(model.Scale() + size);
  } else {
    // Code 27 lies outside the position range and matches no letter, so it arrives here with the
    // model untouched.
    return code == 27 ? KeyResult::Escape : KeyResult::Unchanged;
  }
  return KeyResult::Changed;
}

Route RouteFor(int effectCode, bool isIn3DMode) {
  if (effectCode == 6 || effectCode == 14) return Route::Preview;
  if (effectCode == 9 && isIn3DMode) return Route::Deform;
  return Route::Nowhere;
}

bool IsMovementKey(const QString& key) {
  // Needed for the search below, since contains would also accept an empty string or a run such as
  // "QW".
  if (key.size() != 1) return false;
  const char16_t code = key.at(0).unicode();
  if ((code >= 28 && code <= 31) || code == 27) return true;
  return QStringLiteral("QWASZX,<.>").contains(key.toUpper());
}

}  // namespace Movement3D
