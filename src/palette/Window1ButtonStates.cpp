// The Convert button, "Select All" and "New Text Picture" follow the
// document state: Timer1_Action turns the flags and pictures that the
// selection tools, the chooser, the conversion and the 3D windows set into
// the three buttons' states. It runs at the next pass of the event loop
// after any of them changed (Timer1 posts one call however many changed),
// never on a clock: while nothing changes, nothing runs.
#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>

#include "effects/ConvertButtonRule.h"
#include "palette/Window1.h"

namespace {

// Code elsewhere that enables or disables one of the three buttons is
// overruled at the next pass, as the rule has it.
class ButtonStateWatch : public QObject {
public:
  explicit ButtonStateWatch(Window1* palette) : QObject(palette), palette_(palette) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) palette_->documentStateChanged();
    return QObject::eventFilter(watched, event);
  }

private:
  Window1* palette_;
};

// Before a key is matched to a shortcut (the palette's own or those it shares
// with the picture window), the buttons and the menu bar catch up with the
// state, so a shortcut never reaches a command the state has turned off: the
// menu's other inputs (CanSave, the 3D mode, the click polygon, ...) change
// without telling Timer1, and a menu catches up as it opens.
class ShortcutWatch : public QObject {
public:
  explicit ShortcutWatch(Window1* palette) : QObject(palette), palette_(palette) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) palette_->Timer1_Action();
    return QObject::eventFilter(watched, event);
  }

private:
  Window1* palette_;
};

}  // namespace

void Window1::followDocumentState() {
  const auto changed = [this] { documentStateChanged(); };
  for (Watched<bool>* flag : {&OpenedPict, &didDrag, &CanApply, &ZoomedIn}) flag->whenChanged(changed);
  RadioIndex.whenChanged(changed);
  for (Watched<Picture>* picture : {&tileCanvas, &g2Canvas, &g15Canvas}) picture->whenChanged(changed);
  connect(BevelButtonRS, &QAbstractButton::toggled, this, changed);
  for (QSlider* offset : {Slider1, Slider2}) connect(offset, &QSlider::valueChanged, this, changed);
  // The drop shadow's four fields.
  for (QLineEdit* field : {EditField1, EditField2, EditField3, EditField4})
    connect(field, &QLineEdit::textChanged, this, changed);
  auto* watch = new ButtonStateWatch(this);
  for (QPushButton* button : {PushButton1, PushButton19, btnNewTextPicture}) button->installEventFilter(watch);
}

void Window1::followShortcuts() { QCoreApplication::instance()->installEventFilter(new ShortcutWatch(this)); }

void Window1::documentStateChanged() {
  if (!followingState_) Timer1->request();
}

void Window1::setConvertCaption(const QString& caption) {
  if (PushButton1->text() == caption) return;
  PushButton1->setText(caption);
  documentStateChanged();
}

void Window1::Timer1_Action() {
  // Its own writes below need no second run.
  const QScopedValueRollback<bool> following(followingState_, true);
  ConvertButtonRule::Inputs in;
  in.currentlyEnabled = PushButton1->isEnabled();
  in.captionIsConvert = PushButton1->text() == "Convert";
  in.documentOpen = OpenedPict;
  in.selectionDrawn = didDrag;
  in.canApply = CanApply;
  in.effectCode = RadioIndex;
  in.zoomedIn = ZoomedIn;
  in.offsetX = Slider1->value();
  in.offsetY = Slider2->value();
  in.randomStatic = BevelButtonRS->Value();
  in.haveTile = !tileCanvas->isNull();
  in.haveSecondFrame = !g2Canvas->isNull();
  in.haveDepthMap = !g15Canvas->isNull();
  in.dropShadowValid = RadioIndex == 4 && Check4ValidDropShadow();
  const bool convertEnabled = ConvertButtonRule::enabled(in);
  if (PushButton1->isEnabled() != convertEnabled) PushButton1->setEnabled(convertEnabled);

  if (PushButton19->isEnabled() != OpenedPict) PushButton19->setEnabled(OpenedPict);

  const bool modified = documentModified();
  if (btnNewTextPicture->isEnabled() == modified) btnNewTextPicture->setEnabled(!modified);

  // Shortcuts reach disabled items only if the bar lags behind the state.
  if (!lastMenuState_ || *lastMenuState_ != menuState()) Event_EnableMenuItems();
}
