/*
 * Asks for an alpha value with a slider and a label that follows it. OK writes the slider's value
 * to Module1::gTransparencyValue and accepts; Ask runs the dialog, checks how it ended and only
 * then reads that global back.
 */
#include "tools3d/frmTransparency.h"

#include "app/Module1.h"

frmTransparency::frmTransparency(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Transparency");
  setModal(true);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFixedSize(300, 121);
  StaticText1 = new Widgets::StaticText(this);
  StaticText1->setGeometry(14, 10, 100, 20);
  StaticText1->setText("Transparency:");
  StaticText2 = new Widgets::StaticText(this);
  StaticText2->setGeometry(249, 10, 31, 20);
  StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Set by hand to match the slider's start: valueChanged is connected after setValue(255), so the
  // first value never reaches the label through the signal.
  StaticText2->setText("255");
  for (Widgets::StaticText* label : {StaticText1, StaticText2}) {
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
  }
  Slider1 = new QSlider(Qt::Horizontal, this);
  Slider1->setGeometry(20, 42, 260, 25);
  Slider1->setRange(0, 255);
  Slider1->setValue(255);
  Slider1->setSingleStep(1);
  Slider1->setPageStep(20);
  // OK stands where the dialog always had it; Cancel sits beside it.
  PushButton1 = new QPushButton("OK", this);
  PushButton1->setGeometry(110, 79, 80, 22);
  PushButton1->setDefault(true);
  PushButton2 = new QPushButton("Cancel", this);
  PushButton2->setGeometry(200, 79, 80, 22);
  connect(Slider1, &QSlider::valueChanged, this, &frmTransparency::Slider1_ValueChanged);
  connect(PushButton1, &QPushButton::clicked, this, &frmTransparency::PushButton1_Action);
  connect(PushButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void frmTransparency::Slider1_ValueChanged() { StaticText2->setText(QString::number(Slider1->value())); }

void frmTransparency::PushButton1_Action() {
  // Must be stored before the dialog ends, because Ask takes its answer from here.
  Module1::gTransparencyValue = Slider1->value();
  accept();
}

std::optional<int> frmTransparency::Ask(QWidget* parent) {
  frmTransparency dialog(parent);
  if (driveHook) {
    driveHook(dialog);
    // A hook that never accepts the dialog counts as Cancel. Without this check Ask would return
    // the value left from an earlier OK.
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
  } else if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return Module1::gTransparencyValue;
}
