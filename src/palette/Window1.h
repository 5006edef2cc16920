#pragma once
// Window1: the control palette, the program's main window, and the owner of
// the document state every other window reads and writes.
//
// Its methods are implemented by the subsystem each belongs to:
//   src/palette/   layout, opening, settings, closing, menus, help
//   src/picture/   document commands (mSave, OpenThisDoc, CreateThisPicture, ...)
//   src/effects/   chooser, Convert, interface enabling, gel buttons
//   src/shapes3d/  3D shapes and the six-sided cube
//   src/deform/    the deform editor's Convert step

#include <QMainWindow>
#include <QPointer>
#include <array>

#include "picture/SelectionClass.h"
#include "platform/Picture.h"

class ConvertThread;

class Window1 : public QMainWindow {
  Q_OBJECT
public:
  // The one palette, created on first use.
  static Window1* instance();
  // The palette if it exists, else null (never creates it).
  static Window1* existing();

  // ---- Document state -------------------------------------------------
  bool CanApply = false;          // a selection was drawn: the effect may be applied
  bool CanOpen = false;           // Open Picture may be enabled
  bool CanSave = false;           // the picture changed: Save/Export may be enabled
  Picture OPict;                  // the document, 32 bits; null while none is open
  QString LastName;               // the document's name for the save dialogs
  ConvertThread* myThread = nullptr;
  bool ThreadIsRunning = false;
  int RadioIndex = 0;             // the chosen effect code 0..15
  bool OpenedPict = false;        // a document is open
  Picture tileCanvas;             // the stereogram's background tile
  bool didDrag = false;           // a selection exists on the picture
  bool HaveSavedSelection = false;
  Selection SavedSelection;       // picture coordinates
  Picture g2Canvas;               // preview of the second frame
  Picture unZoomedopict;          // the picture before Zoom In
  bool ZoomedIn = false;
  int ShapeIndex = 0;             // 0 cube, 1 sphere, 2 cone, 3 cylinder, 4 second sphere
  bool didPixMap = false;
  bool panelbug = false;          // guards a swatch's colour picker against reopening
  Selection lastSelection;        // picture coordinates
  bool HaveLastSelection = false;
  bool newCreateNew = false;      // the New Picture dialog produced pNewTemp
  Picture pNewTemp;
  std::array<Picture, 6> p6SideCube;
  int side6mnuIndex = 0;
  bool HitCancel = false;         // Cancel was chosen in the save prompt
  bool newPictureFlag = false;    // open New Picture on its text tab
  Picture g15Canvas;              // preview of the depth map

  // ---- Controls ---------------------------------------------------------
  // (declared by the palette layout)

protected:
  explicit Window1(QWidget* parent = nullptr);
};
