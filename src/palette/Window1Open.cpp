// The palette's open step: one column 257 wide, the chooser and the three
// pop-up menus filled, every setting restored, the chosen effect laid out.
#include <QShowEvent>

#include "app/Module1.h"
#include "effects/EffectChooser.h"
#include "palette/MenuBar.h"
#include "palette/Window1.h"
#include "platform/widgets/Fonts.h"

namespace {

const char* const kShapeRows[] = {"Cube", "Sphere", "Cone", "Cylinder", "Sphere 2"};
const char* const kFilterRows[] = {"Blur",   "Sharpen",   "Mosaic", "Diffuse", "Neon Edges",
                                   "Invert", "Grayscale", "Fill",   "Gradient"};
const char* const kRotationRows[] = {"Rotate Clockwise 90 Degrees", "Rotate Clockwise 180 Degrees",
                                     "Rotate Counter Clockwise 90 Degrees", "Flip Horizontally",
                                     "Flip Vertically"};

void moveBy(QWidget* widget, int down) { widget->move(widget->x(), widget->y() + down); }

}  // namespace

// The open step needs the preferences object, which start-up makes before
// it shows the palette; a palette shown without one (its bare layout) stays
// as it was laid out.
void Window1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (opened_ || !Module1::myINI) return;
  opened_ = true;
  bindPaletteMenus();
  bindBehaviourHandlers();
  Event_Open();
  followShortcuts();
  // The buttons take the state the open step left.
  documentStateChanged();
}

void Window1::bindBehaviourHandlers() {
  connect(Timer2, &QTimer::timeout, this, &Window1::Timer2_Action, Qt::UniqueConnection);
  connect(BevelButton1, &Widgets::BevelButton::Action, this, &Window1::BevelButton1_Action,
          Qt::UniqueConnection);
  connect(PopupMenu2, &QComboBox::currentIndexChanged, this, &Window1::PopupMenu2_Change,
          Qt::UniqueConnection);
  connect(PushButton3, &QPushButton::clicked, this, &Window1::PushButton3_Action, Qt::UniqueConnection);
  Rectangle6->onMouseDown = [this](int x, int y) { return Rectangle6_MouseDown(x, y); };
  Rectangle7->onMouseDown = [this](int x, int y) { return Rectangle7_MouseDown(x, y); };
  Rectangle8->onMouseDown = [this](int x, int y) { return Rectangle8_MouseDown(x, y); };
  Canvas2->onMouseDown = [this](int x, int y) { return Canvas2_MouseDown(x, y); };
  Canvas2->onMouseUp = [this](int x, int y) { Canvas2_MouseUp(x, y); };
  Canvas2->onMouseEnter = [this] { Canvas2_MouseEnter(); };
  bindShapes3DHandlers();
  bindFlagHandlers();
}

void Window1::Event_Open() {
  setWidth(257);
  for (QGroupBox* group : {GroupBox1, GroupBox3, GroupBox4, GroupBox5, GroupBox6, GroupBox7,
                           GroupBox8, GroupBox9, GroupBox10})
    group->move(5, group->y());

  CanApply = false;
  CanSave = false;
  CanOpen = true;

  BevelButton1->DeleteAllRows();
  for (const EffectChooser::Row& row : EffectChooser::rows()) BevelButton1->AddRow(row.caption);
  PopupMenu1->clear();
  for (const char* row : kShapeRows) PopupMenu1->addItem(row);
  PopupMenu2->clear();
  for (const char* row : kFilterRows) PopupMenu2->addItem(row);
  PopupMenu3->clear();
  for (const char* row : kRotationRows) PopupMenu3->addItem(row);

  ReadSettings();

  moveBy(PBar, -1);
  moveBy(PushButton1, -2);
  moveBy(Canvas3, 9);
  Slider3->resize(Slider3->width() + 10, Slider3->height());
  setLeft(15);
  CheckBox5->setFont(Widgets::systemFont(10));
  // The stereogram tile well registers the picture file types it accepts
  // in its own open handler.
}
