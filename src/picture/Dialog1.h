#pragma once
// Dialog1: the picture window. It shows the document Window1::OPict
// scrolled in its canvas Canvas1, carries the selection the tools draw on it
// (a list of SelectionClass polygons with its bounding box and masks), keeps
// the document's modified flag, asks "Save Picture ?" before a changed
// picture closes, and ends the document when it closes. One instance,
// created (and shown, sized from the screen, the palette and the picture)
// on first use; closing it destroys it.
//
// Coordinates: the polygons, the bounding box, LassoPict (canvas-sized)
// and the overlay are in view coordinates (canvas pixels). A picture
// coordinate is the view coordinate plus ScrollBar1->value() (x) or
// ScrollBar2->value() (y); a change of a scroll value moves every polygon
// by the old value minus the new one, so the selection stays on its
// picture pixels.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "picture/SelectionClass.h"
#include "picture/SelectionGeometry.h"
#include "platform/Picture.h"
#include "platform/widgets/SavePrompt.h"

class Dialog1;

// Canvas1: the picture view. What it shows is kept in a canvas-sized image
// (graphics()); the window's drawing routines compose into it and call
// present(), and a paint only copies it to the screen.
class PictureCanvas : public QWidget {
  Q_OBJECT
public:
  explicit PictureCanvas(Dialog1* window);

  // The canvas's picture, in view coordinates, resized to the canvas on
  // every call (new pixels white). Draw into it, then present().
  QImage& graphics();
  void present() {
    stale_ = false;
    update();
  }

protected:
  void paintEvent(QPaintEvent* event) override;
  // A window shown again paints afresh: what was hidden may have changed
  // (a 3D preview that stood in its place ended the selection).
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  Dialog1* window_;
  QImage image_;
  bool stale_ = true;        // the image must be redrawn before it is shown
  bool tracking_ = false;    // the mouse-down asked for drag and mouse-up events
};

class Dialog1 : public QWidget {
  Q_OBJECT
public:
  // The one picture window; creating it runs the open step, which needs
  // Window1::OPict to hold the document.
  static Dialog1* instance();
  // The picture window if it is open, else null (never creates it).
  static Dialog1* existing();
  ~Dialog1() override;

  // ---- Controls ----------------------------------------------------------
  PictureCanvas* Canvas1 = nullptr;
  QScrollBar* ScrollBar1 = nullptr;   // horizontal
  QScrollBar* ScrollBar2 = nullptr;   // vertical
  QTimer* Timer1 = nullptr;           // cursor switch, 1 ms

  // ---- Selection ---------------------------------------------------------
  Selection selections;
  int SelectionCount = 0;             // index of the polygon being drawn
  int StartX = 0, StartY = 0;         // bounding box: left, top
  int oldx = 0, oldy = 0;             // right, bottom (both included)
  int xwidth = 0, yheight = 0;        // oldx - StartX, oldy - StartY
  int MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  QImage LassoPict;                   // the selection mask: 0 (black) on selected pixels
  Picture pictureMask;                // the tint layer, canvas-sized
  Picture startPict;                  // unscrolled copy of the document under the overlay
  int myRadioIndex = 0;               // effect code whose tint the overlay shows
  int lastVertValue = 0, lastHorzValue = 0;
  int currentcursor = 0;              // 1 crosshair, 2 crosshairw
  bool isDirty = false;               // exposed as Modified

  bool Modified() const { return isDirty; }
  void setModified(bool modified) { isDirty = modified; }

  // The scroll values as a point: picture = view + scrollOffset().
  QPoint scrollOffset() const;
  // The bounding box fields as one value.
  SelectionBox box() const;
  // The part of the document the selection's box covers, both ends
  // included and clipped to Window1::OPict; offset is added to the box
  // first (scrollOffset() while the polygons are in view coordinates,
  // (0, 0) once they are in picture coordinates). Empty when the box lies
  // off the picture or the selection is empty. The conversion run's box;
  // the commands that take the selected pixels use coveredArea().
  QRect clippedBox(QPoint offset) const;
  // The pixels of Window1::OPict the selection covers, as the masks fill
  // it (SelectionGeometry::coveredArea at the scroll offset): a box dragged
  // from (20, 30) to (220, 130) covers 200 x 100 pixels. What Crop cuts out
  // and what the 3D windows take as their picture; empty when nothing of
  // the selection lies on the picture.
  QRect coveredArea() const;

