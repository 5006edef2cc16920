/*
 * Checks MenuEnabling::compute, which turns a State into a table from item name to enabled or not.
 * No window or menu bar takes part: each test fills a State, computes and compares. The table is a
 * snapshot, so tests that change a field afterwards compute again. Some tests check the whole
 * table through expectOnlyOff, the others look only at the items their rule concerns.
 */
#include <gtest/gtest.h>

#include "palette/MenuEnabling.h"

using MenuEnabling::State;

namespace {

// Every item of the bar with a state, in menu order.
const QStringList allItems{
    "UntitledMenu1", "mnuNew", "mnuOpen", "mnuiPhoto", "mnuSave", "mnuExport", "mnuSave3DMF",
    "mnuPrint", "mnuRevert", "mnuDualMonitor", "mnuShutterView", "mnu3DMFView", "mnuTextureSwap",
    "mnu3DMFColorSwap", "FileQuit", "mnuEdit", "mnuUndo", "mnuCopy", "mnuImageSize", "mnuCrop",
    "mnuApply", "mnuSelect", "mnuSelectAll", "mnuDeselect", "mnuRestoreLast", "mnuSaveSelection",
    "mnuRestoreSelection", "mnuFilter", "mnu3DGlasses", "mnu1Frame", "mnu2Frame", "mnuFaux",
    "mnuStereo", "mnu3DShape", "mnu3DDeform", "mnu3DText", "mnuEmboss", "mnuDropShadow", "mnuMisc",
    "mnuBlur", "mnuSharpen", "mnuMosaic", "mnuDiffuse", "mnuNeon", "mnuInvert", "mnuGrey",
    "mnuFill", "mnuGrad", "mnuRotate", "mnuCW90", "mnuCW180", "mnuCCW90", "mnuFlipHorz",
    "mnuFlipVert", "mnuFlag", "mnuBWCutout", "mnuGelButton", "mnu6Side", "mnuZoom", "mnuZoomIn",
    "mnuZoomOut", "mnuMainHelp", "mnuHelp", "mnuOpenHelpPDF", "mnuShowSamplesFolder", "mnuFind3D",
    "mnuPrefs", "mnuAbout"};

// Checks every item: those named in `off` disabled, all others enabled.
void expectOnlyOff(const State& state, const QStringList& off) {
  const QHash<QString, bool> enabled = MenuEnabling::compute(state);
  // Equal sizes, together with the contains() check below, mean that the table has no item beyond
  // those in allItems. This holds as long as allItems lists no name twice.
  EXPECT_EQ(enabled.size(), allItems.size());
  for (const QString& item : allItems) {
    // value() gives false for a missing key, which would pass as a disabled item. The ASSERT
    // leaves only this helper, so the calling test goes on.
    ASSERT_TRUE(enabled.contains(item)) << item.toStdString();
    // A name in `off` that is not in allItems is never looked up. A misspelled one therefore shows
    // up as a failure on the real item, which is then expected to be enabled.
    EXPECT_EQ(enabled.value(item), !off.contains(item)) << item.toStdString();
  }
}

// The starting point for most tests: a document is open and every other field keeps its default,
// so there is no selection, no change to save and no zoom. Export counts as available unless a
// test turns it off.
State withDocument(int code = 0) {
  State state;
  state.document = true;
  state.canOpen = false;  // the picture window is open
  state.code = code;
  return state;
}

}  // namespace

TEST(MenuEnabling, NoDocument) {
  // The default State lets pictures be opened, so mnuOpen and mnuiPhoto are not in the list. The
  // effect menus are on even without a document.
  State state;
  expectOnlyOff(state, {"mnuSave", "mnuExport", "mnuSave3DMF", "mnuPrint", "mnuRevert", "mnuUndo",
                        "mnuCopy", "mnuCrop", "mnuImageSize", "mnuSelectAll", "mnuDeselect",
                        "mnuSaveSelection", "mnuRestoreSelection", "mnuRestoreLast", "mnuZoom",
                        "mnuZoomIn", "mnuZoomOut", "mnuApply"});
  // Convert Picture takes its state from the Convert button, so it comes on here although there is
  // still no document.
  state.convertButtonEnabled = true;
  EXPECT_TRUE(MenuEnabling::compute(state)["mnuApply"]);
}

