// The palette's layout: every control's kind, container, caption, range and
// first states, the window's settings, the places the resize rule computes,
// and the behaviour of the platform widgets the palette is built from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <set>

#include "app/Resources.h"
#include "effects/EffectChooser.h"
#include "palette/Window1.h"
#include "palette/Window1LayoutBuilder.h"
#include "platform/widgets/LittleArrows.h"

namespace {

// One expected control, checked field by field in ControlsMatchTheirTable. The name is the object
// name that control() looks up, so it must match exactly, including the index of an array member
// such as "Canvas4(3)" or "RadioButton1(1)".
struct ControlRow {
  const char* name;
  // Compared as text with the meta-object's class name, so it needs the namespace and the exact
  // class. A subclass that declares its own Q_OBJECT would fail here, although a qobject_cast to
  // the listed class would accept it.
  const char* kind;       // the widget class
  // Resolved by container() into the direct parent widget. A control nested in a swatch names the
  // swatch, not the group around it: Canvas1 lists Rectangle1, and Rectangle1 in turn lists
  // GroupBox5.
  const char* container;  // "window", a control's name, or "PagePanelN:page"
  // Compared in full, so a trailing carriage return counts, as in "Background Color\r". Controls
  // for which captionOf() finds no text, such as sliders, swatches and pop-ups, carry an empty
  // string.
  const char* caption;
  // The effective state: Qt also marks a widget as disabled when its parent is disabled. A row
  // under a disabled container would therefore have to say false as well.
  bool enabled;
  // The control's own hidden flag, not whether it can be seen. GroupBox3 starts hidden and has
  // false here, while the labels and sliders inside it have true because nobody hid them directly.
  bool shown;
};

// One group or page of the palette, and one run of the parameterized test. The name becomes part
// of the test's name, so it must be unique and made of letters and digits only.
struct Section {
  const char* name;
  std::vector<ControlRow> rows;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Section. Without it a parameter would be printed as a dump of its raw bytes instead of a
// readable name.
void PrintTo(const Section& section, std::ostream* out) { *out << section.name; }

// Each group and page: what each control is, where it belongs and what it
// says (its place is the layout table's business; the resize tests below
// check the places that rules compute).
const std::vector<Section> kSections = {
    {"Chooser", {
      {"BevelButton1", "Widgets::BevelButton", "window", "Filter Type", true, true},
    }},
    {"SelectionTools", {
      {"GroupBox2", "QGroupBox", "window", "Selection Tools", true, true},
      {"BevelButton2", "Widgets::BevelButton", "GroupBox2", "Rectangular", true, true},
      {"BevelButton3", "Widgets::BevelButton", "GroupBox2", "Lasso", true, true},
      {"BevelButton4", "Widgets::BevelButton", "GroupBox2", "Line Lasso", true, true},
      {"PushButton19", "QPushButton", "GroupBox2", "Select All", true, true},
    }},
    {"ProgressRow", {
      {"GroupBox1", "QGroupBox", "window", "", true, true},
      {"PBar", "Widgets::ProgressBar", "GroupBox1", "", true, true},
      {"Canvas2", "Widgets::Canvas", "GroupBox1", "", true, true},
      {"PushButton1", "QPushButton", "GroupBox1", "Convert", false, true},
    }},
    {"Offsets", {
      {"GroupBox3", "QGroupBox", "window", "Offsets", true, false},
      {"StaticText1", "Widgets::StaticText", "GroupBox3", "X:", true, true},
      {"StaticText2", "Widgets::StaticText", "GroupBox3", "0", true, true},
      {"Slider1", "QSlider", "GroupBox3", "", true, true},
      {"StaticText3", "Widgets::StaticText", "GroupBox3", "Y:", true, true},
      {"StaticText4", "Widgets::StaticText", "GroupBox3", "0", true, true},
      {"Slider2", "QSlider", "GroupBox3", "", true, true},
      {"CheckBox9", "QCheckBox", "GroupBox3", "Use Yellow/Blue", true, true},
      {"Separator1", "QFrame", "GroupBox3", "", true, true},
    }},
    {"DropShadow", {
      {"GroupBox4", "QGroupBox", "window", "Drop Shadow", true, false},
      {"StaticText5", "Widgets::StaticText", "GroupBox4", "Opacity:", true, true},
      {"StaticText6", "Widgets::StaticText", "GroupBox4", "Angle:", true, true},
      {"StaticText7", "Widgets::StaticText", "GroupBox4", "Distance:", true, true},
      {"StaticText8", "Widgets::StaticText", "GroupBox4", "Blur", true, true},
      {"EditField1", "QLineEdit", "GroupBox4", "75", true, true},
      {"EditField2", "QLineEdit", "GroupBox4", "120", true, true},
      {"EditField3", "QLineEdit", "GroupBox4", "5", true, true},
      {"EditField4", "QLineEdit", "GroupBox4", "5", true, true},
      {"StaticText9", "Widgets::StaticText", "GroupBox4", "%  (1-100)", true, true},
      {"StaticText10", "Widgets::StaticText", "GroupBox4", "degrees  (0-359)", true, true},
      {"StaticText11", "Widgets::StaticText", "GroupBox4", "pixels (1-100)", true, true},
      {"StaticText12", "Widgets::StaticText", "GroupBox4", "pixels  (0-5)", true, true},
      {"CheckBox1", "QCheckBox", "GroupBox4", "Include Border", true, true},
      {"PushButton3", "QPushButton", "GroupBox4", "Reset", true, true},
    }},
    {"Stereogram", {
      {"GroupBox5", "QGroupBox", "window", "Stereogram", true, false},
      {"Rectangle1", "Widgets::ColorRectangle", "GroupBox5", "", true, true},
      {"Canvas1", "Widgets::Canvas", "Rectangle1", "", true, true},
      {"PushButton2", "QPushButton", "GroupBox5", "Open Picture", false, true},
      {"BevelButtonRS", "Widgets::BevelButton", "GroupBox5", "Random Static", true, true},
      {"Rectangle2", "Widgets::ColorRectangle", "GroupBox5", "", true, true},
      {"Rectangle3", "Widgets::ColorRectangle", "GroupBox5", "", true, true},
      {"BevelButton5", "Widgets::BevelButton", "GroupBox5", "Multi Static", true, true},
      {"BevelButtonTT", "Widgets::BevelButton", "GroupBox5", "Tiled Texture", true, true},
      {"btnNewTextPicture", "QPushButton", "GroupBox5", "New Text Picture", true, true},
      {"StaticText60", "Widgets::StaticText", "GroupBox5", "Distances:", true, true},
      {"btnNewTextPicture1", "QPushButton", "GroupBox5", "Reset", true, true},
      {"StaticText61", "Widgets::StaticText", "GroupBox5", "Min:", true, true},
      {"Slider27", "QSlider", "GroupBox5", "", true, true},
      {"StaticText62", "Widgets::StaticText", "GroupBox5", "Max:", true, true},
      {"Slider28", "QSlider", "GroupBox5", "", true, true},
    }},
    {"TwoFrame", {
      {"GroupBox6", "QGroupBox", "window", "3D Glasses - 2 Frame", true, true},
      {"Rectangle4", "Widgets::ColorRectangle", "GroupBox6", "", true, true},
      {"G2Preview", "Widgets::Canvas", "Rectangle4", "", true, true},
      {"PushButton31", "QPushButton", "GroupBox6", "Folder", true, true},
      {"PushButton5", "QPushButton", "GroupBox6", "Load Second Frame", true, true},
      {"PushButton6", "QPushButton", "GroupBox6", "Clear Second Frame", false, true},
      {"CheckBox8", "QCheckBox", "GroupBox6", "Use Yellow/Blue", true, true},
      {"StaticText13", "Widgets::StaticText", "GroupBox6", "Click to View", false, true},
    }},
    {"Shapes3D", {
      {"GroupBox7", "QGroupBox", "window", "3D Shapes", true, false},
      {"PopupMenu1", "QComboBox", "GroupBox7", "", true, true},
      {"CheckBox2", "QCheckBox", "GroupBox7", "Use Large Increments", false, true},
      {"StaticText14", "Widgets::StaticText", "GroupBox7", "Pitch:", false, true},
      {"PushButton4", "QPushButton", "GroupBox7", "+", false, true},
      {"PushButton7", "QPushButton", "GroupBox7", "-", false, true},
      {"StaticText16", "Widgets::StaticText", "GroupBox7", "Yaw:", false, true},
      {"PushButton10", "QPushButton", "GroupBox7", "+", false, true},
      {"PushButton11", "QPushButton", "GroupBox7", "-", false, true},
      {"StaticText15", "Widgets::StaticText", "GroupBox7", "Roll:", false, true},
      {"PushButton8", "QPushButton", "GroupBox7", "+", false, true},
      {"PushButton9", "QPushButton", "GroupBox7", "-", false, true},
      {"StaticText17", "Widgets::StaticText", "GroupBox7", "Scale:", false, true},
      {"PushButton12", "QPushButton", "GroupBox7", "+", false, true},
      {"PushButton13", "QPushButton", "GroupBox7", "-", false, true},
      {"StaticText20", "Widgets::StaticText", "GroupBox7", "X:", false, true},
      {"PushButton15", "QPushButton", "GroupBox7", "+", false, true},
      {"PushButton16", "QPushButton", "GroupBox7", "-", false, true},
      {"StaticText21", "Widgets::StaticText", "GroupBox7", "Y:", false, true},
      {"PushButton17", "QPushButton", "GroupBox7", "+", false, true},
      {"PushButton18", "QPushButton", "GroupBox7", "-", false, true},
      {"StaticText18", "Widgets::StaticText", "GroupBox7", "Light Level", false, true},
      {"Slider3", "QSlider", "GroupBox7", "", false, true},
      {"StaticText19", "Widgets::StaticText", "GroupBox7", "Background Color\r", true, true},
      {"Rectangle5", "Widgets::ColorRectangle", "GroupBox7", "", true, true},
      {"CheckBox3", "QCheckBox", "GroupBox7", "Use picture for background", false, true},
      {"PushButton27", "QPushButton", "GroupBox7", "3DMF Viewer", false, true},
      {"PushButton14", "QPushButton", "GroupBox7", "Apply", false, true},
    }},
    {"Miscellaneous", {
      {"GroupBox8", "QGroupBox", "window", "Miscellaneous", true, false},
      {"PopupMenu2", "QComboBox", "GroupBox8", "", true, true},
      {"PagePanel1", "Widgets::PagePanel", "GroupBox8", "", true, true},
      {"Rectangle6", "Widgets::ColorRectangle", "PagePanel1:1", "", true, true},
      {"StaticText22", "Widgets::StaticText", "PagePanel1:1", "Opacity:", true, true},
      {"Slider4", "QSlider", "PagePanel1:1", "", true, true},
      {"Rectangle7", "Widgets::ColorRectangle", "PagePanel1:2", "", true, true},
      {"Rectangle8", "Widgets::ColorRectangle", "PagePanel1:2", "", true, true},
      {"StaticText23", "Widgets::StaticText", "PagePanel1:2", "Opacity:", true, true},
      {"Slider5", "QSlider", "PagePanel1:2", "", true, true},
      {"RadioButton1(0)", "QRadioButton", "PagePanel1:2", "Vertical Size", true, true},
      {"RadioButton1(1)", "QRadioButton", "PagePanel1:2", "Horizontal Size", true, true},
      {"StaticText24", "Widgets::StaticText", "PagePanel1:3", "No Options Available", true, true},
      {"StaticText25", "Widgets::StaticText", "PagePanel1:4", "Vertical Size", true, true},
      {"Slider6", "QSlider", "PagePanel1:4", "", true, true},
      {"StaticText26", "Widgets::StaticText", "PagePanel1:4", "Horizontal Size", true, true},
      {"Slider7", "QSlider", "PagePanel1:4", "", true, true},
      {"StaticText27", "Widgets::StaticText", "PagePanel1:5", "Vertical Size", true, true},
      {"Slider8", "QSlider", "PagePanel1:5", "", true, true},
      {"StaticText28", "Widgets::StaticText", "PagePanel1:5", "Horizontal Size", true, true},
      {"Slider9", "QSlider", "PagePanel1:5", "", true, true},
    }},
    {"RotateCanvas", {
      {"GroupBox9", "QGroupBox", "window", "Rotate Canvas", true, false},
      {"PopupMenu3", "QComboBox", "GroupBox9", "", true, true},
    }},
    {"OtherTopLevel", {
      {"ListBox1", "QListWidget", "window", "", true, true},
      {"Canvas3", "Widgets::Canvas", "window", "", true, false},
    }},
    {"OtherGroup", {
      {"GroupBox10", "QGroupBox", "window", "Other", true, true},
      {"PagePanel2", "Widgets::PagePanel", "GroupBox10", "", true, true},
    }},
    {"Page03DDeform", {
      {"PushButton22", "QPushButton", "PagePanel2:0", "Full Screen Mode", false, true},
      {"PushButton24", "QPushButton", "PagePanel2:0", "Toggle Wireframe", false, true},
      {"PushButton25", "QPushButton", "PagePanel2:0", "Toggle Grid", false, true},
      {"StaticText30", "Widgets::StaticText", "PagePanel2:0", "Use the arrow keys, < and >, Q, W, A, S, Z and X to move the object.", true, true},
      {"Separator2", "QFrame", "PagePanel2:0", "", true, true},
      {"Slider1z", "QSlider", "PagePanel2:0", "", false, true},
      {"StaticText31", "Widgets::StaticText", "PagePanel2:0", "Z:", true, true},
      {"st2", "Widgets::StaticText", "PagePanel2:0", "0", true, true},
      {"Slider10", "QSlider", "PagePanel2:0", "", false, true},
      {"StaticText32", "Widgets::StaticText", "PagePanel2:0", "X:", true, true},
      {"StaticText33", "Widgets::StaticText", "PagePanel2:0", "0", true, true},
      {"Slider11", "QSlider", "PagePanel2:0", "", false, true},
      {"StaticText34", "Widgets::StaticText", "PagePanel2:0", "Y:", true, true},
      {"StaticText35", "Widgets::StaticText", "PagePanel2:0", "0", true, true},
      {"PushBtnDoIt", "QPushButton", "PagePanel2:0", "3D Deform", false, true},
      {"PushBtnApply", "QPushButton", "PagePanel2:0", "Apply", false, true},
      {"StaticText29", "Widgets::StaticText", "PagePanel2:0", "Press esc to exit", true, true},
      {"CheckBox4", "QCheckBox", "PagePanel2:0", "Use Large Increments", false, true},
      {"StaticText36", "Widgets::StaticText", "PagePanel2:0", "Background Color", true, true},
      {"Rectangle9", "Widgets::ColorRectangle", "PagePanel2:0", "", true, true},
      {"PushBtnApply1", "QPushButton", "PagePanel2:0", "DXF", false, true},
    }},
    {"Page1AnimatedFlag", {
      {"Label(0)", "Widgets::StaticText", "PagePanel2:1", "Wind", true, true},
      {"Slider12", "QSlider", "PagePanel2:1", "", true, true},
      {"Slider13", "QSlider", "PagePanel2:1", "", true, true},
      {"StaticText37", "Widgets::StaticText", "PagePanel2:1", "Gravity:", true, true},
      {"StaticText63", "Widgets::StaticText", "PagePanel2:1", "Sky Color\r", false, true},
      {"Rectangle13", "Widgets::ColorRectangle", "PagePanel2:1", "", false, true},
      {"StaticText64", "Widgets::StaticText", "PagePanel2:1", "Pole Color\r", false, true},
      {"Rectangle14", "Widgets::ColorRectangle", "PagePanel2:1", "", false, true},
      {"Separator3", "QFrame", "PagePanel2:1", "", true, true},
      {"PushButton21", "QPushButton", "PagePanel2:1", "Apply Anaglyph", false, true},
      {"PushButton20", "QPushButton", "PagePanel2:1", "Apply Normal", false, true},
      {"PushButton26", "QPushButton", "PagePanel2:1", "Start Capture", false, true},
    }},
    {"Page23DText", {
      {"StaticText38", "Widgets::StaticText", "PagePanel2:2", "Caption", true, true},
      {"EditField5", "QLineEdit", "PagePanel2:2", "", true, true},
      {"PushButton23", "QPushButton", "PagePanel2:2", "Apply", false, true},
      {"Slider14", "QSlider", "PagePanel2:2", "", true, true},
      {"StaticText39", "Widgets::StaticText", "PagePanel2:2", "Tracking", true, true},
      {"Rectangle10", "Widgets::ColorRectangle", "PagePanel2:2", "", true, true},
      {"StaticText40", "Widgets::StaticText", "PagePanel2:2", "Color", true, true},
    }},
    {"Page3BlackAndWhiteCutout", {
      {"StaticText41", "Widgets::StaticText", "PagePanel2:3", "Use Shift and Control to Add or Subtract from the selection.", true, true},
      {"CheckBox5", "QCheckBox", "PagePanel2:3", "Send Results To The Stereogram Filter", true, true},
    }},
    {"Page4GelButton", {
      {"Slider16", "QSlider", "PagePanel2:4", "", true, true},
      {"Slider15", "QSlider", "PagePanel2:4", "", true, true},
      {"Slider17", "QSlider", "PagePanel2:4", "", true, true},
      {"Slider24", "QSlider", "PagePanel2:4", "", true, true},
      {"Slider25", "QSlider", "PagePanel2:4", "", true, true},
      {"Slider26", "QSlider", "PagePanel2:4", "", true, true},
      {"Rectangle11", "Widgets::ColorRectangle", "PagePanel2:4", "", true, true},
      {"PopupMenu4", "QComboBox", "PagePanel2:4", "", true, true},
      {"Slider18", "QSlider", "PagePanel2:4", "", true, true},
      {"Slider19", "QSlider", "PagePanel2:4", "", true, true},
      {"Slider20", "QSlider", "PagePanel2:4", "", true, true},
      {"Slider21", "QSlider", "PagePanel2:4", "", true, true},
      {"EditField6", "QLineEdit", "PagePanel2:4", "Button Text", true, true},
      {"Rectangle12", "Widgets::ColorRectangle", "PagePanel2:4", "", true, true},
      {"PopupMenu5", "QComboBox", "PagePanel2:4", "", true, true},
      {"CheckBox7", "QCheckBox", "PagePanel2:4", "Text Shadow", true, true},
      {"CheckBox6", "QCheckBox", "PagePanel2:4", "Text Under Shadow", true, true},
      {"Slider22", "QSlider", "PagePanel2:4", "", true, true},
      {"Slider23", "QSlider", "PagePanel2:4", "", true, true},
      {"StaticText42", "Widgets::StaticText", "PagePanel2:4", "Height", true, true},
      {"StaticText43", "Widgets::StaticText", "PagePanel2:4", "Width", true, true},
      {"StaticText44", "Widgets::StaticText", "PagePanel2:4", "Color", true, true},
      {"StaticText45", "Widgets::StaticText", "PagePanel2:4", "Shape", true, true},
      {"StaticText46", "Widgets::StaticText", "PagePanel2:4", "Shadow Style", true, true},
      {"StaticText47", "Widgets::StaticText", "PagePanel2:4", "Shadow Intensity", true, true},
      {"StaticText48", "Widgets::StaticText", "PagePanel2:4", "Lighting", true, true},
      {"StaticText49", "Widgets::StaticText", "PagePanel2:4", "Lighting Size", true, true},
      {"StaticText50", "Widgets::StaticText", "PagePanel2:4", "Hilite", true, true},
      {"StaticText51", "Widgets::StaticText", "PagePanel2:4", "Text", true, true},
      {"StaticText52", "Widgets::StaticText", "PagePanel2:4", "Text Color", true, true},
      {"StaticText53", "Widgets::StaticText", "PagePanel2:4", "Text Size", true, true},
      {"StaticText54", "Widgets::StaticText", "PagePanel2:4", "Text Offset X", true, true},
      {"StaticText55", "Widgets::StaticText", "PagePanel2:4", "Text Offset Y", true, true},
      {"StaticText56", "Widgets::StaticText", "PagePanel2:4", "Opacity", true, true},
      {"StaticText57", "Widgets::StaticText", "PagePanel2:4", "Offset X", true, true},
      {"StaticText58", "Widgets::StaticText", "PagePanel2:4", "Offset Y", true, true},
    }},
    {"Page56Sided3DCube", {
      {"Canvas4(0)", "Widgets::Canvas", "PagePanel2:5", "", false, true},
      {"Canvas4(1)", "Widgets::Canvas", "PagePanel2:5", "", false, true},
      {"Canvas4(2)", "Widgets::Canvas", "PagePanel2:5", "", false, true},
      {"Canvas4(3)", "Widgets::Canvas", "PagePanel2:5", "", false, true},
      {"Canvas4(4)", "Widgets::Canvas", "PagePanel2:5", "", false, true},
      {"Canvas4(5)", "Widgets::Canvas", "PagePanel2:5", "", false, true},
      {"StaticText59", "Widgets::StaticText", "PagePanel2:5", "Click to modify picture.", false, true},
      {"PushButton28", "QPushButton", "PagePanel2:5", "Apply", false, true},
      {"StaticText65", "Widgets::StaticText", "PagePanel2:5", "Background", false, true},
      {"Rectangle15", "Widgets::ColorRectangle", "PagePanel2:5", "", false, true},
    }},
    {"Page63DGlassesDepthmap", {
      {"Rectangle16", "Widgets::ColorRectangle", "PagePanel2:6", "", true, true},
      {"G15Preview", "Widgets::Canvas", "Rectangle16", "", true, true},
      {"CheckBox10", "QCheckBox", "PagePanel2:6", "Use Yellow/Blue", true, true},
      {"PushButton29", "QPushButton", "PagePanel2:6", "Load Depthmap", true, true},
      {"PushButton30", "QPushButton", "PagePanel2:6", "Clear Depthmap", false, true},
      {"StaticText66", "Widgets::StaticText", "PagePanel2:6", "Click to View", false, true},
      {"StaticText67", "Widgets::StaticText", "PagePanel2:6", "Depth:", true, true},
      {"Slider29", "QSlider", "PagePanel2:6", "", true, true},
      {"StaticText68", "Widgets::StaticText", "PagePanel2:6", "7", true, true},
    }},
};

// The expected range, starting value and steps of one slider. The line step is what an arrow key
// moves and the page step is QSlider's larger jump; Slider14, for example, starts at 125 and goes
// to 130 on one line step and to 135 on one page step.
struct SliderRow {
  const char* name;
  int minimum, maximum, value, lineStep, pageStep;
};

// Each starting value lies inside its own range, and a new row must keep to that: QSlider clamps a
// value to its limits, so a row with a value outside them could not match. The names must also
// appear in kSections, which is where the class and container of the slider are checked.
const std::vector<SliderRow> kSliders = {
  {"Slider1", -10, 10, 0, 1, 1},
  {"Slider2", -10, 10, 0, 1, 1},
  {"Slider27", 1, 16, 8, 1, 3},
  {"Slider28", 5, 20, 14, 1, 3},
  {"Slider3", 0, 100, 100, 1, 20},
  {"Slider4", 0, 100, 100, 1, 20},
  {"Slider5", 0, 100, 100, 1, 20},
  {"Slider6", 2, 25, 3, 1, 5},
  {"Slider7", 2, 25, 3, 1, 5},
  {"Slider8", 2, 25, 3, 1, 5},
  {"Slider9", 2, 25, 3, 1, 5},
  {"Slider1z", -500, 500, 0, 1, 5},
  {"Slider10", -500, 500, 0, 1, 5},
  {"Slider11", -500, 500, 0, 1, 5},
  {"Slider12", 25, 150, 100, 1, 20},
  {"Slider13", 0, 200, 100, 1, 20},
  {"Slider14", 50, 250, 125, 5, 10},
  {"Slider16", 20, 320, 100, 1, 5},
  {"Slider15", 20, 240, 25, 1, 5},
  {"Slider17", 1, 180, 30, 1, 5},
  {"Slider24", 0, 255, 255, 1, 5},
  {"Slider25", 0, 2000, 0, 1, 20},
  {"Slider26", 0, 2000, 0, 1, 20},
  {"Slider18", 1, 255, 153, 1, 5},
  {"Slider19", 5, 60, 40, 1, 5},
  {"Slider20", 2, 40, 8, 1, 5},
  {"Slider21", 30, 100, 60, 1, 5},
  {"Slider22", -50, 50, 0, 1, 5},
  {"Slider23", -50, 50, 2, 1, 5},
  {"Slider29", 1, 10, 7, 1, 1},
};

// Finds a control by object name at any depth below the window. The property marks the widgets
// that the layout made, so an inner part of a Qt widget that happens to have the same name is
// passed over. An unset property reads as false, and a name without a marked widget gives nullptr,
// which callers must handle.
QWidget* control(Window1* palette, const QString& name) {
  for (QWidget* widget : palette->findChildren<QWidget*>(name))
    if (widget->property(PaletteLayout::kControlProperty).toBool()) return widget;
  return nullptr;
}

// Turns the container text of a row into the widget expected as parent. "window" means the central
// widget rather than Window1 itself, because the top-level controls are children of the central
// widget.
QWidget* container(Window1* palette, const QString& name) {
  if (name == "window") return palette->centralWidget();
  // "PagePanel2:4" splits into the panel's name and page number 4, counted from 0. A plain control
  // name has no colon, yields one part and falls through to the ordinary lookup.
  const QStringList page = name.split(':');
  // The panel is used without a null check, and the cast is static, so the part before the colon
  // must name an existing PagePanel. A mistyped panel name would crash the run instead of failing
  // one expectation.
  if (page.size() == 2)
    return static_cast<Widgets::PagePanel*>(control(palette, page[0]))->page(page[1].toInt());
  return control(palette, name);
}

// Tries each captioned family in turn, since Qt has no common text accessor for labels, buttons,
// group boxes and line edits. The button case goes through QAbstractButton and so covers push
// buttons, check boxes and radio buttons together. Other kinds return a null QString, which Qt
// compares as equal to the empty captions in the tables.
QString captionOf(QWidget* widget) {
  if (auto* label = qobject_cast<Widgets::StaticText*>(widget)) return label->Text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  if (auto* field = qobject_cast<QLineEdit*>(widget)) return field->text();
  return {};
}

// Gives a widget's rectangle in the central widget's coordinates. geometry() would be relative to
// the direct parent, so places inside different groups could not be compared. mapTo() requires the
// central widget to be an ancestor of the widget passed in.
QRect windowBox(Window1* palette, QWidget* widget) {
  return QRect(widget->mapTo(palette->centralWidget(), QPoint()), widget->size());
}

// Each Section is one parameter, so a failure in one group leaves the others to run. The tables
// describe the palette as created, while other tests change it: CodeSetValuesRunChangeHandlers,
// for one, puts "Hello" into EditField5, whose row here expects no text. The palette must
// therefore be untouched when these checks run.
class PaletteSection : public ::testing::TestWithParam<Section> {};

TEST_P(PaletteSection, ControlsMatchTheirTable) {
  Window1* palette = Window1::instance();
  for (const ControlRow& row : GetParam().rows) {
    SCOPED_TRACE(row.name);
    QWidget* widget = control(palette, row.name);
    // The later checks dereference the widget, so a missing control ends this section's test here
    // and its remaining rows are not looked at. SCOPED_TRACE adds the row's name to the failure
    // message.
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), row.kind);
    EXPECT_EQ(widget->parentWidget(), container(palette, row.container));
    EXPECT_EQ(captionOf(widget), QString(row.caption));
    // WA_Disabled is the attribute behind isEnabled(), so a disabled parent shows up here too. The
    // line below behaves differently: isHidden() ignores hidden ancestors, which lets the controls
    // of a closed group count as shown.
    EXPECT_EQ(!widget->testAttribute(Qt::WA_Disabled), row.enabled);
    EXPECT_EQ(!widget->isHidden(), row.shown);
  }
}

