// The palette's settings: read from the preferences file at open (through
// the range-checked table of PaletteSettings) and written back at close.
#include "app/Module1.h"
#include "app/iniClass.h"
#include "palette/PaletteSettings.h"
#include "palette/Window1.h"

namespace {

// Handed to PaletteSettings as its lookup function. Without a preferences object the result is a
// null string, so the reader still gets an answer for the key.
QString storedValue(const QString& section, const QString& key) {
  QString value;
  if (Module1::myINI) Module1::myINI->GetPreference(section, key, value);
  return value;
}

}  // namespace

void Window1::ReadSettings() {
  // All values are read into a local copy before a control is touched, so change handlers that run
  // during the restore cannot alter what is still to be applied.
  const PaletteSettings::Values values = PaletteSettings::read(storedValue);
  // The chosen effect first: the other sections fill groups whose
  // visibility its layout has settled.
  BevelButton1->setMenuValue(values.chooserRow);
  DoBevelButtonChange();
  applySettings(values);

  // These three go to Module1 instead of a control. settingsFromControls does not collect them, so
  // WriteSettings does not pass them on; menuState reads the undo and revert switches.
  const PaletteSettings::Prefs prefs = PaletteSettings::readPrefs(storedValue);
  Module1::Optimize = prefs.optimize;
  Module1::disableUndo = prefs.disableUndo;
  Module1::disableRevert = prefs.disableRevert;
}

// Setting a control runs its change handler as a user change would; the
// pop-ups' handlers are also called directly, because setting a pop-up to
// the row it already shows raises no change.
void Window1::applySettings(const PaletteSettings::Values& v) {
  EditField1->setText(v.opacity);
  EditField2->setText(v.angle);
  EditField3->setText(v.distance);
  EditField4->setText(v.blur);
  CheckBox1->setChecked(v.border);
  Rectangle2->setFillColor(QColor(v.stereoColor1));
  Rectangle3->setFillColor(QColor(v.stereoColor2));
  Slider3->setValue(v.light);
  Rectangle5->setFillColor(QColor(v.shapeBackColor));
  PopupMenu1->setCurrentIndex(v.shape);
  // Set directly because settingsFromControls saves ShapeIndex and not the pop-up's row; a stale
  // index would be written back at close.
  ShapeIndex = v.shape;
  CheckBox2->setChecked(v.shapeUseLarge);
  CheckBox3->setChecked(v.usePicture);
  PopupMenu2->setCurrentIndex(v.miscFilter);
  // Filling an empty pop-up makes Qt select row 0, so restoring filter 0 raises no signal and this
  // call does the work.
  DoMiscChange();
  Rectangle6->setFillColor(QColor(v.fillColor));
  Slider4->setValue(v.fillOpacity);
  Rectangle7->setFillColor(QColor(v.gradColor1));
  Rectangle8->setFillColor(QColor(v.gradColor2));
  Slider5->setValue(v.gradOpacity);
  // A direction of 1 checks button 1, and any other value checks button 0. Checking comes first
  // because Qt refuses to uncheck the checked button of an exclusive group.
  RadioButton1[v.gradDir == 1 ? 1 : 0]->setChecked(true);
  RadioButton1[v.gradDir == 1 ? 0 : 1]->setChecked(false);
  Slider6->setValue(v.mosaicVert);
  Slider7->setValue(v.mosaicHorz);
  Slider8->setValue(v.diffVert);
  Slider9->setValue(v.diffHorz);
  PopupMenu3->setCurrentIndex(v.rotateIndex);
  Rectangle9->setFillColor(QColor(v.deformBackColor));
  CheckBox4->setChecked(v.deformUseLarge);
  Slider12->setValue(v.wind);
  Slider13->setValue(v.gravity);
  Slider14->setValue(v.tracking);
  Rectangle10->setFillColor(QColor(v.textColor));
}

// The counterpart of applySettings, plus the chooser row that ReadSettings restores itself: a new
// setting needs a line in both directions. Call it once the pop-ups are filled, as an empty one
// reports row -1.
PaletteSettings::Values Window1::settingsFromControls() const {
  PaletteSettings::Values v;
  v.chooserRow = BevelButton1->MenuValue();
  v.opacity = EditField1->text();
  v.angle = EditField2->text();
  v.distance = EditField3->text();
  v.blur = EditField4->text();
  v.border = CheckBox1->isChecked();
  // rgb() sets the alpha byte, so a white given as 0xFFFFFF comes back as 0xFFFFFFFF; QColor
  // ignores that byte when the value is applied again.
  v.stereoColor1 = Rectangle2->FillColor().rgb();
  v.stereoColor2 = Rectangle3->FillColor().rgb();
  v.light = Slider3->value();
  v.shapeBackColor = Rectangle5->FillColor().rgb();
  v.shape = ShapeIndex;
  v.shapeUseLarge = CheckBox2->isChecked();
  v.usePicture = CheckBox3->isChecked();
  v.miscFilter = PopupMenu2->currentIndex();
  v.fillColor = Rectangle6->FillColor().rgb();
  v.fillOpacity = Slider4->value();
  v.gradColor1 = Rectangle7->FillColor().rgb();
  v.gradColor2 = Rectangle8->FillColor().rgb();
  v.gradOpacity = Slider5->value();
  // Only button 0 is consulted, so the result is 1 even if neither is checked.
  v.gradDir = RadioButton1[0]->isChecked() ? 0 : 1;
  v.mosaicVert = Slider6->value();
  v.mosaicHorz = Slider7->value();
  v.diffVert = Slider8->value();
  v.diffHorz = Slider9->value();
  v.rotateIndex = PopupMenu3->currentIndex();
  v.deformBackColor = Rectangle9->FillColor().rgb();
  v.deformUseLarge = CheckBox4->isChecked();
  v.wind = Slider12->value();
  v.gravity = Slider13->value();
  v.tracking = Slider14->value();
  v.textColor = Rectangle10->FillColor().rgb();
  return v;
}

void Window1::WriteSettings() {
  if (!Module1::myINI) return;
  for (const PaletteSettings::Entry& entry : PaletteSettings::entries(settingsFromControls()))
    Module1::myINI->SetPreference(entry.section, entry.key, entry.value);
}