TEST(MenuEnabling, DocumentWithSelectionAndChanges) {
  State state = withDocument();
  state.didDrag = true;
  state.canSave = true;
  state.modified = true;
  state.convertButtonEnabled = true;
  state.haveSavedSelection = true;
  state.haveLastSelection = true;
  // A modified picture blocks New Picture; Open waits for the window to close.
  expectOnlyOff(state, {"mnuOpen", "mnuiPhoto", "mnuNew", "mnuSave3DMF", "mnuZoomOut"});

  // The same State goes on with the saved and last selections still set, so both Restore items
  // stay on. Clearing `modified` turns New Picture back on and Undo off, while Revert stays on.
  // Clearing `didDrag` takes Deselect, Save Selection, Crop and Copy away.
  state.modified = false;
  state.didDrag = false;
  state.canSave = false;
  state.exportAvailable = false;
  expectOnlyOff(state, {"mnuOpen", "mnuiPhoto", "mnuSave", "mnuExport", "mnuSave3DMF", "mnuUndo",
                        "mnuZoomOut", "mnuDeselect", "mnuSaveSelection", "mnuCrop",
                        "mnuCopy"});
}

TEST(MenuEnabling, ExportNeedsSaveAndThePlatformsExport) {
  State state = withDocument();
  state.canSave = true;
  state.exportAvailable = false;
  // Reading a missing name with [] also gives false, so an EXPECT_FALSE alone can't tell a
  // disabled item from a misspelled one. The tests that use expectOnlyOff cover that.
  const auto enabled = MenuEnabling::compute(state);
  EXPECT_TRUE(enabled["mnuSave"]);
  EXPECT_FALSE(enabled["mnuExport"]);
}

TEST(MenuEnabling, ConversionRunning) {
  // The selection and save flags are all set, so what is off here is off because of the run.
  // mnuZoomIn and mnuZoomOut are expected on even though the mnuZoom title above them is off.
  State state = withDocument(2);
  state.running = true;
  state.convertCaptionIsCancel = true;
  state.convertButtonEnabled = true;
  state.didDrag = true;
  state.canSave = true;
  state.haveSavedSelection = true;
  state.haveLastSelection = true;
  // The submenus carry no command, so without the pass they stay off. Copy
  // keeps its automatic state. New Picture and Convert Picture are off so
  // that nothing replaces the picture or starts a second run underneath.
  expectOnlyOff(state, {"mnuOpen", "mnuiPhoto", "mnuApply", "mnuUndo", "mnuSave", "mnuExport",
                        "mnuSave3DMF", "mnuPrint", "mnuRevert", "mnuSelectAll", "mnuDeselect",
                        "mnuSaveSelection", "mnuRestoreSelection", "mnuRestoreLast", "mnuCrop",
                        "mnuImageSize", "mnuZoom", "mnu3DGlasses", "mnuMisc", "mnuRotate", "mnuNew"});
}

TEST(MenuEnabling, ThreeDWindowsOpen) {
  const QStringList alwaysOffIn3D{
      "mnuOpen", "mnuiPhoto", "mnuPrint", "mnuSaveSelection", "mnuRestoreSelection",
      "mnuRestoreLast", "mnuCrop", "mnuImageSize", "mnuZoom", "mnuCopy", "mnuZoomIn", "mnuZoomOut",
      "mnuStereo", "mnu3DShape", "mnuEmboss", "mnuDropShadow", "mnu3DGlasses", "mnuMisc",
      "mnuRotate", "mnuDualMonitor", "mnuShutterView", "mnu3DMFView", "mnuTextureSwap",
      "mnu3DMFColorSwap",
      // Convert reads "Cancel" while an effect's 3D window is open.
      "mnuApply", "mnuNew"};
  // alsoOff holds what one effect's window disables beyond the shared list. For code 9 that is the
  // 26 shared names plus mnuSave and mnuExport; since mnuSave3DMF is in neither list, it must be
  // enabled there, as it is for code 6.
  struct Case {
    int code;
    QStringList alsoOff;
  };
  const Case cases[] = {
      {6, {"mnuSave", "mnuExport", "mnuUndo", "mnuRevert", "mnuSelectAll", "mnuDeselect"}},
      {9, {"mnuSave", "mnuExport"}},
      {10, {"mnuSave3DMF", "mnuSelectAll", "mnuDeselect", "mnuRevert"}},
      {11, {"mnuSave3DMF", "mnuSelectAll", "mnuDeselect", "mnuRevert"}},
      {14, {"mnuSave3DMF"}},
  };
  for (const Case& c : cases) {
    // The helper's failure messages name only the item, so the trace adds which code was being
    // checked.
    SCOPED_TRACE(c.code);
    // Every flag that would normally enable saving, undo or the selection items is set, so the
    // items found off are off because of the 3D window.
    State state = withDocument(c.code);
    state.in3D = true;
    state.convertCaptionIsCancel = true;
    state.convertButtonEnabled = true;
    state.canSave = true;
    state.modified = true;
    state.didDrag = true;
    state.haveSavedSelection = true;
    state.haveLastSelection = true;
    expectOnlyOff(state, alwaysOffIn3D + c.alsoOff);
  }
}