// The lambda replaces GoogleTest's running numbers with section names, so a test is called
// Layout/PaletteSection.ControlsMatchTheirTable/DropShadow. GoogleTest rejects duplicate names and
// names with spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Layout, PaletteSection, ::testing::ValuesIn(kSections),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the sliders listed in kSliders by name, then walks the sliders actually present for their
// tracking. The second loop does not depend on the table, so a slider added to the palette without
// a row still has to follow the tracking rule.
TEST(PaletteLayout, SlidersHaveTheirRangesAndSteps) {
  Window1* palette = Window1::instance();
  for (const SliderRow& row : kSliders) {
    SCOPED_TRACE(row.name);
    auto* slider = qobject_cast<QSlider*>(control(palette, row.name));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), row.minimum);
    EXPECT_EQ(slider->maximum(), row.maximum);
    EXPECT_EQ(slider->value(), row.value);
    EXPECT_EQ(slider->singleStep(), row.lineStep);
    EXPECT_EQ(slider->pageStep(), row.pageStep);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  }
  // Only the mosaic and diffuse sliders wait for the thumb's release.
  for (QSlider* slider : palette->findChildren<QSlider*>())
    EXPECT_EQ(slider->hasTracking(), !QStringList({"Slider6", "Slider7", "Slider8", "Slider9"})
                                            .contains(slider->objectName()))
        << slider->objectName().toStdString();
}