  // Shows the window again as a 3D preview ends (Apply, Cancel, Escape),
  // as the active window: typed keys and the Edit shortcuts then act on
  // the document, whichever window the window manager (if any) would
  // have picked once the 3D window closed.
  void showAfter3DPreview();

  // ---- Handlers ----------------------------------------------------------
  void ScrollBar1_ValueChanged();
  void ScrollBar2_ValueChanged();
  void Canvas1_Open();
  void Canvas1_MouseMove(int x, int y);
  void Canvas1_MouseUp(int x, int y);
  void Canvas1_MouseDrag(int x, int y);
  bool Canvas1_MouseDown(int x, int y);
  void Canvas1_Paint();
  void Timer1_Action();
  // key: the typed text; arrows are the characters 28..31, Enter 3,
  // Return 13. Every key counts as handled.
  bool Event_KeyDown(const QString& key);
  bool Event_CancelClose();
  void Event_Resized();
  void Event_Close();
  void Event_Open();

  // ---- Methods -----------------------------------------------------------
  void DrawMask();
  void DrawMyRect();
  // Paints the view into Canvas1: the overlay while Window1::didDrag, the
  // gel preview for effect 13, else the visible part of the document.
  void DrawPict();
  void setMaxMin();
  void CreateLassoPict();
  void VertSelectionMove(int delta);
  void HorzSelectionMove(int delta);
  void CreateBigLassoPict();
  void ResetScrollBars();
  void FinalizeLineTool();
  // After Window1::OPict was replaced: limits, shrink, scroll ranges, redraw;
  // without a shown selection the overlay's copy of the old picture goes.
  void FitToPicture();
  // After the palette widened: the window makes way (placeWithinScreen where
  // it stands), so no palette control hides under it.
  void KeepClearOfPalette();
  // The one way the window is placed and sized: it gets the content
  // rectangle wanted (within its maximum size), first moved and then
  // shrunk so that its frame stays within the screen's available area and
  // clear of the palette's frame (PictureWindowLayout::withinScreen); the
  // canvas and the scroll bars follow. Every path that sizes the window
  // (open, a turn, Crop, Image Size, the end of a 3D preview, the palette
  // widening) comes here, and so does a new frame from a window manager.
  void placeWithinScreen(QRect wanted);
  // After Window1::OPict was replaced by a picture of another size (a turn,
  // Crop, Image Size, a 3D window's Apply): the window takes the picture's
  // size plus the scroll band, also when it was smaller before, where it
  // stands (placeWithinScreen), then FitToPicture.
  void SizeToPicture();
  // Repaints the whole window.
  void Refresh();
  // Asks the window to close (the close refusal runs first); true when it
  // closed.
  bool Close();

  // The arrow keys and the click polygon's finishing keys, shared by the
  // palette's and this window's key events.
  void selectionKeys(const QString& key);

  // ---- Test hooks --------------------------------------------------------
  using SaveAnswer = Widgets::SaveAnswer;
  // When set, the "Save Picture ?" prompt asks this instead of the user.
  static inline std::function<SaveAnswer()> savePromptHook;

protected:
  Dialog1();
  void closeEvent(QCloseEvent* event) override;
  // A file dropped on the picture window opens (Window1::OpenGivenFile).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  friend class PictureCanvas;
  QRgb tint() const;
  void layoutScrollBars();
  bool lineToolChosen() const;
  bool rectangleChosen() const;
  SaveAnswer askToSave();
};

// The typed key of a key event as the program's key string (arrows as the
// characters 28..31, Enter 3, Return 13, else the event's text).
QString keyString(const class QKeyEvent* event);