TEST(MenuEnabling, SaveFollowsCanSaveForTheCubeAndFlagWindows) {
  for (int code : {10, 11, 14}) {
    State state = withDocument(code);
    state.in3D = true;
    EXPECT_FALSE(MenuEnabling::compute(state)["mnuSave"]) << code;
    EXPECT_FALSE(MenuEnabling::compute(state)["mnuUndo"]) << code;  // not modified
    // Both flags go up together; Save is expected to follow canSave, and Undo to follow
    // `modified`.
    state.canSave = true;
    state.modified = true;
    EXPECT_TRUE(MenuEnabling::compute(state)["mnuSave"]) << code;
    EXPECT_TRUE(MenuEnabling::compute(state)["mnuUndo"]) << code;
  }
}

TEST(MenuEnabling, ShapesAndDeformWithoutTheirWindowEnableUndoWithADocument) {
  // `modified` stays false here and Undo is on all the same, unlike for codes 10, 11 and 14 with
  // their window open.
  for (int code : {6, 9}) {
    State state = withDocument(code);
    const auto enabled = MenuEnabling::compute(state);
    EXPECT_TRUE(enabled["mnuUndo"]) << code;
    EXPECT_TRUE(enabled["mnuRevert"]) << code;
    EXPECT_TRUE(enabled["mnuPrint"]) << code;
    EXPECT_FALSE(enabled["mnuSave3DMF"]) << code;
    // Only `code` is set, so there is no document, and Print must be off again.
    EXPECT_FALSE(MenuEnabling::compute(State{.code = code})["mnuPrint"]) << code;
  }
}

TEST(MenuEnabling, ClickPolygonBeingDrawn) {
  State state = withDocument(3);
  state.drawing = true;
  const auto enabled = MenuEnabling::compute(state);
  // didDrag is still false, so the polygon in progress is enough to enable Deselect.
  EXPECT_TRUE(enabled["mnuDeselect"]);
  for (const char* off : {"mnuSelectAll", "mnuRevert", "mnuZoom", "mnuZoomIn", "mnuZoomOut"})
    EXPECT_FALSE(enabled[off]) << off;
  // Drawing without a document changes nothing.
  State noDocument;
  noDocument.drawing = true;
  EXPECT_FALSE(MenuEnabling::compute(noDocument)["mnuDeselect"]);
}

TEST(MenuEnabling, RotateCanvasNeverOffersSelectAllOrDeselect) {
  for (const bool drawing : {false, true}) {
    for (const bool in3D : {false, true}) {
      State state = withDocument(8);
      // With a selection, Deselect would otherwise be on, so it is the code that keeps it off in
      // all four combinations.
      state.didDrag = true;
      state.drawing = drawing;
      state.in3D = in3D;
      const auto enabled = MenuEnabling::compute(state);
      EXPECT_FALSE(enabled["mnuSelectAll"]);
      EXPECT_FALSE(enabled["mnuDeselect"]);
    }
  }
}

TEST(MenuEnabling, ZoomInAndOutSwapWhenZoomed) {
  State state = withDocument();
  auto enabled = MenuEnabling::compute(state);
  EXPECT_TRUE(enabled["mnuZoomIn"]);
  EXPECT_FALSE(enabled["mnuZoomOut"]);
  state.zoomedIn = true;
  enabled = MenuEnabling::compute(state);
  EXPECT_FALSE(enabled["mnuZoomIn"]);
  EXPECT_TRUE(enabled["mnuZoomOut"]);
  EXPECT_TRUE(enabled["mnuZoom"]);
  // Image Size would scale the doubled view, which Zoom Out then discards.
  EXPECT_FALSE(enabled["mnuImageSize"]);
}

TEST(MenuEnabling, DisabledUndoAndRevertStayOffInEveryState) {
  for (int code : {0, 6, 9}) {
    for (const bool in3D : {false, true}) {
      State state = withDocument(code);
      state.in3D = in3D;
      // A modified picture would otherwise enable Undo, so the disable flags have to win in each
      // of the six combinations. A failure prints both loop values run together, such as "6true".
      state.modified = true;
      state.disableUndo = true;
      state.disableRevert = true;
      const auto enabled = MenuEnabling::compute(state);
      EXPECT_FALSE(enabled["mnuUndo"]) << code << in3D;
      EXPECT_FALSE(enabled["mnuRevert"]) << code << in3D;
    }
  }
}

TEST(MenuEnabling, ConvertPictureAndNewPictureWaitForCancelToClear) {
  State state = withDocument(13);
  state.convertButtonEnabled = true;
  EXPECT_TRUE(MenuEnabling::compute(state)["mnuApply"]);
  EXPECT_TRUE(MenuEnabling::compute(state)["mnuNew"]);
  // The button stays enabled because a click on it now cancels. The menu items must not copy that
  // state, or they could start a second run or replace the picture.
  state.convertCaptionIsCancel = true;
  EXPECT_FALSE(MenuEnabling::compute(state)["mnuApply"]);
  EXPECT_FALSE(MenuEnabling::compute(state)["mnuNew"]);
}
