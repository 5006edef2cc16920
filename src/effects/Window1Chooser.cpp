// The palette's effect chooser and the settings pages it owns: the row to
// effect code step with the palette's layout per effect, the Miscellaneous
// options page, the drop-shadow check and Reset, the guarded colour swatches
// and the Filter menu's effect commands.

#include "app/Module1.h"
#include "app/Resources.h"
#include "effects/ConvertButtonRule.h"
#include "effects/EffectChooser.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "platform/widgets/ColorRectangle.h"

using namespace EffectChooser;

namespace {

PictureRef chooserIcon(int code) {
  using Accessor = PictureRef (*)();
  static const Accessor icons[RowCount] = {
      Resources::greenpic,  Resources::bluepic,   Resources::embosspic, Resources::stereopic,
      Resources::dropshadowpic, Resources::twoframe, Resources::DCube,  Resources::Misc,
      Resources::Rotate,    Resources::deform,    Resources::aniflag,   Resources::dtext,
      Resources::bwcutpic,  Resources::DGelButton, Resources::DCube6,   Resources::dDepthGlasses,
  };
  const PictureRef icon = icons[code]();
  // These draw their subject on a white square: white is see-through, so the
  // subject stands on the chooser's own face (the selection tools do the same).
  if (icon && (code == 8 || code == 11 || code == 13 || code == 14)) icon->Transparent = 1;
  return icon;
}

void moveTop(QWidget* widget, int top) { widget->move(widget->x(), top); }
void resizeWidth(QWidget* widget, int width) { widget->resize(width, widget->height()); }
void resizeHeight(QWidget* widget, int height) { widget->resize(widget->width(), height); }

}  // namespace

void Window1::BevelButton1_Action() { DoBevelButtonChange(); }

void Window1::DoBevelButtonChange() {
  // A row outside the table (only a hand-edited file brings one) keeps the code.
  if (const std::optional<int> code = codeForRow(BevelButton1->MenuValue())) RadioIndex = *code;
  const Layout& layout = layoutFor(RadioIndex);

  setWidth(EffectChooser::NarrowPaletteWidth);
  resizeWidth(GroupBox1, NarrowGroupWidth);
  moveTop(GroupBox2, 51);
  GroupBox2->show();
  for (QGroupBox* group : {GroupBox4, GroupBox5, GroupBox6, GroupBox7, GroupBox8, GroupBox9, GroupBox10})
    group->hide();
  resizeWidth(GroupBox10, NarrowGroupWidth);
  resizeWidth(PagePanel2, NarrowPagePanelWidth);
  BevelButton3->setEnabled(true);
  BevelButton4->setEnabled(true);
  Canvas3->hide();

  QGroupBox* shown = nullptr;
  switch (layout.group) {
    case SettingsGroup::Offsets: shown = GroupBox3; break;
    case SettingsGroup::DropShadow: shown = GroupBox4; break;
    case SettingsGroup::Stereogram: shown = GroupBox5; break;
    case SettingsGroup::TwoFrame: shown = GroupBox6; break;
    case SettingsGroup::Shapes3D: shown = GroupBox7; break;
    case SettingsGroup::Miscellaneous: shown = GroupBox8; break;
    case SettingsGroup::RotateCanvas: shown = GroupBox9; break;
    case SettingsGroup::Other: shown = GroupBox10; break;
  }
  GroupBox3->setVisible(shown == GroupBox3);
  moveTop(shown, layout.groupTop);
  shown->show();
  if (shown == GroupBox3) CheckBox9->setEnabled(layout.yellowBlueEnabled);
  if (layout.otherPage >= 0) {
    GroupBox10->setTitle(layout.otherCaption);
    PagePanel2->setValue(layout.otherPage);
    if (layout.otherHeight > 0) resizeHeight(GroupBox10, layout.otherHeight);
    if (layout.pagePanelHeight > 0) resizeHeight(PagePanel2, layout.pagePanelHeight);
    resizeWidth(GroupBox10, layout.otherWidth);
    resizeWidth(PagePanel2, layout.pagePanelWidth);
  }
  if (layout.hideSelectionTools) GroupBox2->hide();
  switch (layout.tools) {
    case SelectionTools::Unchanged: break;
    case SelectionTools::RectangleOnly:
      BevelButton2->setValue(true);
      for (Widgets::BevelButton* tool : {BevelButton3, BevelButton4}) {
        tool->setValue(false);
        tool->setEnabled(false);
      }
      break;
    // As a press by hand: a lasso or line-lasso button left down beside it
    // would show two tools in use, and the line lasso would win.
    case SelectionTools::RectanglePressed: BevelButton2_Action(); break;
  }
  if (layout.clearDidDrag) didDrag = false;
  if (layout.clearCanApply) CanApply = false;

  resizeWidth(GroupBox1, layout.progressWidth);
  moveTop(GroupBox1, layout.progressTop);
  setHeight(layout.paletteHeight);
  setWidth(layout.paletteWidth);
  // The picture window floats above the palette: where the wider Gel
  // Button palette would reach under it, it makes way.
  if (Dialog1* view = Dialog1::existing()) view->KeepClearOfPalette();
  // The progress row follows GroupBox1's final width, whatever the order
  // in which the widths changed above.
  Event_Resized();
  if (layout.showLogo) {
    GroupBox10->update();
    Canvas3->show();
  } else if (layout.otherPage >= 0) {
    GroupBox10->update();
  }
  if (RadioIndex == Miscellaneous) DoMiscChange();

  const int row = BevelButton1->MenuValue();
  BevelButton1->setCaption(row >= 0 && row < RowCount ? BevelButton1->List(row)
                                                       : QString(rows()[*rowForCode(RadioIndex)].caption));
  BevelButton1->setIconPicture(chooserIcon(RadioIndex));

  if (OpenedPict) {
    if (Dialog1* pictureWindow = Dialog1::existing()) {
      if (CanApply) {
        pictureWindow->DrawMask();
        pictureWindow->DrawMyRect();
      }
      pictureWindow->myRadioIndex = RadioIndex;
      pictureWindow->Refresh();
    }
  }
}

