#pragma once
// frm3DMFColorSwap, "3DMF Color Swapper": lists every diffuse colour of a
// 3DMF model as a bar, shows the selected one's channels and replaces it
// with a colour the user picks, rewriting only that colour's chunk.
#include <QPushButton>
#include <QVector>
#include <optional>

#include "tools3d/SwapperFrame.h"

class frm3DMFColorSwap : public SwapperFrame {
  Q_OBJECT
public:
  static frm3DMFColorSwap* instance();
  static frm3DMFColorSwap* existing();
  ~frm3DMFColorSwap() override;

  QString baseTitle() const override { return QStringLiteral("3DMF Color Swapper"); }

  Widgets::StaticText* StaticText2 = nullptr;  // the selected colour's channels
  QPushButton* PushButton1 = nullptr;          // "Choose Color"
  QVector<QRgb> mColors;                       // entry k: colour of row k, chunk k

  void FindColors();
  void ListBox1_CellTextPaint(QPainter& graphics, int row, const QRect& cell);
  void ListBox1_Change();
  void PushButton1_Action();
  // Replaces the colour of a row; false (and a message) when nothing changed.
  bool ReplaceColor(int row, QRgb colour);

  // Tests: when set, asks for the colour here (start in, chosen out,
  // nothing for Cancel) instead of the colour dialog.
  static inline std::function<std::optional<QColor>(const QColor& start)> chooseColorHook;

protected:
  frm3DMFColorSwap();
  void FindItems() override { FindColors(); }
  void Event_Close() override;
  void ClearItems() override { mColors.clear(); }
};
