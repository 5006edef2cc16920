#pragma once
// The two stereo-pair viewers share one window: a left and a right picture,
// each loaded by its button or by dropping a picture file on its thumbnail,
// and a Display button that starts the show. StereoPairViewer is that
// window; frmDualView and frmShutterView add their title, sizes and show.
// FullScreenPicture is the black full-screen window a show paints into.
//
// The pictures are read from files only; the viewers neither read nor
// change the document.

#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "platform/Picture.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ColorRectangle.h"
#include "platform/widgets/StaticText.h"

class StereoPairViewer : public QWidget {
  Q_OBJECT
public:
  // Tests: when set, the Load buttons ask this for a file instead of the
  // open-file dialog (an empty name stands for Cancel).
  static inline std::function<QString()> chooseFileHook;

  Picture pLeft;
  Picture pRight;

  Widgets::StaticText* StaticText1 = nullptr;
  Widgets::ColorRectangle* Rectangle1 = nullptr;
  Widgets::Canvas* Canvas1 = nullptr;
  Widgets::StaticText* StaticText2 = nullptr;
  Widgets::ColorRectangle* Rectangle2 = nullptr;
  Widgets::Canvas* Canvas2 = nullptr;
  QPushButton* PushButton1 = nullptr;
  QPushButton* PushButton2 = nullptr;
  QFrame* Separator1 = nullptr;
  QPushButton* PushButton3 = nullptr;
  QPushButton* PushButton4 = nullptr;

  void Canvas1_DropObject(const QString& path);
  void Canvas2_DropObject(const QString& path);
  void Canvas1_Paint(QPainter& graphics);
  void Canvas2_Paint(QPainter& graphics);
  void PushButton1_Action();
  void PushButton2_Action();
  void PushButton3_Action();
  virtual void PushButton4_Action() = 0;

protected:
  struct Look {
    const char* title;
    int labelPixels;      // caption size of the two labels
    QRect closeButton;    // PushButton3
    QRect displayButton;  // PushButton4
    const char* closeCaption;
    const char* displayCaption;
  };
  StereoPairViewer(const Look& look, const char* objectName);
  // True when both pictures are loaded; otherwise says so and returns false.
  bool bothPicturesLoaded() const;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // Reads a picture file into a fresh 32-bit copy; a file that holds no
  // picture leaves `side` as it was.
  void loadSide(Picture& side, const QString& path, Widgets::Canvas* thumbnail);
  void chooseSide(Picture& side, Widgets::Canvas* thumbnail, const char* title);
};

// A black window that covers one display and paints a picture centred on
// it at its own size. A press is accepted and its release calls onClick.
class FullScreenPicture : public QWidget {
  Q_OBJECT
public:
  std::function<const Picture*()> picture;  // what to paint, asked at every paint
  std::function<void()> onClick;

  // Shows the window covering `screen` (50 pixels in from its corner first,
  // so the window manager places it there).
  void showOn(QScreen* screen);

  bool Event_MouseDown(int x, int y);
  void Event_MouseUp(int x, int y);

protected:
  explicit FullScreenPicture(const char* objectName);
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