// Counts marked objects instead of widgets, because the timers and the contextual menu are
// controls too but have no table row. The object name is the key used by control(), and a
// duplicate would make that lookup return whichever came first.
TEST(PaletteLayout, EveryControlExistsOnceUnderItsName) {
  Window1* palette = Window1::instance();
  std::set<QString> names;
  int count = 0;
  for (QObject* object : palette->findChildren<QObject*>()) {
    // Qt creates objects of its own below the window, such as layouts and the inner parts of
    // compound widgets. Skipping those without the marker keeps the count independent of how Qt
    // builds its widgets.
    if (!object->property(PaletteLayout::kControlProperty).toBool()) continue;
    ++count;
    // insert() reports false in its second member when the name is already in the set, so a
    // repeated name fails at its second appearance and is printed.
    EXPECT_TRUE(names.insert(object->objectName()).second) << object->objectName().toStdString();
  }
  // Adding or removing a control means changing this number along with its table row. The sum
  // below ties the two together: 210 rows plus Timer1, Timer2 and ContextualMenu1 make 213.
  EXPECT_EQ(count, 213);
  // The tables above hold all but the timers and the face menu.
  size_t tabled = 0;
  for (const Section& section : kSections) tabled += section.rows.size();
  EXPECT_EQ(tabled + 3, size_t(count));
  EXPECT_EQ(palette->Timer1->objectName(), "Timer1");
  EXPECT_EQ(palette->Timer2->objectName(), "Timer2");
  EXPECT_EQ(palette->ContextualMenu1->objectName(), "ContextualMenu1");
}

