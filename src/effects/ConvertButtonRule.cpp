/*
 * Works out from a snapshot of palette state whether the Convert/Cancel button is enabled, and
 * checks the drop-shadow fields from their text. The general conditions are settled first; the
 * per-effect rules are consulted only with a document open, a selection drawn and the button
 * reading Convert. Nothing is stored here, so the button's earlier state has to come in with the
 * inputs.
 */
#include "effects/ConvertButtonRule.h"

#include "effects/EffectChooser.h"
#include "effects/TypedNumber.h"

namespace ConvertButtonRule {

namespace {

bool withDocumentAndSelection(const Inputs& in) {
  using namespace EffectChooser;
  switch (in.effectCode) {
    case Glasses3D:
    case Faux3DGlasses:
    case Emboss:
      // One non-zero offset is enough: (0, 5) passes, (0, 0) does not.
      return (in.offsetX != 0 || in.offsetY != 0) && in.canApply;
    case Stereogram:
      // The stereogram may turn the button on but never off while its
      // background source is usable.
      if (!in.randomStatic && !in.haveTile) return false;
      return in.currentlyEnabled || in.canApply;
    case DropShadow:
      return in.dropShadowValid && in.canApply;
    case Glasses3DTwoFrame:
      return in.haveSecondFrame && in.canApply;
    case RotateCanvas:
    case GelButton:
      return true;
    case Glasses3DDepthmap:
      return in.haveDepthMap && in.canApply;
    default:
      return in.canApply;
  }
}

}  // namespace

bool enabled(const Inputs& in) {
  bool result;
  if (!in.captionIsConvert) {
    result = true;  // a running effect can always be cancelled
  } else if (!in.documentOpen) {
    result = false;
  } else if (!in.selectionDrawn) {
    result = in.effectCode == EffectChooser::RotateCanvas || in.effectCode == EffectChooser::GelButton;
  } else {
    result = withDocumentAndSelection(in);
  }
  // Applied last so that zooming in overrides every branch above, the Cancel case included.
  if (in.zoomedIn) result = false;
  return result;
}

bool dropShadowFieldsValid(const QString& opacity, const QString& angle, const QString& distance,
                           const QString& blur) {
  using TypedNumber::leadingNumber;
  const double o = leadingNumber(opacity), a = leadingNumber(angle), d = leadingNumber(distance),
               b = leadingNumber(blur);
  // Unreadable text counts as 0, so it fails for opacity and distance but passes for angle and
  // blur. Fractions are compared as they are: an angle of 359.5 is refused.
  return o >= 1 && o <= 100 && a >= 0 && a <= 359 && d >= 1 && d <= 100 && b >= 0 && b <= 5;
}

}  // namespace ConvertButtonRule
