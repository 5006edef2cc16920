#pragma once
// frm3DShape: the preview window of the 3D Shapes and six-sided cube
// effects. It stands in the picture window's place with the size of the
// picture window's canvas, holds the 3D view Ozi3DSpace1 with the textured
// model, keeps the program in 3D mode while it is open, and hands every key
// typed in it to Module1::Movement3D. For the 3D Shapes effect its one-shot
// Timer1 (10 ms after it opens) gives the view its sky colour and the
// picture backdrop. One instance, created on first use; closing it drops
// the model and the view with it.

#include <QByteArray>
#include <QTimer>
#include <QWidget>

#include "platform/3d/Ozi3DSpace.h"

class frm3DShape : public QWidget {
  Q_OBJECT
public:
  // The window, created (not yet shown) and opened on first use.
  static frm3DShape* instance();
  // Null while none is open.
  static frm3DShape* existing();
  ~frm3DShape() override;

  Ozi3DSpace* Ozi3DSpace1 = nullptr;
  QTimer* Timer1 = nullptr;

  Object3DRef Obj3D;   // the textured model
  Object3DRef bkObj;   // the picture backdrop (3D Shapes only)
  QByteArray PixMap;   // pixel-map body of the current texture

  // Takes the picture window's place and title; sets 3D mode.
  void Event_Open();
  // Leaves 3D mode.
  void Event_Close();
  bool Event_KeyDown(const QString& key);
  void Timer1_Action();
  void SetupCamera();
  void PointObjectAt(Element3D& obj, const Vector3D& target);
  // Closes the window (it is deleted when control returns to the event loop).
  void Close();

protected:
  frm3DShape();
  void closeEvent(class QCloseEvent* event) override;
  void keyPressEvent(class QKeyEvent* event) override;
  void resizeEvent(class QResizeEvent* event) override;

private:
  bool closingByProgram_ = false;  // Close(): Apply, Cancel, Escape
};
