#pragma once
// frm3DText: the preview window of the 3D Text effect. It shows the
// selection's box as a flat picture filling its 3D view and, in front of
// it, the row of 3D letters set from the palette's caption, Tracking and
// colour. Keys in the window move, turn and size the row; dragging a letter
// moves the row. Apply (doRender) renders the letters at the selection's
// full size over the box, which becomes the document.
//
// It stands in the picture window's place with the size of the box fitted
// to a long side of 400 pixels. One instance, created and opened on first
// use; every opening after a close starts from fresh members.

#include <QWidget>
#include <vector>

#include "platform/3d/Ozi3DSpace.h"
#include "platform/Picture.h"
#include "shapes3d/TextLetters.h"

class frm3DText : public QWidget {
  Q_OBJECT
public:
  // The window, created and opened (not yet shown) on first use.
  static frm3DText* instance();
  // Null while none is open.
  static frm3DText* existing();
  ~frm3DText() override;

  Ozi3DSpace* view = nullptr;
  Object3DRef pObj;       // the picture plane
  Picture myPict;         // the selection's box at full size
  Vector3D oPos;          // while dragging: row origin minus the pointer's point
  TextLetters::Models myFonts;
  std::vector<Object3DRef> mLetters;
  Group3DRef mGroup;      // the row; null until the first ResetText
  double myScale = TextLetters::kOpeningScale;
  int myScaleDelta = 1;

  // Sets the window up over the picture window's selection box (the caller
  // has checked that the box is not empty).
  void Event_Open();
  void Event_Close();
  // The window's keys: arrows move the row, Q/W A/S Z/X turn it, "," "<"
  // and "." ">" size it. Never reports a key as handled.
  bool Event_KeyDown(const QString& key);
  // A press on a letter starts dragging the row (true); anywhere else does
  // nothing.
  bool view_MouseDown(int x, int y);
  void view_MouseDrag(int x, int y);
  // The world point under a view point, in the plane of the row.
  Vector3D ScreenToWorld(Ozi3DSpace* space, int x, int y) const;

  void LoadFonts();
  int GetAlphaIndex(const QString& character) const;
  // Rebuilds the row from the palette's caption and Tracking, keeping the
  // row's place and turn once it exists.
  void ResetText();
  // Writes the colour into every model, then rebuilds the row.
  void ChangeTextColor(QRgb colour);

  // Apply: the letters rendered at the box's full size over the box become
  // the document (with undo); the picture window comes back at its place
  // and this window closes. False (with a message, the preview still open)
  // when the render or the undo copy fails.
  bool doRender();

  // The letters rendered alone at the box's size, their mask see-through
  // wherever only the sky shows.
  Picture RenderLetters();

  // Closes the window (deleted when control returns to the event loop).
  void Close();

protected:
  frm3DText();
  void closeEvent(class QCloseEvent* event) override;
  void keyPressEvent(class QKeyEvent* event) override;

private:
  TextLetters::LetterMaker maker_;
  bool dragging_ = false;
  bool closingByProgram_ = false;
};
