#include <gtest/gtest.h>

#include "effects/EffectChooser.h"

using namespace EffectChooser;

TEST(EffectChooser, RowsMapToEffectCodesInChooserOrder) {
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
  EXPECT_FALSE(codeForRow(-1));
  EXPECT_FALSE(codeForRow(16));
  EXPECT_FALSE(rowForCode(16));
  EXPECT_FALSE(rowForCode(-1));
}

TEST(EffectChooser, LayoutGivesEachEffectItsGroupPlaceAndPaletteSize) {
  struct Case {
    int code;
    SettingsGroup group;
    int groupTop, progressTop, height, width, page;
  };
  const Case cases[] = {
      {0, SettingsGroup::Offsets, 141, 305, 352, 257, -1},
      {1, SettingsGroup::Offsets, 141, 305, 352, 257, -1},
      {2, SettingsGroup::Offsets, 141, 305, 352, 257, -1},
      {3, SettingsGroup::Stereogram, 141, 400, 445, 257, -1},
      {4, SettingsGroup::DropShadow, 141, 284, 331, 257, -1},
      {5, SettingsGroup::TwoFrame, 142, 265, 310, 257, -1},
      {6, SettingsGroup::Shapes3D, 141, 403, 448, 257, -1},
      {7, SettingsGroup::Miscellaneous, 142, 267, 312, 257, -1},
      {8, SettingsGroup::RotateCanvas, 53, 111, 160, 257, -1},
      {9, SettingsGroup::Other, 141, 431, 476, 257, 0},
      {10, SettingsGroup::Other, 141, 410, 455, 257, 1},
      {11, SettingsGroup::Other, 141, 276, 321, 257, 2},
      {12, SettingsGroup::Other, 141, 226, 271, 257, 3},
      {13, SettingsGroup::Other, 55, 344, 390, 533, 4},
      {14, SettingsGroup::Other, 143, 377, 423, 257, 5},
      {15, SettingsGroup::Other, 143, 317, 363, 257, 6},
  };
  for (const Case& c : cases) {
    const Layout& layout = layoutFor(c.code);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(layout.group, c.group);
    EXPECT_EQ(layout.groupTop, c.groupTop);
    EXPECT_EQ(layout.progressTop, c.progressTop);
    EXPECT_EQ(layout.paletteHeight, c.height);
    EXPECT_EQ(layout.paletteWidth, c.width);
    EXPECT_EQ(layout.otherPage, c.page);
    EXPECT_EQ(layout.showLogo, c.code == GelButton);
    EXPECT_EQ(layout.progressWidth, c.code == GelButton ? 523 : 246);
  }
}

TEST(EffectChooser, OnlyDepthmapRetitlesTheOtherGroupDifferentlyFromItsRow) {
  EXPECT_STREQ(layoutFor(Glasses3DDepthmap).otherCaption, "3D Glasses w/ Depthmap");
  for (int code = Deform3D; code <= SixSidedCube; ++code)
    EXPECT_STREQ(layoutFor(code).otherCaption, rows()[*rowForCode(code)].caption);
}

TEST(EffectChooser, SelectionToolsAndClearedFlagsFollowTheEffect) {
  for (int code = 0; code < RowCount; ++code) {
    SCOPED_TRACE(code);
    const Layout& layout = layoutFor(code);
    const bool threeDWindow = code == Shapes3D || code == Deform3D || code == AnimatedFlag || code == Text3D;
    const bool rectanglePressed = code >= BlackAndWhiteCutout && code <= Glasses3DDepthmap;
    EXPECT_EQ(layout.tools, threeDWindow       ? SelectionTools::RectangleOnly
                            : rectanglePressed ? SelectionTools::RectanglePressed
                                               : SelectionTools::Unchanged);
    EXPECT_EQ(layout.hideSelectionTools, code == RotateCanvas || code == GelButton);
    EXPECT_EQ(layout.clearDidDrag, code == RotateCanvas || code == GelButton || code == SixSidedCube);
    EXPECT_EQ(layout.clearCanApply, code == RotateCanvas);
    EXPECT_EQ(layout.yellowBlueEnabled, code == Glasses3D);
  }
}

TEST(EffectChooser, MiscFiltersShowTheirOptionPage) {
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
  EXPECT_EQ(mosaic->popupRow, 2);

  const EffectCommand* flip = effectCommand("mnuFlipVert");
  ASSERT_NE(flip, nullptr);
  EXPECT_EQ(codeForRow(flip->row), RotateCanvas);
  EXPECT_EQ(flip->popup, CommandPopup::Rotation);
  EXPECT_EQ(flip->popupRow, 4);

  EXPECT_EQ(codeForRow(effectCommand("mnu6Side")->row), SixSidedCube);
  EXPECT_EQ(effectCommand("mnuApply"), nullptr);
  // No command reaches the depth-map effect.
  for (const EffectCommand& command : effectCommands())
    EXPECT_NE(codeForRow(command.row), Glasses3DDepthmap) << command.item;
}
