// The Gel Button page: its controls as one GelButtonSettings, the live
// preview on the picture view, the caption routine and the two colour
// swatches. The pixels come from GelButton; the page only gathers settings.

#include "effects/GelButton.h"
#include "effects/TypedNumber.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/Window1Hooks.h"
#include "platform/widgets/ColorRectangle.h"

namespace {

// The button drawn over what the view shows, at its picture position less
// the scroll values, so that it covers the pixels an apply would change.
void drawGelPreview() {
  // The hook is a plain function without a Window1 of its own, so it looks up both windows at each
  // call and draws nothing while either is absent or no picture is open.
  Window1* palette = Window1::existing();
  Dialog1* view = Dialog1::existing();
  if (!palette || !view || !palette->OpenedPict) return;
  const GelButtonSettings settings = palette->gelButtonSettings();
  const Picture button = GelButton::Render(settings);
  if (button.isNull()) return;
  // graphics refers to the view's own surface. The button is drawn on canvas, and the assignment
  // at the end puts the result into the view.
  QImage& graphics = view->Canvas1->graphics();
  Picture canvas(graphics);
  const QPoint scroll = view->scrollOffset();
  // With offsetX 120 and a horizontal scroll of 50 the button lands at 70 in the view; scrolled
  // further than its offset, it gets a negative position.
  GelButton::DrawOnto(canvas, button, settings.offsetX - scroll.x(), settings.offsetY - scroll.y());
  graphics = canvas.image();
}

}  // namespace

// Ties every control of the page to a handler that ends in DrawButton, so any change refreshes the
// preview. It should run once per palette: Qt keeps repeated connections, and a second call would
// make each change redraw twice.
void Window1::bindGelPageHandlers() {
  const std::pair<QSlider*, void (Window1::*)()> sliders[] = {
      {Slider15, &Window1::Slider15_ValueChanged}, {Slider16, &Window1::Slider16_ValueChanged},
      {Slider17, &Window1::Slider17_ValueChanged}, {Slider18, &Window1::Slider18_ValueChanged},
      {Slider19, &Window1::Slider19_ValueChanged}, {Slider20, &Window1::Slider20_ValueChanged},
      {Slider21, &Window1::Slider21_ValueChanged}, {Slider22, &Window1::Slider22_ValueChanged},
      {Slider23, &Window1::Slider23_ValueChanged}, {Slider24, &Window1::Slider24_ValueChanged},
      {Slider25, &Window1::Slider25_ValueChanged}, {Slider26, &Window1::Slider26_ValueChanged},
  };
  // The handlers take no argument, so Qt drops the new value that valueChanged carries;
  // gelButtonSettings reads the sliders again instead.
  for (const auto& [slider, handler] : sliders) connect(slider, &QSlider::valueChanged, this, handler);
  connect(PopupMenu4, &QComboBox::currentIndexChanged, this, &Window1::PopupMenu4_Change);
  connect(PopupMenu5, &QComboBox::currentIndexChanged, this, &Window1::PopupMenu5_Change);
  connect(CheckBox6, &QCheckBox::toggled, this, &Window1::CheckBox6_Action);
  connect(CheckBox7, &QCheckBox::toggled, this, &Window1::CheckBox7_Action);
  connect(EditField6, &QLineEdit::textChanged, this, &Window1::EditField6_TextChange);
  Rectangle11->onMouseDown = [this](int x, int y) { return Rectangle11_MouseDown(x, y); };
  Rectangle11->onMouseUp = [this](int x, int y) { Rectangle11_MouseUp(x, y); };
  Rectangle12->onMouseDown = [this](int x, int y) { return Rectangle12_MouseDown(x, y); };
  Rectangle12->onMouseUp = [this](int x, int y) { Rectangle12_MouseUp(x, y); };
  PictureHooks::drawGelPreview = drawGelPreview;
}

