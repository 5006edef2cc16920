// The palette's layout: the effect chooser, the selection tools, the progress
// row and the groups of the 2D effects (two-frame anaglyph, stereogram,
// offsets, drop shadow). Rectangles are left, top, width, height in the
// palette's window coordinates at creation (1051 x 625); each group's
// controls are listed in the order the palette creates them.
#include "app/Resources.h"
#include "palette/Window1LayoutBuilder.h"

namespace PaletteLayout {
namespace {
using Bevel = Widgets::BevelButton::Behaviour;

// "3D Glasses - 2 Frame" (effect code 5).
void twoFrameGroup(Window1& w, LayoutBuilder& b) {
  b.groupBox(NAMED(GroupBox6), b.window(), {263, 144, 246, 121}, "3D Glasses - 2 Frame");
  b.swatch(NAMED(Rectangle4), w.GroupBox6, {277, 166, 76, 76}, 0xFFFFFF);
  b.canvas(NAMED(G2Preview), w.Rectangle4, {279, 168, 72, 72});
  b.pushButton(NAMED(PushButton5), w.GroupBox6, {361, 179, 139, 20}, "Load Second Frame");
  b.pushButton(NAMED(PushButton6), w.GroupBox6, {361, 207, 139, 20}, "Clear Second Frame", Off);
  b.label(NAMED(StaticText13), w.GroupBox6, {267, 243, 96, 19}, "Click to View", Centred | Off);
  b.checkBox(NAMED(CheckBox8), w.GroupBox6, {361, 236, 139, 20}, "Use Yellow/Blue");
  // The batch "Folder" button sits in the title row, right of the title and
  // clear of the frame: below it there is no room beside the other buttons.
  b.pushButton(NAMED(PushButton31), w.GroupBox6, {420, 144, 80, 17}, "Folder");
}

// "Stereogram" (effect code 3).
void stereogramGroup(Window1& w, LayoutBuilder& b) {
  b.groupBox(NAMED(GroupBox5), b.window(), {5, 663, 246, 260}, "Stereogram", Hidden);
  b.swatch(NAMED(Rectangle1), w.GroupBox5, {19, 683, 76, 76}, 0xFFFFFF);
  b.canvas(NAMED(Canvas1), w.Rectangle1, {21, 685, 72, 72});
  b.pushButton(NAMED(PushButton2), w.GroupBox5, {13, 764, 92, 20}, "Open Picture", Off);
  b.bevelButton(NAMED(BevelButtonRS), Bevel::Sticky, w.GroupBox5, {110, 683, 125, 28}, "Random Static", Resources::SmallStereo(), On);
  b.bevelButton(NAMED(BevelButtonTT), Bevel::Sticky, w.GroupBox5, {110, 759, 125, 28}, "Tiled Texture", Resources::SmallTileTexture());
  b.swatch(NAMED(Rectangle2), w.GroupBox5, {110, 714, 60, 10}, 0x000000);
  b.swatch(NAMED(Rectangle3), w.GroupBox5, {175, 714, 60, 10}, 0xFFFFFF);
  b.bevelButton(NAMED(BevelButton5), Bevel::Push, w.GroupBox5, {110, 727, 125, 28}, "Multi Static", Resources::SmallColorStereo());
  b.pushButton(NAMED(btnNewTextPicture), w.GroupBox5, {19, 796, 216, 22}, "New Text Picture");
  b.slider(NAMED(Slider27), w.GroupBox5, {75, 855, 160, 23}, {1, 16, 8, 1, 3});
  b.slider(NAMED(Slider28), w.GroupBox5, {75, 886, 160, 23}, {5, 20, 14, 1, 3});
  b.label(NAMED(StaticText60), w.GroupBox5, {19, 830, 100, 20}, "Distances:");
  b.label(NAMED(StaticText61), w.GroupBox5, {19, 854, 32, 20}, "Min:");
  b.label(NAMED(StaticText62), w.GroupBox5, {19, 886, 100, 20}, "Max:");
  b.pushButton(NAMED(btnNewTextPicture1), w.GroupBox5, {175, 828, 60, 22}, "Reset");
}

// The progress row, always shown: help icon, progress bar, Convert/Cancel.
void progressRow(Window1& w, LayoutBuilder& b) {
  b.groupBox(NAMED(GroupBox1), b.window(), {5, 284, 246, 41}, "", Twelve);
  b.progressBar(NAMED(PBar), w.GroupBox1, {37, 300, 133, 14}, {0, 100, 0, 0, 0});
  b.canvas(NAMED(Canvas2), w.GroupBox1, {11, 295, 20, 20}, 0, Resources::helppic());
  b.pushButton(NAMED(PushButton1), w.GroupBox1, {178, 297, 66, 20}, "Convert", Standard | Default | Off);
}

// "Offsets" (effect codes 0, 1 and 2).
void offsetsGroup(Window1& w, LayoutBuilder& b) {
  b.groupBox(NAMED(GroupBox3), b.window(), {5, 342, 246, 160}, "Offsets", Hidden);
  b.label(NAMED(StaticText1), w.GroupBox3, {15, 365, 16, 16}, "X:");
  b.label(NAMED(StaticText2), w.GroupBox3, {33, 365, 24, 16}, "0");
  b.slider(NAMED(Slider1), w.GroupBox3, {15, 384, 231, 23}, {-10, 10, 0, 1, 1});
  b.label(NAMED(StaticText3), w.GroupBox3, {15, 414, 16, 16}, "Y:");
  b.label(NAMED(StaticText4), w.GroupBox3, {33, 414, 24, 16}, "0");
  b.slider(NAMED(Slider2), w.GroupBox3, {15, 430, 231, 23}, {-10, 10, 0, 1, 1});
  b.checkBox(NAMED(CheckBox9), w.GroupBox3, {15, 472, 113, 20}, "Use Yellow/Blue");
  b.separator(NAMED(Separator1), w.GroupBox3, {15, 458, 231, 4});
}

// "Selection Tools": exactly one of the three tools is down.
void selectionTools(Window1& w, LayoutBuilder& b) {
  b.groupBox(NAMED(GroupBox2), b.window(), {5, 51, 246, 87}, "Selection Tools");
  // The tool outlines sit on the buttons' own face, not on white squares
  // (the pictures are shared, so the line lasso's icon swaps keep this).
  for (const PictureRef& icon :
       {Resources::RectPict(), Resources::LassoPict(), Resources::LineToolPict(), Resources::LineToolDownPict()})
    if (icon) icon->Transparent = 1;
  b.bevelButton(NAMED(BevelButton2), Bevel::Sticky, w.GroupBox2, {13, 71, 110, 28}, "Rectangular", Resources::RectPict(), On);
  b.bevelButton(NAMED(BevelButton3), Bevel::Sticky, w.GroupBox2, {134, 71, 110, 28}, "Lasso", Resources::LassoPict());
  b.bevelButton(NAMED(BevelButton4), Bevel::Sticky, w.GroupBox2, {13, 103, 110, 28}, "Line Lasso", Resources::LineToolPict());
  b.pushButton(NAMED(PushButton19), w.GroupBox2, {134, 107, 110, 20}, "Select All");
}

// The effect chooser; its rows are added when the palette opens.
void chooser(Window1& w, LayoutBuilder& b) {
  b.bevelButton(NAMED(BevelButton1), Bevel::Menu, b.window(), {5, 2, 246, 46}, "Filter Type", Resources::greenpic(), Standard);
}

// "Drop Shadow" (effect code 4).
void dropShadowGroup(Window1& w, LayoutBuilder& b) {
  b.groupBox(NAMED(GroupBox4), b.window(), {5, 143, 246, 142}, "Drop Shadow", Hidden);
  b.label(NAMED(StaticText5), w.GroupBox4, {15, 164, 50, 20}, "Opacity:");
  b.label(NAMED(StaticText6), w.GroupBox4, {15, 188, 50, 20}, "Angle:");
  b.label(NAMED(StaticText7), w.GroupBox4, {15, 212, 56, 20}, "Distance:");
  b.label(NAMED(StaticText8), w.GroupBox4, {15, 236, 50, 20}, "Blur");
  b.editField(NAMED(EditField1), w.GroupBox4, {75, 164, 36, 20}, "75", Standard);
  b.editField(NAMED(EditField2), w.GroupBox4, {75, 188, 36, 20}, "120", Standard);
  b.editField(NAMED(EditField3), w.GroupBox4, {75, 212, 36, 20}, "5", Standard);
  b.editField(NAMED(EditField4), w.GroupBox4, {75, 236, 36, 20}, "5", Standard);
  b.label(NAMED(StaticText9), w.GroupBox4, {116, 164, 100, 20}, "%  (1-100)");
  b.label(NAMED(StaticText10), w.GroupBox4, {116, 188, 100, 20}, "degrees  (0-359)");
  b.label(NAMED(StaticText11), w.GroupBox4, {116, 212, 100, 20}, "pixels (1-100)");
  b.label(NAMED(StaticText12), w.GroupBox4, {116, 236, 100, 20}, "pixels  (0-5)");
  b.checkBox(NAMED(CheckBox1), w.GroupBox4, {15, 258, 114, 20}, "Include Border");
  b.pushButton(NAMED(PushButton3), w.GroupBox4, {175, 256, 69, 20}, "Reset");
}

}  // namespace

void createChooserAndTwoDGroups(Window1& w, LayoutBuilder& b) {
  twoFrameGroup(w, b);
  stereogramGroup(w, b);
  progressRow(w, b);
  offsetsGroup(w, b);
  selectionTools(w, b);
  chooser(w, b);
  dropShadowGroup(w, b);
}

}  // namespace PaletteLayout