// Checks first states that the tables have no column for. Apart from the radio button change
// further down it only reads, so it needs a palette on which no filter has been chosen and no
// earlier test has acted.
TEST(PaletteLayout, StatesRightAfterCreation) {
  Window1* palette = Window1::instance();
  // The chooser has no rows yet and shows "Filter Type".
  EXPECT_EQ(palette->BevelButton1->behaviour(), Widgets::BevelButton::Behaviour::Menu);
  EXPECT_EQ(palette->BevelButton1->MenuCount(), 0);
  // A menu value of 0 does not prove that a row exists, since it is also the value with no rows at
  // all. Code that wants the chosen row has to look at MenuCount() as well.
  EXPECT_EQ(palette->BevelButton1->MenuValue(), 0);
  // The rectangle tool and random dots are chosen.
  EXPECT_TRUE(palette->BevelButton2->Value());
  EXPECT_FALSE(palette->BevelButton3->Value());
  EXPECT_FALSE(palette->BevelButton4->Value());
  EXPECT_TRUE(palette->BevelButtonRS->Value());
  EXPECT_FALSE(palette->BevelButtonTT->Value());
  // This one is a plain push button and holds no state, unlike BevelButtonRS and BevelButtonTT
  // beside it, whose Value() tells which one is chosen.
  EXPECT_EQ(palette->BevelButton5->behaviour(), Widgets::BevelButton::Behaviour::Push);
  EXPECT_TRUE(palette->PushButton1->isDefault());
  // Pop-ups: the three filled at open are empty; the gel page's are filled.
  for (QComboBox* menu : {palette->PopupMenu1, palette->PopupMenu2, palette->PopupMenu3}) {
    EXPECT_EQ(menu->count(), 0);
    // An empty QComboBox has the index -1, not 0 as in the chooser above. Code that reads these
    // menus before they are filled must allow for that.
    EXPECT_EQ(menu->currentIndex(), -1);
  }
  EXPECT_EQ(palette->PopupMenu4->count(), 2);
  EXPECT_EQ(palette->PopupMenu4->currentText(), "Linear");
  // The indexes run from 0 to 14, so itemText(14) further down is the last entry. The starting
  // entry is the fourth one, index 3, and it is checked by text as well, so an entry inserted
  // before it would be noticed.
  EXPECT_EQ(palette->PopupMenu5->count(), 15);
  EXPECT_EQ(palette->PopupMenu5->currentIndex(), 3);
  EXPECT_EQ(palette->PopupMenu5->currentText(), "16");
  EXPECT_EQ(palette->PopupMenu5->itemText(14), "84");
  // Pages and the direction set.
  EXPECT_EQ(palette->PagePanel1->PanelCount(), 6);
  EXPECT_EQ(palette->PagePanel1->Value(), 0);
  EXPECT_EQ(palette->PagePanel2->PanelCount(), 7);
  EXPECT_EQ(palette->PagePanel2->Value(), 0);
  EXPECT_TRUE(palette->RadioButton1[0]->isChecked());
  EXPECT_FALSE(palette->RadioButton1[1]->isChecked());
  // Shows that the two radio buttons exclude each other: checking the second must release the
  // first. The palette keeps this change, so anything that needs the first direction chosen has to
  // come before this line.
  palette->RadioButton1[1]->setChecked(true);
  EXPECT_FALSE(palette->RadioButton1[0]->isChecked());
  // The selection tools' outlines stand on the button face: white is see-through.
  for (Widgets::BevelButton* tool : {palette->BevelButton2, palette->BevelButton3, palette->BevelButton4}) {
    // The icon is rendered at the size the button uses and its top-left pixel examined. An alpha
    // of 0 there means the white background was removed; an opaque picture would give 255. The
    // null check comes first because a null image has no pixels to read.
    const QImage icon = tool->icon().pixmap(tool->iconSize()).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << tool->text().toStdString();
  }
  // Side by side in one text size, each caption inside its button.
  EXPECT_EQ(palette->RadioButton1[0]->font(), palette->RadioButton1[1]->font());
  for (QRadioButton* direction : palette->RadioButton1)
    EXPECT_LE(direction->sizeHint().width(), direction->width()) << direction->text().toStdString();
  // Check boxes: only the gel caption's two shadows start checked.
  for (QCheckBox* box : palette->findChildren<QCheckBox*>())
    EXPECT_EQ(box->isChecked(), box == palette->CheckBox6 || box == palette->CheckBox7)
        << box->objectName().toStdString();
  // Text fields.
  EXPECT_EQ(palette->EditField6->text(), "Button Text");
  EXPECT_EQ(palette->EditField6->maxLength(), 255);
  // Only the gel caption is limited to 255 characters. This field must accept more, so a shared
  // limit applied to both fields would be caught.
  EXPECT_GT(palette->EditField5->maxLength(), 255);
  EXPECT_EQ(palette->EditField5->text(), "");
  // Control arrays know their index.
  for (int face = 0; face < 6; ++face) EXPECT_EQ(palette->Canvas4[face]->Index, face);
  EXPECT_EQ(palette->Label[0]->Index, 0);
  // The progress bar runs 0 to 100.
  EXPECT_EQ(palette->PBar->minimum(), 0);
  EXPECT_EQ(palette->PBar->maximum(), 100);
  EXPECT_EQ(palette->PBar->value(), 0);
  // Timers: the palette's button follower waits for a change, the swatch
  // guard's is off.
  EXPECT_FALSE(palette->Timer1->pending());
  EXPECT_FALSE(palette->Timer2->isActive());
  EXPECT_EQ(palette->Timer2->interval(), 100);
  EXPECT_TRUE(palette->Timer2->isSingleShot());
}

