#pragma once
// frmTransparency: asks for the alpha of "Paste 32-Bit w/ Transparency",
// 0 (clear) to 255 (opaque), on a slider that starts at 255 each time. OK
// stores the value in Module1::gTransparencyValue; Cancel abandons the paste.
#include <QDialog>
#include <QPushButton>
#include <QSlider>
#include <functional>
#include <optional>

#include "platform/widgets/StaticText.h"

class frmTransparency : public QDialog {
  Q_OBJECT
public:
  explicit frmTransparency(QWidget* parent = nullptr);

  Widgets::StaticText* StaticText1 = nullptr;
  Widgets::StaticText* StaticText2 = nullptr;  // the slider's value
  QSlider* Slider1 = nullptr;
  QPushButton* PushButton1 = nullptr;  // OK
  QPushButton* PushButton2 = nullptr;  // Cancel

  void Slider1_ValueChanged();
  void PushButton1_Action();

  // Shows the dialog modally: the chosen alpha (also stored in
  // Module1::gTransparencyValue), or nothing when cancelled.
  static std::optional<int> Ask(QWidget* parent);
  // Tests: when set, Ask is given the dialog to drive and returns what the
  // dialog ends with instead of waiting for the user.
  static inline std::function<void(frmTransparency& dialog)> driveHook;
};
