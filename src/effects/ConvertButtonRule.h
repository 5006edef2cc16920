#pragma once
// Whether the palette's Convert/Cancel button may be pressed. The palette's
// button pass (Window1::Timer1_Action) feeds it the document state after
// every change of what it reads; each effect adds its own precondition
// (offsets away from zero, a tile, a second frame, a depth map, valid
// drop-shadow fields).

#include <QString>

namespace ConvertButtonRule {

struct Inputs {
  bool currentlyEnabled = false;  // the button's state before this pass
  bool captionIsConvert = true;   // false while it reads "Cancel"
  bool documentOpen = false;      // Window1::OpenedPict
  bool selectionDrawn = false;    // Window1::didDrag
  bool canApply = false;          // Window1::CanApply
  int effectCode = 0;             // Window1::RadioIndex
  bool zoomedIn = false;          // Window1::ZoomedIn
  int offsetX = 0;                // Slider1
  int offsetY = 0;                // Slider2
  bool randomStatic = true;       // BevelButtonRS down ("Tiled Texture" otherwise)
  bool haveTile = false;          // Window1::tileCanvas set
  bool haveSecondFrame = false;   // Window1::g2Canvas set
  bool haveDepthMap = false;      // Window1::g15Canvas set
  bool dropShadowValid = false;   // Window1::Check4ValidDropShadow()
};

bool enabled(const Inputs& inputs);

// The drop shadow's four fields (opacity 1-100, angle 0-359, distance 1-100,
// blur 0-5, bounds included), each read as its leading number.
bool dropShadowFieldsValid(const QString& opacity, const QString& angle, const QString& distance,
                           const QString& blur);

}  // namespace ConvertButtonRule