TEST(PaletteLayout, SwatchesHaveTheirColours) {
  Window1* palette = Window1::instance();
  // Colours are written as 0xRRGGBB without alpha. QColor::rgb() puts the alpha in the top byte,
  // so the comparison masks it off: Rectangle10 returns 0xFF0000FF, which becomes 0x0000FF, pure
  // blue.
  const std::vector<std::pair<Widgets::ColorRectangle*, QRgb>> fills = {
      {palette->Rectangle1, 0xFFFFFF},  {palette->Rectangle2, 0x000000},  {palette->Rectangle3, 0xFFFFFF},
      {palette->Rectangle4, 0xFFFFFF},  {palette->Rectangle5, 0xFFFFFF},  {palette->Rectangle6, 0xFFFFFF},
      {palette->Rectangle7, 0xFFFFFF},  {palette->Rectangle8, 0x000000},  {palette->Rectangle9, 0xFFFFFF},
      {palette->Rectangle10, 0x0000FF}, {palette->Rectangle11, 0x18BE0C}, {palette->Rectangle12, 0xFFFFFF},
      {palette->Rectangle13, 0xA8DAEA}, {palette->Rectangle14, 0xC0AD66}, {palette->Rectangle15, 0xFFFFFF},
      {palette->Rectangle16, 0xFFFFFF}};
  for (const auto& [swatch, fill] : fills)
    EXPECT_EQ(swatch->FillColor().rgb() & 0xFFFFFF, fill) << swatch->objectName().toStdString();
}

