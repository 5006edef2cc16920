/*
 * Turns the keys held at one moment into changes of a model's position, turn and scale. A constant
 * table ties each key to one kind of change and a sign; ApplyHeldKeys walks it, asks KeyState
 * about each entry and applies the change with the step size chosen by the caller. Nothing is
 * remembered between calls, so the speed of a movement depends on how often the caller ticks.
 */
#include "tools3d/ViewerKeys.h"

#include <algorithm>

#include "model3d/Movement3D.h"
#include "platform/KeyState.h"

namespace {

enum class Change { MoveY, MoveX, Pitch, Roll, Yaw, Scale };
struct HeldKey {
  int key;
  int alsoKey;  // the same physical key with Shift ("<" on ",")
  Change change;
  int sign;
};
constexpr HeldKey kHeldKeys[] = {
    {Qt::Key_Up, 0, Change::MoveY, +1},       {Qt::Key_Down, 0, Change::MoveY, -1},
    {Qt::Key_Left, 0, Change::MoveX, -1},     {Qt::Key_Right, 0, Change::MoveX, +1},
    {Qt::Key_Q, 0, Change::Pitch, -1},        {Qt::Key_W, 0, Change::Pitch, +1},
    {Qt::Key_A, 0, Change::Roll, -1},         {Qt::Key_S, 0, Change::Roll, +1},
    {Qt::Key_Z, 0, Change::Yaw, -1},          {Qt::Key_X, 0, Change::Yaw, +1},
    {Qt::Key_Comma, Qt::Key_Less, Change::Scale, -1},
    {Qt::Key_Period, Qt::Key_Greater, Change::Scale, +1},
};

}  // namespace

namespace ViewerKeys {

bool ApplyHeldKeys(Element3D& model, bool largeSteps) {
  const double move = largeSteps ? 5.0 : 0.5;
  const double turn = largeSteps ? 0.1 : 0.01;
  bool changed = false;
  for (const HeldKey& held : kHeldKeys) {
    // A zero alsoKey means there is no second key. With both codes held the entry still acts once.
    if (!KeyState::isHeld(held.key) && !(held.alsoKey && KeyState::isHeld(held.alsoKey))) continue;
    switch (held.change) {
      case Change::MoveY: model.Position.Y = float(model.Position.Y + held.sign * move); break;
      case Change::MoveX: model.Position.X = float(model.Position.X + held.sign * move); break;
      case Change::Pitch: model.Pitch(held.sign * turn); break;
      case Change::Roll: model.Roll(held.sign * turn); break;
      case Change::Yaw: model.Yaw(held.sign * turn); break;
      case Change::Scale:
        // A small step takes scale 1.0 to 1.01 or 0.99.
        model.setScale(std::max(Movement3D::kMinimumScale, double(model.signedScale()) + held.sign * turn));
        break;
    }
    changed = true;
  }
  return changed;
}

}  // namespace ViewerKeys
