// The palette's layout: the 3D Shapes, Miscellaneous and Rotate Canvas
// groups. Rectangles are left, top, width, height in the palette's window
// coordinates at creation; each group's controls are listed in the order the
// palette creates them.
#include "palette/Window1LayoutBuilder.h"

namespace PaletteLayout {
namespace {

// "3D Shapes" (effect code 6). Only the shape menu and the background colour
// are usable until the shape window opens.
void shapesGroup(Window1& w, LayoutBuilder& b) {
  b.groupBox(NAMED(GroupBox7), b.window(), {263, 268, 246, 261}, "3D Shapes", Hidden);
  QWidget* g = w.GroupBox7;
  b.label(NAMED(StaticText14), g, {274, 342, 36, 20}, "Pitch:", Off);
  b.pushButton(NAMED(PushButton4), g, {311, 342, 28, 20}, "+", Standard | Off);
  b.pushButton(NAMED(PushButton7), g, {345, 342, 28, 20}, "-", Standard | Off);
  b.label(NAMED(StaticText15), g, {274, 368, 30, 20}, "Roll:", Off);
  b.pushButton(NAMED(PushButton8), g, {311, 368, 28, 20}, "+", Standard | Off);
  b.pushButton(NAMED(PushButton9), g, {345, 368, 28, 20}, "-", Standard | Off);
  b.pushButton(NAMED(PushButton15), g, {311, 394, 28, 20}, "+", Standard | Off);
  b.pushButton(NAMED(PushButton16), g, {345, 394, 28, 20}, "-", Standard | Off);
  b.pushButton(NAMED(PushButton10), g, {438, 342, 28, 20}, "+", Standard | Off);
  b.pushButton(NAMED(PushButton11), g, {472, 342, 28, 20}, "-", Standard | Off);
  b.pushButton(NAMED(PushButton12), g, {438, 368, 28, 20}, "+", Standard | Off);
  b.pushButton(NAMED(PushButton13), g, {472, 368, 28, 20}, "-", Standard | Off);
  b.pushButton(NAMED(PushButton17), g, {438, 394, 28, 20}, "+", Standard | Off);
  b.pushButton(NAMED(PushButton18), g, {472, 394, 28, 20}, "-", Standard | Off);
  b.slider(NAMED(Slider3), g, {446, 428, 51, 19}, {0, 100, 100, 1, 20}, Off);
  b.pushButton(NAMED(PushButton14), g, {413, 500, 84, 20}, "Apply", Off);
  b.label(NAMED(StaticText16), g, {399, 342, 30, 20}, "Yaw:", Off);
  b.label(NAMED(StaticText17), g, {399, 368, 35, 20}, "Scale:", Off);
  b.label(NAMED(StaticText18), g, {272, 427, 162, 20}, "Light Level", Off);
  b.label(NAMED(StaticText19), g, {272, 455, 129, 20}, "Background Color\r");
  b.swatch(NAMED(Rectangle5), g, {375, 459, 122, 10}, 0xFFFFFF);
  b.label(NAMED(StaticText20), g, {274, 394, 30, 20}, "X:", Off);
  b.label(NAMED(StaticText21), g, {401, 394, 30, 20}, "Y:", Off);
  b.checkBox(NAMED(CheckBox2), g, {273, 318, 219, 20}, "Use Large Increments", Off);
  b.checkBox(NAMED(CheckBox3), g, {272, 475, 228, 20}, "Use picture for background", Off);
  b.popupMenu(NAMED(PopupMenu1), g, {272, 290, 228, 20});
  b.pushButton(NAMED(PushButton27), g, {272, 500, 101, 20}, "3DMF Viewer", Off);
}

// "Miscellaneous" (effect code 7): the filter menu and one options page per
// filter (0 empty, 1 Fill, 2 Gradient, 3 no options, 4 Mosaic, 5 Diffuse).
void miscGroup(Window1& w, LayoutBuilder& b) {
  b.groupBox(NAMED(GroupBox8), b.window(), {515, 8, 246, 124}, "Miscellaneous", Hidden);
  b.popupMenu(NAMED(PopupMenu2), w.GroupBox8, {522, 30, 231, 20});
  b.pagePanel(NAMED(PagePanel1), w.GroupBox8, {522, 64, 231, 62}, 6);
  QWidget* fill = w.PagePanel1->page(1);
  QWidget* gradient = w.PagePanel1->page(2);
  QWidget* noOptions = w.PagePanel1->page(3);
  QWidget* mosaic = w.PagePanel1->page(4);
  QWidget* diffuse = w.PagePanel1->page(5);
  b.swatch(NAMED(Rectangle6), fill, {531, 71, 50, 50}, 0xFFFFFF);
  b.slider(NAMED(Slider4), fill, {586, 92, 155, 24}, {0, 100, 100, 1, 20});
  b.label(NAMED(StaticText22), fill, {593, 71, 100, 20}, "Opacity:");
  b.swatch(NAMED(Rectangle7), gradient, {531, 69, 25, 25}, 0xFFFFFF);
  b.swatch(NAMED(Rectangle8), gradient, {531, 96, 25, 25}, 0x000000);
  b.slider(NAMED(Slider5), gradient, {618, 69, 123, 24}, {0, 100, 100, 1, 20});
  b.label(NAMED(StaticText23), gradient, {568, 71, 100, 20}, "Opacity:");
  b.label(NAMED(StaticText24), noOptions, {527, 70, 219, 40}, "No Options Available", Centred | Standard);
  b.label(NAMED(StaticText25), mosaic, {529, 67, 100, 20}, "Vertical Size");
  b.slider(NAMED(Slider6), mosaic, {636, 70, 112, 16}, {2, 25, 3, 1, 5}, NotLive);
  b.label(NAMED(StaticText26), mosaic, {529, 91, 100, 20}, "Horizontal Size");
  b.slider(NAMED(Slider7), mosaic, {636, 94, 112, 16}, {2, 25, 3, 1, 5}, NotLive);
  b.label(NAMED(StaticText27), diffuse, {529, 67, 100, 20}, "Vertical Size");
  b.slider(NAMED(Slider8), diffuse, {636, 70, 112, 16}, {2, 25, 3, 1, 5}, NotLive);
  b.label(NAMED(StaticText28), diffuse, {529, 91, 100, 20}, "Horizontal Size");
  b.slider(NAMED(Slider9), diffuse, {636, 94, 112, 16}, {2, 25, 3, 1, 5}, NotLive);
  // The two members of the control array form one set on their page.
  // One row of equal height, each wide enough for its caption in the
  // standard text size (the table's boxes squeezed both into a small face).
  b.radioButton(w.RadioButton1[0], "RadioButton1(0)", gradient, {566, 97, 87, 20}, "Vertical Size", On);
  b.radioButton(w.RadioButton1[1], "RadioButton1(1)", gradient, {654, 97, 99, 20}, "Horizontal Size");
  // Side by side they read as one choice: both take the face that fitted
  // the narrower one, rather than two sizes of text next to each other.
  if (w.RadioButton1[1]->font() != w.RadioButton1[0]->font())
    w.RadioButton1[0]->setFont(w.RadioButton1[1]->font());
}

// "Rotate Canvas" (effect code 8).
void rotateGroup(Window1& w, LayoutBuilder& b) {
  b.groupBox(NAMED(GroupBox9), b.window(), {515, 144, 246, 55}, "Rotate Canvas", Hidden);
  b.popupMenu(NAMED(PopupMenu3), w.GroupBox9, {522, 165, 231, 20});
}

}  // namespace

void createShapesMiscRotate(Window1& w, LayoutBuilder& b) {
  shapesGroup(w, b);
  miscGroup(w, b);
  rotateGroup(w, b);
}

}  // namespace PaletteLayout