// Sizes are compared in pixels because a QFont set in points returns -1 from pixelSize(), so a
// control that missed its conversion shows up at once. The small and standard system sizes are
// compared only with each other, which leaves their actual values open.
TEST(PaletteLayout, FontsFollowTheTables) {
  Window1* palette = Window1::instance();
  EXPECT_EQ(palette->StaticText1->font().pixelSize(), 11);
  EXPECT_EQ(palette->StaticText41->font().pixelSize(), 10);
  EXPECT_EQ(palette->CheckBox5->font().pixelSize(), 10);
  EXPECT_EQ(palette->GroupBox1->font().pixelSize(), 12);
  EXPECT_EQ(palette->ListBox1->font().pixelSize(), 12);
  // Small system font and standard size.
  EXPECT_EQ(palette->Label[0]->font().pixelSize(), palette->StaticText37->font().pixelSize());
  EXPECT_LT(palette->Label[0]->font().pixelSize(), palette->PushButton1->font().pixelSize());
  EXPECT_EQ(palette->PushButton1->font().pixelSize(), palette->StaticText24->font().pixelSize());
  // Alignment and wrapping.
  EXPECT_TRUE(palette->StaticText30->wordWrap());
  // The bitwise test looks at one horizontal flag only, so the label may carry any vertical
  // alignment in addition.
  EXPECT_TRUE(palette->StaticText30->alignment() & Qt::AlignHCenter);
  EXPECT_FALSE(palette->StaticText29->wordWrap());
  EXPECT_TRUE(palette->StaticText1->alignment() & Qt::AlignLeft);
}

// Code that gives a control a text size means the framework's size.
TEST(PaletteLayout, TextSizesSetLaterAreFrameworkSizes) {
  Window1* palette = Window1::instance();
  QFont font = palette->CheckBox5->font();
  // In plain Qt, setPointSize(12) makes pixelSize() return -1. The expectation of 12 holds only if
  // the control turns the point number into the same number of pixels when the font is set, so
  // code that assigns sizes can keep using setPointSize().
  font.setPointSize(12);
  palette->CheckBox5->setFont(font);
  EXPECT_EQ(palette->CheckBox5->font().pixelSize(), 12);
  // The caption has just grown from 10 to 12 pixels and must still fit the width the layout gave
  // the box for the smaller text.
  EXPECT_LE(palette->CheckBox5->sizeHint().width(), palette->CheckBox5->width());
  font = palette->StaticText1->font();
  font.setPointSize(10);
  palette->StaticText1->setFont(font);
  EXPECT_EQ(palette->StaticText1->font().pixelSize(), 10);
}

// A caption no wider than its box: nothing is cut off at its right end.
TEST(PaletteLayout, CaptionsFitTheirBoxes) {
  Window1* palette = Window1::instance();
  for (QWidget* widget : palette->findChildren<QWidget*>()) {
    if (!widget->property(PaletteLayout::kControlProperty).toBool()) continue;
    SCOPED_TRACE(widget->objectName().toStdString());
    const QFontMetrics metrics(widget->font());
    if (auto* label = qobject_cast<Widgets::StaticText*>(widget)) {
      // A wrapping label is left out because horizontalAdvance() measures the text as one line,
      // and StaticText30, for instance, is meant to need several.
      if (!label->wordWrap()) EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
    } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
      // The indicator beside the text takes room too, so the size hint is used here instead of the
      // bare text width.
      EXPECT_LE(widget->sizeHint().width(), widget->width());
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      // The 4 extra pixels leave room for the button's frame, so a caption that fills the full
      // width already counts as too long.
      EXPECT_LE(metrics.horizontalAdvance(button->text()) + 4, button->width());
    }
  }
}

// Checks the title, the frame buttons and the fixed size. Width() and Height() are the content's
// size, which is why the same 1051 by 625 is expected of the central widget.
TEST(PaletteLayout, WindowSettings) {
  Window1* palette = Window1::instance();
  EXPECT_EQ(palette->windowTitle(), "Voxtrope");
  EXPECT_EQ(palette->Width(), 1051);
  EXPECT_EQ(palette->Height(), 625);
  const Qt::WindowFlags flags = palette->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // The window fits its content exactly and cannot be resized by the user.
  palette->show();
  // Lets Qt deliver the pending show and resize events before sizes are read; until then the
  // central widget may not have its final geometry.
  QApplication::processEvents();
  // Equal minimum and maximum sizes are what stop the user from resizing the window. setWidth()
  // must still work, so it has to move both limits together.
  EXPECT_EQ(palette->minimumSize(), palette->maximumSize());
  EXPECT_EQ(palette->centralWidget()->size(), QSize(1051, 625));
  palette->setWidth(10);
  // A width below the lower limit is raised to 64 instead of being refused, so code that sets a
  // width cannot rely on reading the same number back.
  EXPECT_EQ(palette->Width(), 64);
}

// The places follow the width of GroupBox1, not that of the window: the button's left edge is the
// group's width less 69, and the bar's width is the group's width less 113. For 246 that gives 177
// and 133, for 523 it gives 454 and 410.
TEST(PaletteLayout, ResizeRuleKeepsTheProgressRowInShape) {
  Window1* palette = Window1::instance();
  // Reads the position afresh on each call and in window coordinates, since the button's own x()
  // would be relative to GroupBox1.
  auto convertLeft = [&] { return windowBox(palette, palette->PushButton1).left(); };
  // Before the first resize the button keeps its layout place.
  EXPECT_EQ(convertLeft(), 178);
  // Setting the window's width is what makes the rule run. It puts the button at 177, one pixel
  // left of the 178 from the layout, so the two expectations differ on purpose.
  palette->setWidth(257);
  EXPECT_EQ(convertLeft(), 177);
  EXPECT_EQ(palette->PBar->width(), 133);
  // The Gel Button layout: a wider progress row in a wider palette.
  palette->GroupBox1->resize(523, palette->GroupBox1->height());
  palette->setWidth(533);
  EXPECT_EQ(convertLeft(), 454);
  EXPECT_EQ(palette->PBar->width(), 410);
  EXPECT_EQ(palette->PushButton1->width(), 66);
  palette->GroupBox1->resize(246, palette->GroupBox1->height());
  // A change of height runs the rule too. The window is still 533 wide here, yet the row returns
  // to its narrow shape because the group was set back to 246 first. Resizing the group without
  // touching the window afterwards is not what this test relies on.
  palette->setHeight(400);
  EXPECT_EQ(convertLeft(), 177);
  EXPECT_EQ(palette->PBar->width(), 133);
  // x() is relative to the group box, hence the subtraction: 37 in window coordinates less 5 for
  // the group's left edge. The bar's left end stays put while its width changes.
  EXPECT_EQ(palette->PBar->x(), 37 - 5);
}

// The distance from the logo's left edge to the window's right edge stays 213: 533 - 213 = 320 and
// 1051 - 213 = 838. Going narrow first and then wide shows that the place is computed from the
// current width and does not drift with earlier changes.
TEST(PaletteLayout, LogoKeepsItsDistanceFromTheRightEdge) {
  Window1* palette = Window1::instance();
  palette->setWidth(533);
  EXPECT_EQ(palette->Canvas3->x(), 320);
  EXPECT_EQ(palette->Canvas3->y(), 1);
  palette->setWidth(1051);
  EXPECT_EQ(palette->Canvas3->x(), 838);
}

