#pragma once
// What one conversion run needs besides its work pictures: a snapshot of
// every palette value, picture and selection the branches read, taken when
// the run starts, and the dispatch from effect code to branch.

#include <QImage>
#include <QRect>

#include "convert/Effects.h"
#include "picture/SelectionClass.h"
#include "platform/Picture.h"

struct ConvertSettings {
  // The selection's bounding box in picture coordinates, both ends included
  // (ConvertThread.myX1 .. myX2, myY1 .. myY2).
  QRect box;
  // The same box as the selection gives it, unclipped: it reaches one row
  // past the picture whenever the selection touches the bottom edge (every
  // Select All). Sharpen and Neon Edges filter up to their box's last row
  // but one, so they take this one and keep their reads inside the picture
  // themselves. Null: the same as box.
  QRect selectionBox;
  // The selection: its picture-sized mask (Dialog1.LassoPict's mask, 0 =
  // selected) and its polygons in picture coordinates.
  QImage selectionMask;
  Selection selection;
  // The selection holds every pixel of the picture (Select All): the
  // result is taken whole and no mask need be made.
  bool selectsWholePicture = false;

  // Glasses and emboss (codes 0, 1, 2, 5, 15).
  int xOffset = 0;                  // Slider1
  int yOffset = 0;                  // Slider2
  bool glassesYellowBlue = false;   // CheckBox9
  bool twoFrameYellowBlue = false;  // CheckBox8
  bool depthMapYellowBlue = false;  // CheckBox10
  int depth = 7;                    // Slider29
  Picture secondFrame;              // Module1.g2Full
  Picture depthMap;                 // Module1.g15Full

  // Drop shadow (code 4).
  DropShadowSettings dropShadow;    // EditField1 .. EditField4, CheckBox1

  // Miscellaneous (code 7): the row of PopupMenu2, -1 when none is chosen.
  int filterIndex = -1;
  MosaicSettings mosaic;            // Slider7, Slider6
  DiffuseSettings diffuse;          // Slider9, Slider8
  FillSettings fill;                // Rectangle6, Slider4
  GradientSettings gradient;        // Rectangle7, Rectangle8, Slider5, RadioButton1(0)

  // Rotate Canvas (code 8): the row of PopupMenu3, -1 when none is chosen.
  int turnRow = -1;
};

// The rows of the Miscellaneous filter pop-up (PopupMenu2).
enum class FilterRow : int {
  Blur = 0,
  Sharpen = 1,
  Mosaic = 2,
  Diffuse = 3,
  NeonEdges = 4,
  Invert = 5,
  Grayscale = 6,
  Fill = 7,
  Gradient = 8,
};

// The run's two work pictures: A is the document (its pixels shared, only
// read), B starts as a copy of it, and a branch leaves its result in B. For
// Rotate Canvas B is only storage of the document's size: a turn writes
// every pixel.
struct WorkPictures {
  Picture A;
  Picture B;
};

// How the run writes B back into the document.
enum class WriteBack {
  ThroughSelection,  // only the selected pixels change
  Whole,             // B replaces the document (drop shadow, cutout,
                     // rotate canvas; after a turn B has the turned size)
};

struct ConvertOutcome {
  bool finished = true;       // false: stopped by ExitNow, or out of memory;
                              // B is then incomplete (even null) and is
                              // not written back
  bool outOfMemory = false;   // a picture the branch needed could not be made
  bool handled = true;        // false: codes 3 and 13, whose branches live
                              // with the stereogram and the gel button
  WriteBack writeBack = WriteBack::ThroughSelection;
};

// Runs the branch of effectCode on work. Codes without a branch (6, 9, 10,
// 11, 14 and unknown values) change nothing and write back through the
// selection, as a run of them always did.
ConvertOutcome runEffect(int effectCode, const ConvertSettings& settings, WorkPictures& work,
                         EffectRun& run);

// Writes the result of a finished run into the document as its outcome
// says: whole, or through the selection mask (0 selected, 255 not).
void writeBack(Picture& document, const Picture& result, const QImage& selectionMask, WriteBack how);
