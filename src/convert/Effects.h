#pragma once
// The 2D effects of the conversion run, one per file, each a plain function
// of (source picture, destination picture, box, settings, EffectRun&).
//
// Shared rules:
// - source and destination are distinct pictures of the same size, and the
//   destination starts as a copy of the source (the run's work pictures A and
//   B); an effect writes only the pixels its comment names, the rest keep
//   the copy. The rotations are the exception: they replace the destination
//   by a picture of the turned size.
// - box is in picture coordinates with both ends included (QRect's right()
//   and bottom() are the last column and row); it may reach past the
//   picture, and no effect ever reads or writes outside the picture.
// - Settings structs hold what the run snapshots from the palette when it
//   starts; nothing here touches a widget.
// - Each returns true when it finished and false when EffectRun's ExitNow
//   stopped it early (the destination is then partly written).

#include <QImage>
#include <QRect>
#include <QRgb>

#include "convert/RowDriver.h"
#include "picture/SelectionClass.h"
#include "platform/Picture.h"

// --- Glasses and emboss (effect codes 0, 1, 2, 5, 15) ---

// The palette's "X:" and "Y:" sliders (Slider1, Slider2; -10 .. 10). A
// positive X offset means pixels to the right, a positive Y offset further down.
struct OffsetSettings {
  int xOffset = 0;
  int yOffset = 0;
};

struct AnaglyphSettings {
  int xOffset = 0;
  int yOffset = 0;
  bool yellowBlue = false;  // CheckBox9 "Use Yellow/Blue"
};

struct TwoFrameSettings {
  Picture secondFrame;      // the second frame, read at the same coordinates
  int xOffset = 0;          // the offsets only guard the left and top edges
  int yOffset = 0;
  bool yellowBlue = false;  // CheckBox8 "Use Yellow/Blue"
};

struct DepthMapSettings {
  Picture depthMap;         // any size: stretched to the picture
  int depth = 7;            // Slider29 "Depth:" (1 .. 10)
  int xOffset = 0;          // the offsets only guard the left and top edges
  int yOffset = 0;
  bool yellowBlue = false;  // CheckBox10 "Use Yellow/Blue"
};

bool anaglyph(const Picture& source, Picture& destination, const QRect& box,
              const AnaglyphSettings& settings, EffectRun& run);
bool fauxThreeD(const Picture& source, Picture& destination, const QRect& box,
                const OffsetSettings& settings, EffectRun& run);
bool emboss(const Picture& source, Picture& destination, const QRect& box,
            const OffsetSettings& settings, EffectRun& run);
bool twoFrameAnaglyph(const Picture& source, Picture& destination, const QRect& box,
                      const TwoFrameSettings& settings, EffectRun& run);
bool depthMapAnaglyph(const Picture& source, Picture& destination, const QRect& box,
                      const DepthMapSettings& settings, EffectRun& run);
// The horizontal offset of one depth-map grey (0 .. 255) at a depth setting.
int depthOffset(int grey, int depth);

// --- Miscellaneous filters (effect code 7) ---

struct MosaicSettings {
  int blockWidth = 3;   // Slider7 "Horizontal Size" (2 .. 25)
  int blockHeight = 3;  // Slider6 "Vertical Size" (2 .. 25)
};

struct DiffuseSettings {
  int spreadX = 3;       // Slider9 "Horizontal Size" (2 .. 25)
  int spreadY = 3;       // Slider8 "Vertical Size" (2 .. 25)
  quint64 seed = 0;      // 0: a fresh seed for every call
};

struct FillSettings {
  QRgb colour = 0xffffff;  // Rectangle6
  int opacity = 100;       // Slider4, percent
};

struct GradientSettings {
  QRgb startColour = 0xffffff;  // Rectangle7: top or left
  QRgb endColour = 0x000000;    // Rectangle8: bottom or right
  int opacity = 100;            // Slider5, percent
  bool vertical = true;         // RadioButton1(0) "Vertical Size": top to bottom
};