// Every paint draws the logo at the top-left corner, white see-through.
TEST(PaletteLayout, LogoPaintsAtItsOwnSizeWithWhiteSeeThrough) {
  Window1* palette = Window1::instance();
  const PictureRef logo = Resources::aboutLogosmall();
  ASSERT_TRUE(logo && !logo->isNull());
  // The second round guards against a paint that alters the shared picture or works only once;
  // both must give the same pixels, and the picture must still be marked transparent afterwards.
  for (int paint = 0; paint < 2; ++paint) {
    QImage shown(palette->Canvas3->size(), QImage::Format_RGB32);
    shown.fill(Qt::magenta);
    // The empty flags drop Qt's defaults, which would paint the widget's background and children.
    // With them the magenta would be covered and a see-through pixel could not be recognized.
    palette->Canvas3->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    int whites = 0;
    for (int y = 0; y < std::min(logo->Height(), shown.height()); ++y)
      for (int x = 0; x < std::min(logo->Width(), shown.width()); ++x) {
        // Forces the alpha byte to opaque, because pixels read from the RGB32 target have it set.
        // Without this, equal colours could compare as different.
        const QRgb pixel = logo->image().pixel(x, y) | 0xff000000u;
        const bool white = (pixel & 0xffffffu) == 0xffffffu;
        whites += white;
        ASSERT_EQ(shown.pixel(x, y), white ? QColor(Qt::magenta).rgb() : pixel) << x << "," << y;
      }
    // Without at least one white pixel in the compared area the loop would say nothing about
    // transparency, so the test insists on having met some.
    EXPECT_GT(whites, 0);
    EXPECT_EQ(logo->Transparent, 1);
  }
}

// Canvas1 and G2Preview sit one level deeper than the other controls of their groups, inside a
// swatch. The test makes sure the swatch is a real parent in Qt's sense, so that both states pass
// through it.
TEST(PaletteLayout, DisablingOrHidingAGroupReachesControlsInsideSwatches) {
  Window1* palette = Window1::instance();
  palette->GroupBox5->setEnabled(false);
  EXPECT_FALSE(palette->Canvas1->isEnabled());
  palette->GroupBox6->setEnabled(false);
  EXPECT_FALSE(palette->G2Preview->isEnabled());
  // Needed for the last check to mean something: isVisible() is false for every child of a window
  // that is not shown, so without this the result would be the same whether or not the group was
  // hidden.
  palette->show();
  palette->GroupBox6->hide();
  EXPECT_FALSE(palette->G2Preview->isVisible());
}

// ---- The platform widgets as the palette uses them ----------------------

TEST(PaletteWidgets, ProgressBarAcceptsValuesOutsideItsRange) {
  Widgets::ProgressBar* bar = Window1::instance()->PBar;
  bar->setMaximum(10);
  bar->setValue(25);
  // The value is stored as given, not clamped to 10. That is why raising the maximum to 50
  // afterwards gives exactly half a bar, 25 of 50, with no further setValue().
  EXPECT_EQ(bar->value(), 25);
  constexpr int full = Widgets::ProgressBar::kScale;
  EXPECT_EQ(bar->QProgressBar::value(), full);  // drawn full
  bar->setMaximum(50);
  EXPECT_EQ(bar->QProgressBar::value(), full / 2);
  bar->setValue(-3);
  EXPECT_EQ(bar->QProgressBar::value(), 0);
  // Minimum and maximum meeting draw an empty bar, not a busy one.
  bar->setMaximum(0);
  bar->setValue(0);
  // QProgressBar shows a busy animation when its minimum and maximum are both 0. The inner range
  // therefore stays at full scale and only the position goes to 0.
  EXPECT_EQ(bar->QProgressBar::maximum(), full);
  EXPECT_EQ(bar->QProgressBar::value(), 0);
}

// A run has two parts: beginRun() gives preparation the first tenth of the bar, and beginWork()
// gives the work the remaining nine tenths. Inside a run the drawn position does not go back, even
// when the counting restarts; endRun() lifts that rule.
TEST(PaletteWidgets, ProgressBarOfARunOnlyMovesForward) {
  Widgets::ProgressBar* bar = Window1::instance()->PBar;
  constexpr int full = Widgets::ProgressBar::kScale;
  bar->beginRun();
  bar->setMaximum(5);
  bar->setValue(5);  // preparation done: a tenth of the bar
  EXPECT_EQ(bar->QProgressBar::value(), full / 10);
  // Taken alone, 1 of 5 would be a fiftieth of the bar. The position already reached, a tenth, is
  // kept instead.
  bar->setValue(1);  // a second preparation counting again
  EXPECT_EQ(bar->QProgressBar::value(), full / 10);
  bar->beginWork();
  bar->setMaximum(40);
  bar->setValue(0);
  EXPECT_EQ(bar->QProgressBar::value(), full / 10);
  bar->setValue(20);
  // Half of the work, 20 of 40, covers half of the last nine tenths: 10% + 45% = 55% of the bar.
  // The caller still reads back its own 20 and 40.
  EXPECT_EQ(bar->QProgressBar::value(), full / 10 + (full - full / 10) / 2);
  EXPECT_EQ(bar->value(), 20);
  EXPECT_EQ(bar->maximum(), 40);
  bar->endRun();
  bar->setValue(0);
  EXPECT_EQ(bar->QProgressBar::value(), 0);
}

// BevelButton2 is already down at the start, so its click shows both halves of the rule: the
// button does not pop up, and Action is still emitted. Whoever handles Action has to release the
// other tools with setValue(false), which emits nothing and so cannot set off another round.
TEST(PaletteWidgets, StickyBevelButtonStaysDownWhenClicked) {
  Window1* palette = Window1::instance();
  palette->show();
  QSignalSpy actions(palette->BevelButton2, &Widgets::BevelButton::Action);
  QTest::mouseClick(palette->BevelButton2, Qt::LeftButton);
  EXPECT_TRUE(palette->BevelButton2->Value());
  EXPECT_EQ(actions.count(), 1);
  QTest::mouseClick(palette->BevelButton3, Qt::LeftButton);
  EXPECT_TRUE(palette->BevelButton3->Value());
  // Only code releases a sticky button, and without running its handler.
  palette->BevelButton2->setValue(false);
  EXPECT_FALSE(palette->BevelButton2->Value());
  EXPECT_EQ(actions.count(), 1);
}

// Separates two ways of changing the row: setMenuValue() changes it silently, while choosing a
// menu entry changes it and emits Action once. Rows are counted from 0 in the order they were
// added.
TEST(PaletteWidgets, ChooserReportsTheChosenRow) {
  Widgets::BevelButton* chooser = Window1::instance()->BevelButton1;
  chooser->AddRow("3D Glasses");
  chooser->AddRow("3D Glasses - 2 Frame");
  QSignalSpy actions(chooser, &Widgets::BevelButton::Action);
  chooser->setMenuValue(1);
  EXPECT_EQ(actions.count(), 0);  // code that sets the row runs the change itself
  // Triggering the menu's own action does what a user's choice does, without opening a pop-up that
  // would wait for input.
  chooser->rowMenu()->actions().at(0)->trigger();
  EXPECT_EQ(chooser->MenuValue(), 0);
  EXPECT_EQ(actions.count(), 1);
  EXPECT_EQ(chooser->List(1), "3D Glasses - 2 Frame");
  chooser->DeleteAllRows();
  EXPECT_EQ(chooser->MenuCount(), 0);
}

// Qt's own controls report a change made by code just as they report one by the user, unlike the
// bevel buttons above. The signals come only when the value really changes, so each new value
// differs from the first state: 7 to 3, index 3 to 0, unchecked to checked, empty to "Hello".
TEST(PaletteWidgets, CodeSetValuesRunChangeHandlers) {
  Window1* palette = Window1::instance();
  QSignalSpy slider(palette->Slider29, &QSlider::valueChanged);
  QSignalSpy popup(palette->PopupMenu5, &QComboBox::currentIndexChanged);
  QSignalSpy check(palette->CheckBox10, &QCheckBox::toggled);
  QSignalSpy text(palette->EditField5, &QLineEdit::textChanged);
  palette->Slider29->setValue(3);
  palette->PopupMenu5->setCurrentIndex(0);
  palette->CheckBox10->setChecked(true);
  palette->EditField5->setText("Hello");
  EXPECT_EQ(slider.count(), 1);
  EXPECT_EQ(popup.count(), 1);
  EXPECT_EQ(check.count(), 1);
  EXPECT_EQ(text.count(), 1);
}