// Gathers the page into a plain value without touching a control. Convert takes it before the
// palette is disabled and hands that copy to the run, while the preview takes a fresh one at each
// paint. A new control must be read here to reach both.
GelButtonSettings Window1::gelButtonSettings() const {
  GelButtonSettings settings;
  settings.width = Slider16->value();
  settings.height = Slider15->value();
  settings.shape = Slider17->value();
  // rgb() comes with alpha 255, so pure red reads 0xffff0000; how see-through the button is
  // travels separately in opacity.
  settings.colour = Rectangle11->FillColor().rgb();
  settings.lighting = Slider19->value();
  settings.lightingSize = Slider20->value();
  settings.shadowIntensity = Slider18->value();
  settings.shadowStyle = PopupMenu4->currentIndex();
  settings.hilite = Slider21->value();
  settings.opacity = Slider24->value();
  // The offsets are picture coordinates. The preview takes the scroll off them, a conversion uses
  // them as they are.
  settings.offsetX = Slider25->value();
  settings.offsetY = Slider26->value();
  settings.textUnderShadow = CheckBox6->isChecked();
  settings.text = EditField6->text();
  settings.textColour = Rectangle12->FillColor().rgb();
  // The size is the popup's text, not its row number, and the cast cuts a fraction: 12.9 becomes
  // 12.
  settings.textSize = int(TypedNumber::leadingNumber(PopupMenu5->currentText()));
  settings.textShadow = CheckBox7->isChecked();
  settings.textOffsetX = Slider22->value();
  settings.textOffsetY = Slider23->value();
  return settings;
}

// With a target, this composes document and button in picture coordinates. Without one it alters
// no picture and only has the view draw itself again, which is how the control handlers use it.
void Window1::DrawButton(Picture* target) {
  if (!OpenedPict) return;
  if (target) {
    const GelButtonSettings settings = gelButtonSettings();
    // When the target is the document itself its pixels are already there, and the button goes
    // straight onto them.
    if (target != &OPict) target->drawPicture(OPict, 0, 0);
    GelButton::DrawOnto(*target, GelButton::Render(settings), settings.offsetX, settings.offsetY);
    return;
  }
  // The view's paint puts the preview over the plain picture while the
  // Gel Button is chosen and no selection is shown.
  if (Dialog1* view = Dialog1::existing()) view->DrawPict();
}

Picture& Window1::DrawButtonText(Picture& button) {
  return GelButton::DrawButtonText(button, gelButtonSettings());
}

// valueChanged fires for a value set by code as well as for a drag, so both redraw; setting the
// value a slider already has fires nothing.
void Window1::Slider15_ValueChanged() { DrawButton(); }
void Window1::Slider16_ValueChanged() { DrawButton(); }
void Window1::Slider17_ValueChanged() { DrawButton(); }
void Window1::Slider18_ValueChanged() { DrawButton(); }
void Window1::Slider19_ValueChanged() { DrawButton(); }
void Window1::Slider20_ValueChanged() { DrawButton(); }
void Window1::Slider21_ValueChanged() { DrawButton(); }
void Window1::Slider22_ValueChanged() { DrawButton(); }
void Window1::Slider23_ValueChanged() { DrawButton(); }
void Window1::Slider24_ValueChanged() { DrawButton(); }
void Window1::Slider25_ValueChanged() { DrawButton(); }
void Window1::Slider26_ValueChanged() { DrawButton(); }
void Window1::PopupMenu4_Change() { DrawButton(); }
void Window1::PopupMenu5_Change() { DrawButton(); }
void Window1::CheckBox6_Action() { DrawButton(); }
void Window1::CheckBox7_Action() { DrawButton(); }
void Window1::EditField6_TextChange() { DrawButton(); }

// The press only answers true; the colour dialog opens on release, unlike Rectangle6 to
// Rectangle8, which open theirs on the press.
bool Window1::Rectangle11_MouseDown(int, int) { return true; }
bool Window1::Rectangle12_MouseDown(int, int) { return true; }
void Window1::Rectangle11_MouseUp(int, int) { chooseGelColour(Rectangle11); }
void Window1::Rectangle12_MouseUp(int, int) { chooseGelColour(Rectangle12); }

// A cancelled dialog keeps the colour; the preview is redrawn either way.
void Window1::chooseGelColour(Widgets::ColorRectangle* swatch) {
  const QColor start = swatch->FillColor();
  const std::optional<QColor> chosen = Widgets::askForColour(this, start, "Choose a color", colorDialogHook);
  if (chosen) swatch->setFillColor(*chosen);
  DrawButton();
}