void Window1::PopupMenu2_Change() { DoMiscChange(); }

void Window1::DoMiscChange() {
  if (const std::optional<int> page = miscPageForFilter(PopupMenu2->currentIndex()))
    PagePanel1->setValue(*page);
}

bool Window1::Check4ValidDropShadow() {
  return ConvertButtonRule::dropShadowFieldsValid(EditField1->text(), EditField2->text(),
                                                  EditField3->text(), EditField4->text());
}

void Window1::PushButton3_Action() {
  EditField1->setText("75");
  EditField2->setText("135");
  EditField3->setText("5");
  EditField4->setText("2");
  CheckBox1->setChecked(false);
}

void Window1::Timer2_Action() { panelbug = false; }

bool Window1::Rectangle6_MouseDown(int, int) { return guardedColorChoice(Rectangle6); }
bool Window1::Rectangle7_MouseDown(int, int) { return guardedColorChoice(Rectangle7); }
bool Window1::Rectangle8_MouseDown(int, int) { return guardedColorChoice(Rectangle8); }

// The colour dialog is modal, but a click that was already queued (or lands
// just after the dialog closes) would open a second one; panelbug holds
// every guarded swatch off until Timer2 clears it 100 ms after the dialog.
bool Window1::guardedColorChoice(Widgets::ColorRectangle* swatch) {
  if (panelbug) return false;
  panelbug = true;
  const QColor start = swatch->FillColor();
  const std::optional<QColor> chosen = Widgets::askForColour(this, start, "Select Fill Color", colorDialogHook);
  swatch->setFillColor(chosen.value_or(start));
  Timer2->setSingleShot(true);
  Timer2->start();
  return false;
}

void Window1::chooseEffectFromMenu(const char* itemName) {
  if (Module1::IsIn3DMode) return;
  const EffectCommand* command = effectCommand(itemName);
  if (!command) return;
  BevelButton1->setMenuValue(command->row);
  if (command->popup == CommandPopup::MiscFilter) PopupMenu2->setCurrentIndex(command->popupRow);
  if (command->popup == CommandPopup::Rotation) PopupMenu3->setCurrentIndex(command->popupRow);
  DoBevelButtonChange();
  if (command->popup == CommandPopup::MiscFilter) DoMiscChange();
}

void Window1::_mnu1Frame_Action() { chooseEffectFromMenu("mnu1Frame"); }
void Window1::_mnu2Frame_Action() { chooseEffectFromMenu("mnu2Frame"); }
void Window1::_mnuFaux_Action() { chooseEffectFromMenu("mnuFaux"); }
void Window1::_mnuStereo_Action() { chooseEffectFromMenu("mnuStereo"); }
void Window1::_mnu3DShape_Action() { chooseEffectFromMenu("mnu3DShape"); }
void Window1::_mnu3DDeform_Action() { chooseEffectFromMenu("mnu3DDeform"); }
void Window1::_mnu3DText_Action() { chooseEffectFromMenu("mnu3DText"); }
void Window1::_mnuEmboss_Action() { chooseEffectFromMenu("mnuEmboss"); }
void Window1::_mnuDropShadow_Action() { chooseEffectFromMenu("mnuDropShadow"); }
void Window1::_mnuBlur_Action() { chooseEffectFromMenu("mnuBlur"); }
void Window1::_mnuSharpen_Action() { chooseEffectFromMenu("mnuSharpen"); }
void Window1::_mnuMosaic_Action() { chooseEffectFromMenu("mnuMosaic"); }
void Window1::_mnuDiffuse_Action() { chooseEffectFromMenu("mnuDiffuse"); }
void Window1::_mnuNeon_Action() { chooseEffectFromMenu("mnuNeon"); }
void Window1::_mnuInvert_Action() { chooseEffectFromMenu("mnuInvert"); }
void Window1::_mnuGrey_Action() { chooseEffectFromMenu("mnuGrey"); }
void Window1::_mnuFill_Action() { chooseEffectFromMenu("mnuFill"); }
void Window1::_mnuGrad_Action() { chooseEffectFromMenu("mnuGrad"); }
void Window1::_mnuCW90_Action() { chooseEffectFromMenu("mnuCW90"); }
void Window1::_mnuCW180_Action() { chooseEffectFromMenu("mnuCW180"); }
void Window1::_mnuCCW90_Action() { chooseEffectFromMenu("mnuCCW90"); }
void Window1::_mnuFlipHorz_Action() { chooseEffectFromMenu("mnuFlipHorz"); }
void Window1::_mnuFlipVert_Action() { chooseEffectFromMenu("mnuFlipVert"); }
void Window1::_mnuFlag_Action() { chooseEffectFromMenu("mnuFlag"); }
void Window1::_mnuBWCutout_Action() { chooseEffectFromMenu("mnuBWCutout"); }
void Window1::_mnuGelButton_Action() { chooseEffectFromMenu("mnuGelButton"); }
void Window1::_mnu6Side_Action() { chooseEffectFromMenu("mnu6Side"); }