// The return value of onMouseDown decides whether the swatch takes the press. Only then does the
// release reach onMouseUp; the coordinates are relative to the swatch itself.
TEST(PaletteWidgets, MouseUpFollowsOnlyATakenMouseDown) {
  Window1* palette = Window1::instance();
  // Rectangle2 lies in GroupBox5, which starts hidden, so the group has to be opened before the
  // swatch can be clicked.
  palette->GroupBox5->show();
  palette->setHeight(930);
  palette->show();
  Widgets::ColorRectangle* swatch = palette->Rectangle2;
  bool take = false;
  QPoint down, up;
  int ups = 0;
  // take is captured by reference, so changing it later changes the answer of the same handler:
  // the first click is declined and the second one taken.
  swatch->onMouseDown = [&](int x, int y) { down = {x, y}; return take; };
  swatch->onMouseUp = [&](int x, int y) { up = {x, y}; ++ups; };
  QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(5, 4));
  EXPECT_EQ(down, QPoint(5, 4));
  EXPECT_EQ(ups, 0);
  take = true;
  QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(7, 3));
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(up, QPoint(7, 3));
}

// childAt() tells which widget would receive the mouse at a point in the central widget. Both
// points lie at the same height: at x = 800 the label answers, at x = 860 the slider beneath its
// right end does. So the label gives way only where it overlaps a control.
TEST(PaletteWidgets, LabelsLeaveClicksToTheControlsTheyOverlap) {
  Window1* palette = Window1::instance();
  palette->PagePanel2->setValue(4);
  palette->show();
  // "Lighting Size" reaches over the left end of its slider.
  EXPECT_EQ(palette->centralWidget()->childAt(QPoint(860, 366)), palette->Slider20);
  EXPECT_EQ(palette->centralWidget()->childAt(QPoint(800, 366)), palette->StaticText49);
  // A label with a mouse handler gets its clicks.
  int clicks = 0;
  // The handler returns true, meaning that the label takes the press. It is set while page 4 is in
  // front, and page 0, which holds this label, has to be brought forward before the click.
  palette->StaticText29->onMouseDown = [&](int, int) { return ++clicks > 0; };
  palette->PagePanel2->setValue(0);
  QTest::mouseClick(palette->StaticText29, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

// Each click gives one signal from the half that was hit. The widget is 23 pixels high, which does
// not divide evenly: the upper button gets 11 pixels and the lower one 12, starting at y = 11, so
// no gap is left between them.
TEST(PaletteWidgets, LittleArrowsReportOneStepPerClick) {
  Widgets::LittleArrows arrows;
  arrows.setGeometry(0, 0, 13, 23);
  arrows.show();
  QSignalSpy up(&arrows, &Widgets::LittleArrows::Up);
  QSignalSpy down(&arrows, &Widgets::LittleArrows::Down);
  QTest::mouseClick(arrows.upButton(), Qt::LeftButton);
  QTest::mouseClick(arrows.downButton(), Qt::LeftButton);
  QTest::mouseClick(arrows.downButton(), Qt::LeftButton);
  EXPECT_EQ(up.count(), 1);
  EXPECT_EQ(down.count(), 2);
  EXPECT_EQ(arrows.upButton()->geometry(), QRect(0, 0, 13, 11));
  EXPECT_EQ(arrows.downButton()->geometry(), QRect(0, 11, 13, 12));
}

}  // namespace

// Walks the sliders present instead of a list, so a new slider is covered as soon as it exists.
// Each goes one line step up from its minimum and back, for example 50, 55, 50 for Slider14, and
// is left at its minimum.
TEST(PaletteWidgets, EverySliderTakesTheFocusOnAClickAndAnswersArrows) {
  Window1* palette = Window1::instance();
  for (QSlider* slider : palette->findChildren<QSlider*>()) {
    SCOPED_TRACE(slider->objectName().toStdString());
    EXPECT_TRUE(slider->focusPolicy() & Qt::ClickFocus);
    const bool wasEnabled = slider->isEnabled();
    // Qt widgets ignore key presses while disabled, and several sliders start that way, so each is
    // enabled for the test and set back at the end.
    slider->setEnabled(true);
    slider->setValue(slider->minimum());
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), slider->minimum() + slider->singleStep());
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(slider->value(), slider->minimum());
    slider->setEnabled(wasEnabled);
  }
}

TEST(PaletteWidgets, ChooserIconsStandOnTheButtonFaceNotOnWhiteSquares) {
  Window1* palette = Window1::instance();
  // Rotate Canvas, 3D Text, Gel Button, 6 Sided 3D Cube.
  for (const int code : {8, 11, 13, 14}) {
    SCOPED_TRACE(code);
    // setMenuValue() does not emit Action, so the change has to be run by hand on the next line.
    // The row is looked up from the filter's code and dereferenced directly, so each code listed
    // in the loop must have a row.
    palette->BevelButton1->setMenuValue(*EffectChooser::rowForCode(code));
    palette->DoBevelButtonChange();
    const QImage icon = palette->BevelButton1->icon().pixmap(palette->BevelButton1->iconSize()).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  }
}

// Both buttons are compared with StaticText23, a label on the same page, instead of fixed numbers.
// Changing the page's text size or family is fine as long as the buttons change with it.
TEST(PaletteLayout, GradientDirectionsStandInOneRowInTheTextSizeOfTheirPage) {
  Window1* palette = Window1::instance();
  const QRadioButton* vertical = palette->RadioButton1[0];
  const QRadioButton* horizontal = palette->RadioButton1[1];
  EXPECT_EQ(vertical->y(), horizontal->y());
  EXPECT_EQ(vertical->height(), horizontal->height());
  for (const QRadioButton* direction : {vertical, horizontal}) {
    EXPECT_EQ(direction->font().pixelSize(), palette->StaticText23->font().pixelSize());
    EXPECT_EQ(direction->font().family(), palette->StaticText23->font().family());
  }
}

TEST(PaletteLayout, GelPageLabelsStandLevelWithTheirControls) {
  Window1* palette = Window1::instance();
  // Each label is paired with the slider it names. All of them are children of page 4 of
  // PagePanel2, so their geometry() values share one origin and can be compared without mapping.
  const std::pair<const QWidget*, const QWidget*> rows[] = {
      {palette->StaticText42, palette->Slider15}, {palette->StaticText56, palette->Slider24},
      {palette->StaticText58, palette->Slider26}, {palette->StaticText47, palette->Slider18},
      {palette->StaticText49, palette->Slider20}, {palette->StaticText55, palette->Slider23},
      {palette->StaticText43, palette->Slider16}, {palette->StaticText54, palette->Slider22}};
  // The name control hides the helper function of the same name inside this loop.
  for (const auto& [label, control] : rows) {
    SCOPED_TRACE(label->objectName().toStdString());
    // One pixel of difference is allowed because QRect::center() works in whole numbers, so boxes
    // of even and odd height can round differently although they stand level.
    EXPECT_LE(std::abs(label->geometry().center().y() - control->geometry().center().y()), 1);
    // Level boxes are not enough, since the text could still sit at the top of its box. The static
    // cast relies on the first member of each pair being a StaticText.
    EXPECT_TRUE(static_cast<const Widgets::StaticText*>(label)->alignment() & Qt::AlignVCenter);
  }
}
