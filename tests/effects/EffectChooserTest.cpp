/*
 * Checks the tables behind the effect chooser: the mapping between rows and effect codes, the
 * palette layout for each code, the option page for each miscellaneous filter and the menu
 * commands that select an effect. Rows and codes are numbered differently, so the tests convert
 * with codeForRow and rowForCode wherever one leads to the other. A command leads to a row and,
 * for some effects, to a row in a second popup. The tables are constant data, so the tests need no
 * setup and no order.
 */
#include <gtest/gtest.h>

#include "effects/EffectChooser.h"

using namespace EffectChooser;

TEST(EffectChooser, RowsMapToEffectCodesInChooserOrder) {
  // The index is the row and the value its code: row 2 shows effect 15, so codeForRow(2) is 15 and
  // rowForCode(15) is 2. Checking both directions proves that no code appears twice.
  const int expectedCodes[RowCount] = {0, 5, 15, 1, 3, 6, 2, 4, 7, 8, 9, 10, 11, 12, 13, 14};
  for (int row = 0; row < RowCount; ++row) {
    EXPECT_EQ(codeForRow(row), expectedCodes[row]) << "row " << row;
    EXPECT_EQ(rowForCode(expectedCodes[row]), row) << "row " << row;
  }
  EXPECT_STREQ(rows()[2].caption, "3D Glasses Depthmap");
  EXPECT_STREQ(rows()[14].caption, "Gel Button");
  EXPECT_STREQ(rows()[14].icon, "DGelButton");
}

TEST(EffectChooser, RowsAndCodesOutsideTheTableMapToNothing) {
  // Row 0 and code 0 are both valid, so a miss has to be an empty result; returning 0 would look
  // like a hit.
  EXPECT_FALSE(codeForRow(-1));
  EXPECT_FALSE(codeForRow(16));
  EXPECT_FALSE(rowForCode(16));
  EXPECT_FALSE(rowForCode(-1));
}

// Which settings each effect shows, and the rules its layout keeps: the
// group stands below the selection tools (51 + 87 = 138) unless they are
// hidden, then below the chooser (2 + 46 = 48); the progress row (41 high)
// below the group's top and inside the palette; only the Gel Button widens
// the palette (533) and its progress row (533 - 10). The places themselves
// are the layout table's business and are not restated here.
TEST(EffectChooser, LayoutGivesEachEffectItsGroupInsideThePalette) {
  struct Case {
    int code;
    SettingsGroup group;
    int page;  // page of the Other group, -1 for none
  };
  const Case cases[] = {
      {0, SettingsGroup::Offsets, -1},      {1, SettingsGroup::Offsets, -1},
      {2, SettingsGroup::Offsets, -1},      {3, SettingsGroup::Stereogram, -1},
      {4, SettingsGroup::DropShadow, -1},   {5, SettingsGroup::TwoFrame, -1},
      {6, SettingsGroup::Shapes3D, -1},     {7, SettingsGroup::Miscellaneous, -1},
      {8, SettingsGroup::RotateCanvas, -1}, {9, SettingsGroup::Other, 0},
      {10, SettingsGroup::Other, 1},        {11, SettingsGroup::Other, 2},
      {12, SettingsGroup::Other, 3},        {13, SettingsGroup::Other, 4},
      {14, SettingsGroup::Other, 5},        {15, SettingsGroup::Other, 6},
  };
  for (const Case& c : cases) {
    const Layout& layout = layoutFor(c.code);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(layout.group, c.group);
    EXPECT_EQ(layout.otherPage, c.page);
    // The comparison is a lower limit, not an exact place: a group may stand further down but must
    // not cover what is above it.
    EXPECT_GE(layout.groupTop, layout.hideSelectionTools ? 48 : 138);
    EXPECT_GT(layout.progressTop, layout.groupTop);
    // The row's full height has to fit: with progressTop at 300, paletteHeight must be at least
    // 341.
    EXPECT_LE(layout.progressTop + 41, layout.paletteHeight);
    EXPECT_EQ(layout.paletteWidth, c.code == GelButton ? 533 : 257);
    EXPECT_EQ(layout.showLogo, c.code == GelButton);
    // The ordinary width leaves 257 - 246 = 11 beside the progress row, one more than for the Gel
    // Button.
    EXPECT_EQ(layout.progressWidth, c.code == GelButton ? 523 : 246);
  }
}