bool blur(const Picture& source, Picture& destination, const QRect& box, EffectRun& run);
bool sharpen(const Picture& source, Picture& destination, const QRect& box, EffectRun& run);
bool mosaic(const Picture& source, Picture& destination, const QRect& box,
            const MosaicSettings& settings, EffectRun& run);
bool diffuse(const Picture& source, Picture& destination, const QRect& box,
             const DiffuseSettings& settings, EffectRun& run);
bool neonEdges(const Picture& source, Picture& destination, const QRect& box, EffectRun& run);
bool invert(const Picture& source, Picture& destination, const QRect& box, EffectRun& run);
bool greyscale(const Picture& source, Picture& destination, const QRect& box, EffectRun& run);
bool fill(const Picture& source, Picture& destination, const QRect& box,
          const FillSettings& settings, EffectRun& run);
bool gradientFill(const Picture& source, Picture& destination, const QRect& box,
                  const GradientSettings& settings, EffectRun& run);

// --- Drop shadow (effect code 4) and cutout (effect code 12) ---

// The selection as the run holds it: the picture-sized grey mask (0 =
// selected, 255 = not; Grayscale8) and the polygons it was made from, in
// picture coordinates (the border outlines the adding ones).
struct SelectionShape {
  QImage mask;
  Selection polygons;
};

struct DropShadowSettings {
  int opacity = 75;      // EditField1, percent (1 .. 100)
  double angle = 135;    // EditField2, degrees counter-clockwise from the right (0 .. 359)
  int distance = 5;      // EditField3, pixels (1 .. 100)
  int blur = 2;          // EditField4, pixels (0 .. 5)
  bool border = false;   // CheckBox1 "Include Border"
};

// Writes the whole destination: the shadow falls outside the selection.
bool dropShadow(const Picture& source, Picture& destination, const SelectionShape& selection,
                const DropShadowSettings& settings, EffectRun& run);
// The shadow layer alone: a grey level per pixel, 255 = no shadow, 0 = black.
QImage dropShadowLayer(const SelectionShape& selection, const DropShadowSettings& settings,
                       EffectRun& run);

// Writes the whole destination: white inside the selection, black outside.
bool cutout(Picture& destination, const QImage& selectionMask, EffectRun& run);

// --- Rotate canvas (effect code 8) ---

// The rows of the "Rotate Canvas" pop-up (PopupMenu3).
enum class CanvasTurn : int {
  Clockwise90 = 0,
  Clockwise180 = 1,
  CounterClockwise90 = 2,
  FlipHorizontally = 3,
  FlipVertically = 4,
};

// Module1.Rotate90CW: a new picture, source turned a quarter turn clockwise
// (width and height exchanged). Null when the run was stopped or the
// picture could not be made.
Picture Rotate90CW(const Picture& source, EffectRun& run);
Picture rotate180(const Picture& source, EffectRun& run);
Picture rotate90CCW(const Picture& source, EffectRun& run);
// The same, made on the pixels of storage, which is taken over: when it
// holds as many pixels and shares them with nothing, no new picture of the
// document's size is needed; otherwise a new one is made.
Picture Rotate90CW(const Picture& source, Picture&& storage, EffectRun& run);
Picture rotate90CCW(const Picture& source, Picture&& storage, EffectRun& run);
// The half turn into destination (made the source's size first when it is not).
bool halfTurn(const Picture& source, Picture& destination, EffectRun& run);

bool flipHorizontally(const Picture& source, Picture& destination, EffectRun& run);
bool flipVertically(const Picture& source, Picture& destination, EffectRun& run);

// The whole branch: destination becomes the turned or mirrored source (a
// picture of the turned size for the quarter turns, made on destination's
// own pixels; an unknown row gives a copy). False when stopped or when a
// turned picture could not be made; destination is then incomplete or null.
bool rotateCanvas(const Picture& source, Picture& destination, int turnRow, EffectRun& run);
