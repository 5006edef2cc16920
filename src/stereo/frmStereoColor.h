#pragma once
// frmStereoColor ("Colors"): makes the 72 x 72 pattern tile of a tiled
// stereogram: random dots of 3 to 6 chosen colours ("Remix" draws again),
// random colour static, or a fractal. OK hands the tile to the palette's
// Window1::tileCanvas; it is the only way out, so every visit ends with a
// new tile there. The colours and their number are kept in the preferences
// section "Stereo2", read when the window opens and written when it closes.
// One instance, made on first use and again after each close.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Picture.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ColorRectangle.h"
#include "stereo/PatternTile.h"

class frmStereoColor : public QDialog {
  Q_OBJECT
public:
  static frmStereoColor* instance();
  static frmStereoColor* existing();
  ~frmStereoColor() override;

  // Shows the window and returns once it has closed.
  void ShowModal();

  // The current tile (72 x 72).
  Picture tileCanvas;

  QLabel* StaticText1;
  QComboBox* PopupMenu1;                            // "3" .. "6" colours
  QPushButton* PushButton3;                         // "Remix"
  Widgets::Canvas* Canvas1;                         // preview
  std::array<Widgets::ColorRectangle*, 6> Rectangle3;
  QPushButton* PushButton2;                         // "Random Static"
  QPushButton* PushButton4;                         // "Fractal"
  QPushButton* PushButton1;                         // "OK"

  void PushButton1_Action();
  void PopupMenu1_Change();
  void Canvas1_Paint(QPainter& graphics);
  bool Rectangle3_MouseDown(int index, int x, int y);
  void PushButton2_Action();
  void PushButton3_Action();
  void PushButton4_Action();
  void Event_Close();
  void Event_Open();
  // A new N-colour tile from the shown swatches.
  void GenerateTile();

  // The number of colours on the chosen row of PopupMenu1.
  int NumberOfColors() const;

  // Tests: when set, ShowModal calls this with the open window instead of
  // running it modally; a window still open afterwards is closed with OK.
  static inline std::function<void(frmStereoColor*)> modalHook;
  // Tests: when set, asks for a colour instead of the colour dialog (start
  // colour in, chosen colour out; nullopt for Cancel).
  static inline std::function<std::optional<QColor>(const QColor& start)> colorDialogHook;
  // Tests: when set, every tile's random generator starts from this seed.
  static inline std::optional<std::uint32_t> seed;

protected:
  frmStereoColor();
  void done(int result) override;
  // No close box and no Cancel: Escape and the window manager's close do
  // nothing; OK is the way out.
  void reject() override {}
  void closeEvent(QCloseEvent* event) override;

private:
  void createControls();
  void setTile(const Picture& tile);
  bool closed_ = false;
};
