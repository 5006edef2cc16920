// From effect code to branch: the one place that maps the codes (and the
// Miscellaneous and Rotate Canvas pop-up rows) to the effect functions and
// hands each its part of the settings snapshot.

#include "convert/ConvertSettings.h"

namespace {

bool runFilter(const ConvertSettings& settings, WorkPictures& work, EffectRun& run) {
  const Picture& A = work.A;
  Picture& B = work.B;
  const QRect& box = settings.box;
  const QRect& reach = settings.selectionBox.isNull() ? box : settings.selectionBox;
  switch (FilterRow(settings.filterIndex)) {
    case FilterRow::Blur: return blur(A, B, box, run);
    case FilterRow::Sharpen: return sharpen(A, B, reach, run);
    case FilterRow::Mosaic: return mosaic(A, B, box, settings.mosaic, run);
    case FilterRow::Diffuse: return diffuse(A, B, box, settings.diffuse, run);
    case FilterRow::NeonEdges: return neonEdges(A, B, reach, run);
    case FilterRow::Invert: return invert(A, B, box, run);
    case FilterRow::Grayscale: return greyscale(A, B, box, run);
    case FilterRow::Fill: return fill(A, B, box, settings.fill, run);
    case FilterRow::Gradient: return gradientFill(A, B, box, settings.gradient, run);
  }
  return !run.stopped();
}

}  // namespace

ConvertOutcome runEffect(int effectCode, const ConvertSettings& settings, WorkPictures& work,
                         EffectRun& run) {
  const Picture& A = work.A;
  Picture& B = work.B;
  const QRect& box = settings.box;
  ConvertOutcome outcome;
  switch (effectCode) {
    case 0:  // 3D Glasses
      outcome.finished = anaglyph(A, B, box, {settings.xOffset, settings.yOffset, settings.glassesYellowBlue}, run);
      break;
    case 1:  // Faux 3D Glasses
      outcome.finished = fauxThreeD(A, B, box, {settings.xOffset, settings.yOffset}, run);
      break;
    case 2:  // Emboss
      outcome.finished = emboss(A, B, box, {settings.xOffset, settings.yOffset}, run);
      break;
    case 5:  // 3D Glasses - 2 Frame
      outcome.finished = twoFrameAnaglyph(
          A, B, box, {settings.secondFrame, settings.xOffset, settings.yOffset, settings.twoFrameYellowBlue}, run);
      break;
    case 15:  // 3D Glasses Depthmap
      outcome.finished = depthMapAnaglyph(
          A, B, box,
          {settings.depthMap, settings.depth, settings.xOffset, settings.yOffset, settings.depthMapYellowBlue}, run);
      break;
    case 4:  // Drop Shadow
      outcome.writeBack = WriteBack::Whole;
      outcome.finished =
          dropShadow(A, B, {settings.selectionMask, settings.selection}, settings.dropShadow, run);
      outcome.outOfMemory = !outcome.finished && !run.stopped();
      break;
    case 7:  // Miscellaneous
      outcome.finished = runFilter(settings, work, run);
      break;
    case 8:  // Rotate Canvas
      outcome.writeBack = WriteBack::Whole;
      outcome.finished = rotateCanvas(A, B, settings.turnRow, run);
      outcome.outOfMemory = !outcome.finished && !run.stopped();
      break;
    case 12:  // Black and White Cutout
      outcome.writeBack = WriteBack::Whole;
      outcome.finished = cutout(B, settings.selectionMask, run);
      break;
    case 3:   // Stereogram
    case 13:  // Gel Button
      outcome.handled = false;
      outcome.finished = !run.stopped();
      break;
    default:
      outcome.finished = !run.stopped();
      break;
  }
  return outcome;
}
