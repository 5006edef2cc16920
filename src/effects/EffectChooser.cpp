/*
 * Holds the fixed tables behind the effect chooser and the lookups between rows, effect codes,
 * palette layouts and menu commands. Chooser entries are stored by row but layouts by code, so a
 * chosen row must pass through codeForRow before layoutFor; a menu command also yields a row and
 * takes the same path. The tables are local statics built on first use and not changed afterwards,
 * so references and pointers into them stay valid while the program runs.
 */
#include "effects/EffectChooser.h"

#include <cstring>

namespace EffectChooser {

const std::array<Row, RowCount>& rows() {
  // The position in this array is the chooser row. Moving an entry also changes what the row
  // numbers in effectCommands select.
  static const std::array<Row, RowCount> table{{
      {"3D Glasses", Glasses3D, "greenpic"},
      {"3D Glasses - 2 Frame", Glasses3DTwoFrame, "twoframe"},
      {"3D Glasses Depthmap", Glasses3DDepthmap, "dDepthGlasses"},
      {"Faux 3D Glasses", Faux3DGlasses, "bluepic"},
      {"Stereogram", Stereogram, "stereopic"},
      {"3D Shapes", Shapes3D, "DCube"},
      {"Emboss", Emboss, "embosspic"},
      {"Drop Shadow", DropShadow, "dropshadowpic"},
      {"Miscellaneous", Miscellaneous, "Misc"},
      {"Rotate Canvas", RotateCanvas, "Rotate"},
      {"3D Deform", Deform3D, "deform"},
      {"Animated Flag", AnimatedFlag, "aniflag"},
      {"3D Text", Text3D, "dtext"},
      {"Black and White Cutout", BlackAndWhiteCutout, "bwcutpic"},
      {"Gel Button", GelButton, "DGelButton"},
      {"6 Sided 3D Cube", SixSidedCube, "DCube6"},
  }};
  return table;
}

std::optional<int> codeForRow(int row) {
  if (row < 0 || row >= RowCount) return std::nullopt;
  return rows()[row].code;
}

std::optional<int> rowForCode(int code) {
  // Each code occurs once in the table, so the first match is the only one; code 2 (Emboss), for
  // example, is found at row 6.
  for (int row = 0; row < RowCount; ++row)
    if (rows()[row].code == code) return row;
  return std::nullopt;
}

namespace {

Layout group(SettingsGroup shown, int groupTop, int progressTop, int height) {
  // The empty braces keep the struct's default member values, so a plain group has page -1,
  // unchanged selection tools and every flag off.
  Layout layout{};
  layout.group = shown;
  layout.groupTop = groupTop;
  layout.progressTop = progressTop;
  layout.paletteHeight = height;
  layout.paletteWidth = NarrowPaletteWidth;
  layout.progressWidth = NarrowGroupWidth;
  return layout;
}

Layout page(int pageIndex, const char* caption, int groupTop, int progressTop, int height,
            int otherHeight, int pagePanelHeight, SelectionTools tools) {
  // Builds on group, which also sets the narrow widths; an effect that needs a wider palette
  // overrides them afterwards.
  Layout layout = group(SettingsGroup::Other, groupTop, progressTop, height);
  layout.otherPage = pageIndex;
  layout.otherCaption = caption;
  layout.otherHeight = otherHeight;
  layout.pagePanelHeight = pagePanelHeight;
  layout.tools = tools;
  return layout;
}

std::array<Layout, RowCount> makeLayouts() {
  // Indexed by effect code, not by row. Each of the sixteen codes must be assigned below, as a
  // forgotten one would silently get a zero-sized palette.
  std::array<Layout, RowCount> table{};
  table[Glasses3D] = group(SettingsGroup::Offsets, 141, 305, 352);
  // Flags have to be set after the entry is assigned, because the assignment replaces the whole
  // Layout. Of the three Offsets effects only this one turns the flag on.
  table[Glasses3D].yellowBlueEnabled = true;
  table[Faux3DGlasses] = group(SettingsGroup::Offsets, 141, 305, 352);
  table[Emboss] = group(SettingsGroup::Offsets, 141, 305, 352);
  table[Stereogram] = group(SettingsGroup::Stereogram, 141, 400, 445);
  table[DropShadow] = group(SettingsGroup::DropShadow, 141, 284, 331);
  table[Glasses3DTwoFrame] = group(SettingsGroup::TwoFrame, 142, 265, 310);
  table[Shapes3D] = group(SettingsGroup::Shapes3D, 141, 403, 448);
  table[Shapes3D].tools = SelectionTools::RectangleOnly;
  table[Miscellaneous] = group(SettingsGroup::Miscellaneous, 142, 267, 312);
  table[RotateCanvas] = group(SettingsGroup::RotateCanvas, 53, 111, 160);
  // ConvertButtonRule enables Convert for this effect and the gel button without a drawn
  // selection, which fits with hiding the tools and clearing the drag state.
  table[RotateCanvas].hideSelectionTools = true;
  table[RotateCanvas].clearDidDrag = true;
  table[RotateCanvas].clearCanApply = true;

  table[Deform3D] = page(0, "3D Deform", 141, 431, 476, 289, 265, SelectionTools::RectangleOnly);
  table[AnimatedFlag] =
      page(1, "Animated Flag", 141, 410, 455, 270, 275, SelectionTools::RectangleOnly);
  table[Text3D] = page(2, "3D Text", 141, 276, 321, 134, 260, SelectionTools::RectangleOnly);
  table[BlackAndWhiteCutout] = page(3, "Black and White Cutout", 141, 226, 271, 84, 190,
                                    SelectionTools::RectanglePressed);
  // The assignment yields a reference to the table's own element, so the changes through gel below
  // reach the table and not a copy.
  Layout& gel = table[GelButton] =
      page(4, "Gel Button", 55, 344, 390, 290, 265, SelectionTools::RectanglePressed);
  gel.hideSelectionTools = true;
  gel.clearDidDrag = true;
  gel.otherWidth = WideGroupWidth;
  gel.pagePanelWidth = WidePagePanelWidth;
  gel.progressWidth = WideGroupWidth;
  gel.paletteWidth = WidePaletteWidth;
  gel.showLogo = true;
  table[SixSidedCube] = page(5, "6 Sided 3D Cube", 143, 377, 423, 235, 310,
                             SelectionTools::RectanglePressed);
  table[SixSidedCube].clearDidDrag = true;
  table[Glasses3DDepthmap] = page(6, "3D Glasses w/ Depthmap", 143, 317, 363, 175, 170,
                                  SelectionTools::RectanglePressed);
  return table;
}

}  // namespace

const Layout& layoutFor(int code) {
  static const std::array<Layout, RowCount> table = makeLayouts();
  // The index is not checked, so the code must be within 0..15; any value obtained from codeForRow
  // is.
  return table[static_cast<std::size_t>(code)];
}

std::optional<int> miscPageForFilter(int filterRow) {
  // Fill 1, Gradient 2, Mosaic 4, Diffuse 5; the five filters without
  // options share page 3 ("No Options Available").
  static constexpr std::array<int, 9> pages{3, 3, 4, 5, 3, 3, 3, 1, 2};
  if (filterRow < 0 || filterRow >= static_cast<int>(pages.size())) return std::nullopt;
  return pages[static_cast<std::size_t>(filterRow)];
}

const std::array<EffectCommand, 27>& effectCommands() {
  using P = CommandPopup;
  // The second field is a chooser row, not an effect code: mnuEmboss carries 6, which codeForRow
  // turns into code 2, whereas code 6 would be Shapes3D. Where the popup is None, the last field
  // has no meaning.
  static const std::array<EffectCommand, 27> table{{
      {"mnu1Frame", 0, P::None, 0},
      {"mnu2Frame", 1, P::None, 0},
      {"mnuFaux", 3, P::None, 0},
      {"mnuStereo", 4, P::None, 0},
      {"mnu3DShape", 5, P::None, 0},
      {"mnu3DDeform", 10, P::None, 0},
      {"mnu3DText", 12, P::None, 0},
      {"mnuEmboss", 6, P::None, 0},
      {"mnuDropShadow", 7, P::None, 0},
      {"mnuBlur", 8, P::MiscFilter, 0},
      {"mnuSharpen", 8, P::MiscFilter, 1},
      {"mnuMosaic", 8, P::MiscFilter, 2},
      {"mnuDiffuse", 8, P::MiscFilter, 3},
      {"mnuNeon", 8, P::MiscFilter, 4},
      {"mnuInvert", 8, P::MiscFilter, 5},
      {"mnuGrey", 8, P::MiscFilter, 6},
      {"mnuFill", 8, P::MiscFilter, 7},
      {"mnuGrad", 8, P::MiscFilter, 8},
      {"mnuCW90", 9, P::Rotation, 0},
      {"mnuCW180", 9, P::Rotation, 1},
      {"mnuCCW90", 9, P::Rotation, 2},
      {"mnuFlipHorz", 9, P::Rotation, 3},
      {"mnuFlipVert", 9, P::Rotation, 4},
      {"mnuFlag", 11, P::None, 0},
      {"mnuBWCutout", 13, P::None, 0},
      {"mnuGelButton", 14, P::None, 0},
      {"mnu6Side", 15, P::None, 0},
  }};
  return table;
}

const EffectCommand* effectCommand(const char* item) {
  // Names must match exactly, including case, and item must not be null because strcmp reads it.
  for (const EffectCommand& command : effectCommands())
    if (std::strcmp(command.item, item) == 0) return &command;
  return nullptr;
}

}  // namespace EffectChooser