TEST(EffectChooser, OnlyDepthmapRetitlesTheOtherGroupDifferentlyFromItsRow) {
  EXPECT_STREQ(layoutFor(Glasses3DDepthmap).otherCaption, "3D Glasses w/ Depthmap");
  // The Depthmap effect lies outside this range of codes, as its two captions differ.
  // Dereferencing rowForCode is fine because these codes all have a row.
  for (int code = Deform3D; code <= SixSidedCube; ++code)
    EXPECT_STREQ(layoutFor(code).otherCaption, rows()[*rowForCode(code)].caption);
}

TEST(EffectChooser, SelectionToolsAndClearedFlagsFollowTheEffect) {
  // There are as many codes as rows, so RowCount also bounds the codes, 0 to 15.
  for (int code = 0; code < RowCount; ++code) {
    SCOPED_TRACE(code);
    const Layout& layout = layoutFor(code);
    const bool threeDWindow = code == Shapes3D || code == Deform3D || code == AnimatedFlag || code == Text3D;
    const bool rectanglePressed = code >= BlackAndWhiteCutout && code <= Glasses3DDepthmap;
    // The order of the two conditions matters: an effect with a 3D window gets RectangleOnly even
    // if its code also lies in the rectanglePressed range.
    EXPECT_EQ(layout.tools, threeDWindow       ? SelectionTools::RectangleOnly
                            : rectanglePressed ? SelectionTools::RectanglePressed
                                               : SelectionTools::Unchanged);
    EXPECT_EQ(layout.hideSelectionTools, code == RotateCanvas || code == GelButton);
    // Three effects clear the drag flag, but only Rotate clears canApply as well.
    EXPECT_EQ(layout.clearDidDrag, code == RotateCanvas || code == GelButton || code == SixSidedCube);
    EXPECT_EQ(layout.clearCanApply, code == RotateCanvas);
    EXPECT_EQ(layout.yellowBlueEnabled, code == Glasses3D);
  }
}

TEST(EffectChooser, MiscFiltersShowTheirOptionPage) {
  // The index is the filter's row. Five of the nine filters share page 3, while row 2, the one
  // mnuMosaic selects, has page 4.
  const int pages[] = {3, 3, 4, 5, 3, 3, 3, 1, 2};
  for (int row = 0; row < 9; ++row) EXPECT_EQ(miscPageForFilter(row), pages[row]) << row;
  EXPECT_FALSE(miscPageForFilter(-1));
  EXPECT_FALSE(miscPageForFilter(9));
}

TEST(EffectChooser, EffectCommandsChooseTheirRowAndPopupRow) {
  const EffectCommand* faux = effectCommand("mnuFaux");
  ASSERT_NE(faux, nullptr);
  EXPECT_EQ(codeForRow(faux->row), Faux3DGlasses);
  EXPECT_EQ(faux->popup, CommandPopup::None);

  const EffectCommand* mosaic = effectCommand("mnuMosaic");
  ASSERT_NE(mosaic, nullptr);
  EXPECT_EQ(codeForRow(mosaic->row), Miscellaneous);
  EXPECT_EQ(mosaic->popup, CommandPopup::MiscFilter);
  // The popup row counts within the filter list, not the chooser: the command first selects the
  // Miscellaneous row and then filter 2.
  EXPECT_EQ(mosaic->popupRow, 2);

  const EffectCommand* flip = effectCommand("mnuFlipVert");
  ASSERT_NE(flip, nullptr);
  EXPECT_EQ(codeForRow(flip->row), RotateCanvas);
  EXPECT_EQ(flip->popup, CommandPopup::Rotation);
  EXPECT_EQ(flip->popupRow, 4);

  EXPECT_EQ(codeForRow(effectCommand("mnu6Side")->row), SixSidedCube);
  // An item that does not choose an effect gives a null pointer, so callers have to check before
  // using the result.
  EXPECT_EQ(effectCommand("mnuApply"), nullptr);
  // No command reaches the depth-map effect.
  for (const EffectCommand& command : effectCommands())
    EXPECT_NE(codeForRow(command.row), Glasses3DDepthmap) << command.item;
}
