// The palette's layout: the "Other" group, whose page panel holds one page
// per effect code 9 to 15 (0 3D Deform, 1 Animated Flag, 2 3D Text, 3 Black
// and White Cutout, 4 Gel Button, 5 6 Sided 3D Cube, 6 3D Glasses Depthmap).
// Rectangles are left, top, width, height in the palette's window
// coordinates at creation (the group at 515, 207); each page's controls are
// listed in the order the palette creates them.
#include <utility>

#include "palette/Window1LayoutBuilder.h"

namespace PaletteLayout {
namespace {

// The deform editor's buttons and offsets are usable only while it is open.
void deformPage(Window1& w, LayoutBuilder& b, QWidget* p) {
  // Call order matters beyond naming: Qt stacks later siblings above earlier ones and tabs through
  // them in the same sequence. The "Press esc to exit" text made further down fills the gap
  // between this button and the one at 286.
  b.pushButton(NAMED(PushButton22), p, {534, 236, 125, 20}, "Full Screen Mode", Off);
  b.pushButton(NAMED(PushButton24), p, {534, 286, 125, 20}, "Toggle Wireframe", Off);
  b.pushButton(NAMED(PushButton25), p, {534, 311, 125, 20}, "Toggle Grid", Off);
  b.label(NAMED(StaticText30), p, {671, 235, 79, 96},
          "Use the arrow keys, < and >, Q, W, A, S, Z and X to move the object.", Centred | Wraps);
  b.separator(NAMED(Separator2), p, {531, 374, 218, 16});
  // The third number of the range is the starting value, and the label st2 carries the matching
  // "0" as separate text, so change both together. The X and Y rows repeat this pattern, each 24
  // pixels lower.
  b.slider(NAMED(Slider1z), p, {551, 390, 167, 19}, {-500, 500, 0, 1, 5}, Off);
  // The label ends at 534 + 22 = 556, past the slider's left edge at 551, and lies above it
  // because it is created later.
  b.label(NAMED(StaticText31), p, {534, 387, 22, 20}, "Z:");
  b.label(NAMED(st2), p, {721, 387, 28, 20}, "0", Centred);
  b.slider(NAMED(Slider10), p, {551, 414, 167, 19}, {-500, 500, 0, 1, 5}, Off);
  b.label(NAMED(StaticText32), p, {534, 411, 22, 20}, "X:");
  b.label(NAMED(StaticText33), p, {721, 411, 28, 20}, "0", Centred);
  b.slider(NAMED(Slider11), p, {551, 438, 167, 19}, {-500, 500, 0, 1, 5}, Off);
  b.label(NAMED(StaticText34), p, {534, 435, 22, 20}, "Y:");
  b.label(NAMED(StaticText35), p, {721, 435, 28, 20}, "0", Centred);
  // This button and "Apply" leave x 602 to 652 free between them; createOtherGroup puts "DXF"
  // there, from 605 to 648.
  b.pushButton(NAMED(PushBtnDoIt), p, {652, 463, 98, 22}, "3D Deform", Off);
  b.pushButton(NAMED(PushBtnApply), p, {532, 463, 70, 22}, "Apply", Off);
  b.label(NAMED(StaticText29), p, {534, 261, 125, 20}, "Press esc to exit", Centred);
  b.checkBox(NAMED(CheckBox4), p, {534, 335, 194, 20}, "Use Large Increments", Off);
  b.label(NAMED(StaticText36), p, {534, 359, 128, 20}, "Background Color");
  // White holds until applySettings puts the saved deformBackColor here; settingsFromControls
  // reads the colour back from this swatch.
  b.swatch(NAMED(Rectangle9), p, {664, 363, 86, 10}, 0xFFFFFF);
}

// The flag's colours and buttons are usable only while the flag window is open.
void flagPage(Window1& w, LayoutBuilder& b, QWidget* p) {
  // NAMED would turn the array element into the text "Label[0]", so the documented name with round
  // brackets is passed by hand.
  b.label(w.Label[0], "Label(0)", p, {531, 242, 48, 20}, "Wind", Small);
  // The builder call above creates the control and fills the pointer, so the index can be set only
  // after it.
  w.Label[0]->Index = 0;
  // Wind and gravity are restored by applySettings, and QSlider clamps what it is given: a wind of
  // 10 would become 25 here. Narrowing a range therefore also changes saved values that fall
  // outside it.
  b.slider(NAMED(Slider12), p, {585, 241, 160, 25}, {25, 150, 100, 1, 20});
  b.slider(NAMED(Slider13), p, {585, 283, 160, 25}, {0, 200, 100, 1, 20});
  b.label(NAMED(StaticText37), p, {531, 281, 84, 20}, "Gravity:", Small);
  b.label(NAMED(StaticText63), p, {531, 318, 62, 20}, "Sky Color\r", Off);
  b.swatch(NAMED(Rectangle13), p, {605, 323, 140, 10}, 0xA8DAEA, Off);
  b.label(NAMED(StaticText64), p, {531, 342, 62, 20}, "Pole Color\r", Off);
  b.swatch(NAMED(Rectangle14), p, {605, 347, 140, 10}, 0xC0AD66, Off);
  b.separator(NAMED(Separator3), p, {531, 369, 214, 4});
  b.pushButton(NAMED(PushButton21), p, {577, 415, 120, 20}, "Apply Anaglyph", Off);
  b.pushButton(NAMED(PushButton20), p, {577, 384, 120, 20}, "Apply Normal", Off);
  b.pushButton(NAMED(PushButton26), p, {577, 445, 120, 20}, "Start Capture", Off);
}

// Tracking and colour are starting values that applySettings replaces with the saved ones. The
// caption is not part of those settings, so it stays empty after they are applied.
void textPage(Window1& w, LayoutBuilder& b, QWidget* p) {
  b.label(NAMED(StaticText38), p, {532, 236, 59, 20}, "Caption");
  b.editField(NAMED(EditField5), p, {597, 236, 152, 20}, "", Standard);
  b.pushButton(NAMED(PushButton23), p, {615, 312, 69, 20}, "Apply", Off);
  b.slider(NAMED(Slider14), p, {597, 262, 152, 23}, {50, 250, 125, 5, 10});
  b.label(NAMED(StaticText39), p, {532, 262, 59, 20}, "Tracking");
  // Colours are written 0xRRGGBB, so this one is blue.
  b.swatch(NAMED(Rectangle10), p, {597, 294, 152, 11}, 0x0000FF);
  b.label(NAMED(StaticText40), p, {532, 289, 47, 20}, "Color");
}

void cutoutPage(Window1& w, LayoutBuilder& b, QWidget* p) {
  b.label(NAMED(StaticText41), p, {527, 232, 225, 39},
          "Use Shift and Control to Add or Subtract from the selection.", Ten | Centred | Wraps);
  // The box starts at 265 while the text above reaches 232 + 39 = 271; created second, it lies on
  // top in the shared strip. Event_Open sets its font to size 10 again, so a size changed here
  // alone would not last.
  b.checkBox(NAMED(CheckBox5), p, {531, 265, 213, 22}, "Send Results To The Stereogram Filter", Ten);
}

// Two columns of settings, labels at 532 and 763; the only page wider than
// the palette's usual column.
void gelPage(Window1& w, LayoutBuilder& b, QWidget* p) {
  // Controls come first and their labels after, so neighbouring lines do not show which belongs to
  // which; the rows table at the end of the function holds the pairs.
  b.slider(NAMED(Slider16), p, {593, 241, 158, 16}, {20, 320, 100, 1, 5});
  b.slider(NAMED(Slider15), p, {854, 240, 162, 16}, {20, 240, 25, 1, 5});
  b.slider(NAMED(Slider17), p, {593, 263, 158, 16}, {1, 180, 30, 1, 5});
  b.slider(NAMED(Slider24), p, {854, 265, 162, 16}, {0, 255, 255, 1, 5});
  // The offsets run to 2000, hence the page step of 20 where this page's other sliders use 5: 100
  // page steps cover the whole range.
  b.slider(NAMED(Slider25), p, {593, 288, 158, 16}, {0, 2000, 0, 1, 20});
  b.slider(NAMED(Slider26), p, {854, 291, 162, 16}, {0, 2000, 0, 1, 20});
  b.swatch(NAMED(Rectangle11), p, {606, 319, 145, 16}, 0x18BE0C);
  b.popupMenu(NAMED(PopupMenu4), p, {623, 350, 128, 20}, {"Linear", "Radial"}, 0);
  // The start value 153 is 60 percent of 255, and the minimum of 1 keeps the slider from reaching
  // zero.
  b.slider(NAMED(Slider18), p, {872, 326, 144, 16}, {1, 255, 153, 1, 5});
  b.slider(NAMED(Slider19), p, {593, 385, 158, 16}, {5, 60, 40, 1, 5});
  b.slider(NAMED(Slider20), p, {854, 358, 162, 16}, {2, 40, 8, 1, 5});
  b.slider(NAMED(Slider21), p, {593, 409, 158, 16}, {30, 100, 60, 1, 5});
  // The 0 stands for no flags and has to be written out, because the length limit of 255 is the
  // parameter after it.
  b.editField(NAMED(EditField6), p, {593, 433, 158, 22}, "Button Text", 0, 255);
  b.swatch(NAMED(Rectangle12), p, {835, 400, 33, 16}, 0xFFFFFF);
  // Rows count from 0, so row 3 selects "16"; a size inserted before it would shift the default.
  b.popupMenu(NAMED(PopupMenu5), p, {946, 398, 70, 20},
              {"10", "12", "14", "16", "18", "20", "24", "28", "32", "36", "42", "48", "60", "72", "84"}, 3);
  b.checkBox(NAMED(CheckBox7), p, {763, 434, 105, 20}, "Text Shadow", On);
  b.checkBox(NAMED(CheckBox6), p, {872, 434, 149, 20}, "Text Under Shadow", On);
  b.slider(NAMED(Slider22), p, {621, 469, 130, 16}, {-50, 50, 0, 1, 5});
  b.slider(NAMED(Slider23), p, {854, 469, 162, 16}, {-50, 50, 2, 1, 5});
  // Of these label positions the left edge lasts, but the top is replaced by the loop below. To
  // move a label up or down, move its control.
  b.label(NAMED(StaticText42), p, {763, 234, 79, 20}, "Height");
  b.label(NAMED(StaticText43), p, {532, 237, 79, 20}, "Width");
  b.label(NAMED(StaticText44), p, {532, 319, 79, 20}, "Color");
  b.label(NAMED(StaticText45), p, {532, 260, 79, 20}, "Shape");
  b.label(NAMED(StaticText46), p, {532, 350, 86, 20}, "Shadow Style");
  b.label(NAMED(StaticText47), p, {763, 323, 110, 20}, "Shadow Intensity");
  b.label(NAMED(StaticText48), p, {532, 381, 79, 20}, "Lighting");
  b.label(NAMED(StaticText49), p, {763, 354, 110, 20}, "Lighting Size");
  b.label(NAMED(StaticText50), p, {532, 405, 79, 20}, "Hilite");
  b.label(NAMED(StaticText51), p, {532, 437, 79, 20}, "Text");
  b.label(NAMED(StaticText52), p, {763, 398, 69, 20}, "Text Color");
  b.label(NAMED(StaticText53), p, {880, 398, 61, 20}, "Text Size");
  b.label(NAMED(StaticText54), p, {532, 465, 100, 20}, "Text Offset X");
  b.label(NAMED(StaticText55), p, {763, 465, 100, 20}, "Text Offset Y");
  b.label(NAMED(StaticText56), p, {763, 257, 79, 20}, "Opacity");
  b.label(NAMED(StaticText57), p, {532, 283, 49, 20}, "Offset X");
  b.label(NAMED(StaticText58), p, {763, 285, 100, 20}, "Offset Y");
  // Each label's text stands level with the middle of its control, in both
  // columns (the table's tops put the right column's labels above theirs).
  const std::pair<Widgets::StaticText*, QWidget*> rows[] = {
      {w.StaticText43, w.Slider16},    {w.StaticText45, w.Slider17},  {w.StaticText57, w.Slider25},
      {w.StaticText44, w.Rectangle11}, {w.StaticText46, w.PopupMenu4}, {w.StaticText48, w.Slider19},
      {w.StaticText50, w.Slider21},    {w.StaticText51, w.EditField6}, {w.StaticText54, w.Slider22},
      {w.StaticText42, w.Slider15},    {w.StaticText56, w.Slider24},  {w.StaticText58, w.Slider26},
      {w.StaticText47, w.Slider18},    {w.StaticText49, w.Slider20},  {w.StaticText52, w.Rectangle12},
      {w.StaticText53, w.PopupMenu5},  {w.StaticText55, w.Slider23}};
  // Label and control share the page as parent, so their y values compare directly. "Height" is
  // listed at 234, but its slider has top 240 and height 16, which gives 240 + (16 - 20) / 2 =
  // 238. A taller control pushes the label down instead: "Text" lands at 433 + (22 - 20) / 2 =
  // 434.
  for (const auto& [label, control] : rows) {
    // The move centres the label's box; centring the text inside that box is what makes the words
    // line up too.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->move(label->x(), control->y() + (control->height() - label->height()) / 2);
  }
}

// The six faces stand in two columns whose indices do not follow the
// screen order: left 0, 4, 2 and right 3, 1, 5 from top to bottom.
void cubePage(Window1& w, LayoutBuilder& b, QWidget* p) {
  // Position in this array is the face index and has to agree with the names below and with
  // Canvas4.
  const QRect faces[6] = {{535, 238, 50, 50}, {695, 292, 50, 50}, {535, 348, 50, 50},
                          {695, 238, 50, 50}, {535, 292, 50, 50}, {695, 348, 50, 50}};
  static const char* const names[6] = {"Canvas4(0)", "Canvas4(1)", "Canvas4(2)",
                                       "Canvas4(3)", "Canvas4(4)", "Canvas4(5)"};
  for (int face = 0; face < 6; ++face) {
    b.canvas(w.Canvas4[face], names[face], p, faces[face], Off);
    w.Canvas4[face]->Index = face;
  }
  b.label(NAMED(StaticText59), p, {597, 292, 86, 47}, "Click to modify picture.", Centred | Wraps | Off);
  b.pushButton(NAMED(PushButton28), p, {599, 378, 80, 20}, "Apply", Off);
  b.label(NAMED(StaticText65), p, {535, 410, 76, 20}, "Background", Off);
  b.swatch(NAMED(Rectangle15), p, {623, 416, 122, 10}, 0xFFFFFF, Off);
}

void depthPage(Window1& w, LayoutBuilder& b, QWidget* p) {
  b.swatch(NAMED(Rectangle16), p, {535, 234, 76, 76}, 0xFFFFFF);
  // The canvas is a child of the swatch, which must exist first, yet its rectangle is still in
  // window coordinates. The builder's conversion gives 537 - 535 = 2, and 2 + 72 + 2 = 76 leaves a
  // white border two pixels wide.
  b.canvas(NAMED(G15Preview), w.Rectangle16, {537, 236, 72, 72});
  b.checkBox(NAMED(CheckBox10), p, {619, 304, 139, 20}, "Use Yellow/Blue");
  b.pushButton(NAMED(PushButton29), p, {619, 247, 130, 20}, "Load Depthmap");
  b.pushButton(NAMED(PushButton30), p, {619, 275, 130, 20}, "Clear Depthmap", Off);
  b.label(NAMED(StaticText66), p, {525, 311, 96, 19}, "Click to View", Centred | Off);
  b.label(NAMED(StaticText67), p, {535, 336, 48, 20}, "Depth:");
  // The start value 7 is repeated as text in the label below; keep the two equal.
  b.slider(NAMED(Slider29), p, {579, 336, 170, 32}, {1, 10, 7, 1, 1});
  b.label(NAMED(StaticText68), p, {535, 352, 32, 20}, "7", Centred);
}

}  // namespace

// Containers come before contents: the group, then the panel with its pages, then the controls on
// each page.
void createOtherGroup(Window1& w, LayoutBuilder& b) {
  // Event_Open later moves the group to x 5, and its children travel with it. That shifts them 510
  // to the left, so in a palette 257 wide a control has to end before x 767 here to be seen whole.
  b.groupBox(NAMED(GroupBox10), b.window(), {515, 207, 528, 354}, "Other");
  // The page count has to cover the indices 0 to 6 used below. A page is the effect code less 9,
  // so code 13 shows page 4, the gel button.
  b.pagePanel(NAMED(PagePanel2), w.GroupBox10, {525, 229, 509, 327}, 7);
  deformPage(w, b, w.PagePanel2->page(0));
  flagPage(w, b, w.PagePanel2->page(1));
  textPage(w, b, w.PagePanel2->page(2));
  cutoutPage(w, b, w.PagePanel2->page(3));
  gelPage(w, b, w.PagePanel2->page(4));
  cubePage(w, b, w.PagePanel2->page(5));
  depthPage(w, b, w.PagePanel2->page(6));
  // "DXF" is the last control the palette creates.
  b.pushButton(NAMED(PushBtnApply1), w.PagePanel2->page(0), {605, 463, 43, 22}, "DXF");
}

}  // namespace PaletteLayout
