// The dispatch from effect code to branch, and the cutout (code 12).
#include <gtest/gtest.h>

#include "ConvertTestSupport.h"

using namespace ConvertTest;

namespace {

// A and B are separate deep copies. A write to B therefore cannot show up in A or in the document,
// and a B that no branch touched still equals the document.
WorkPictures workOn(const Picture& document) { return {document.copy(), document.copy()}; }

}  // namespace

TEST(Dispatch, EachCodeReachesItsBranchAndSaysHowToWriteBack) {
  const Picture document = distinctPicture(12, 9);
  // One set of settings serves every code, and each branch picks out what it needs. filterIndex is
  // left at its default, which is why code 7 is expected to change nothing in the table below.
  ConvertSettings settings;
  settings.box = QRect(2, 2, 5, 4);
  settings.xOffset = 2;
  settings.selectionMask = rectangleMask(document.size(), settings.box);
  settings.selection = {SelectionClass(true, QPolygon(settings.box))};
  settings.secondFrame = uniformPicture(12, 9, grey(0));
  settings.depthMap = uniformPicture(12, 9, grey(255));
  settings.turnRow = int(CanvasTurn::Clockwise90);
  struct Case {
    int code;
    bool changes, handled;
    WriteBack writeBack;
    QSize resultSize;
  };
  // Codes 3 and 13 finish without being handled, while the unknown code 99 counts as handled and
  // changes nothing. Whole is expected for 4, 8 and 12; the rest go back through the selection.
  const Case cases[] = {
      {0, true, true, WriteBack::ThroughSelection, {12, 9}},  {1, true, true, WriteBack::ThroughSelection, {12, 9}},
      {2, true, true, WriteBack::ThroughSelection, {12, 9}},  {3, false, false, WriteBack::ThroughSelection, {12, 9}},
      {4, true, true, WriteBack::Whole, {12, 9}},             {5, true, true, WriteBack::ThroughSelection, {12, 9}},
      {6, false, true, WriteBack::ThroughSelection, {12, 9}}, {7, false, true, WriteBack::ThroughSelection, {12, 9}},
      {8, true, true, WriteBack::Whole, {9, 12}},             {12, true, true, WriteBack::Whole, {12, 9}},
      {13, false, false, WriteBack::ThroughSelection, {12, 9}}, {15, true, true, WriteBack::ThroughSelection, {12, 9}},
      {99, false, true, WriteBack::ThroughSelection, {12, 9}},
  };
  for (const Case& c : cases) {
    WorkPictures work = workOn(document);
    EffectRun run;
    const ConvertOutcome outcome = runEffect(c.code, settings, work, run);
    EXPECT_TRUE(outcome.finished) << c.code;
    EXPECT_FALSE(outcome.outOfMemory) << c.code;
    EXPECT_EQ(outcome.handled, c.handled) << c.code;
    EXPECT_EQ(outcome.writeBack, c.writeBack) << c.code;
    EXPECT_EQ(work.B.size(), c.resultSize) << c.code;
    // The turn of code 8 makes B 9 x 12, so for it the size check above already proves the change.
    if (c.resultSize == document.size()) {
      EXPECT_EQ(work.B != document, c.changes) << c.code;
    }
    EXPECT_EQ(work.A, document) << "A is only read, code " << c.code;
  }
}

TEST(Dispatch, MiscellaneousRunsTheChosenFilterOnly) {
  const Picture document = distinctPicture(8, 6);
  ConvertSettings settings;
  // The box spans columns and rows 1 to 3, so (2, 2) lies inside it and (5, 5) outside.
  settings.box = QRect(1, 1, 3, 3);
  settings.filterIndex = int(FilterRow::Invert);
  WorkPictures work = workOn(document);
  EffectRun run;
  runEffect(7, settings, work, run);
  EXPECT_EQ(colourAt(work.B, 2, 2), colourAt(document, 2, 2) ^ 0xffffffu);
  EXPECT_EQ(colourAt(work.B, 5, 5), colourAt(document, 5, 5));

  // An index that matches no filter must leave B alone. Each one gets fresh pictures, since the B
  // above has already been inverted in part.
  for (int index : {-1, 9, 42}) {
    settings.filterIndex = index;
    WorkPictures untouched = workOn(document);
    runEffect(7, settings, untouched, run);
    EXPECT_EQ(untouched.B, document) << index;
  }
}

TEST(Dispatch, StoppedRunIsReportedAsNotFinished) {
  const Picture document = distinctPicture(70, 30);
  ConvertSettings settings;
  settings.box = document.rect();
  settings.xOffset = 1;
  settings.turnRow = int(CanvasTurn::Clockwise90);
  for (int code : {0, 2, 8}) {
    WorkPictures work = workOn(document);
    // ExitNow rises from within the progress callback once it reports 1, so the branch has to
    // notice it with work still left. The flag stays up, hence a new StoppingRun for each code.
    StoppingRun stopping(1);
    const ConvertOutcome outcome = runEffect(code, settings, work, stopping.run);
    EXPECT_FALSE(outcome.finished) << code;
    // Both ways of not finishing must stay distinguishable: a stop is not to be reported as a lack
    // of memory.
    EXPECT_FALSE(outcome.outOfMemory) << code;
  }
}

TEST(Cutout, WhiteInsideTheSelectionBlackOutside) {
  const Picture document = distinctPicture(10, 8);
  QImage mask = rectangleMask(document.size(), QRect(2, 1, 6, 5));
  // The hole covers columns 4 and 5 of rows 2 and 3, the QRect(4, 2, 2, 2) excluded below.
  for (int y = 2; y < 4; ++y) std::fill_n(mask.scanLine(y) + 4, 2, uchar(255));  // a cut-out hole
  mask.scanLine(7)[9] = 100;                                                     // a grey edge level
  Picture B = document.copy();
  EffectRun run;
  EXPECT_TRUE(cutout(B, mask, run));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool selected = QRect(2, 1, 6, 5).contains(x, y) && !QRect(4, 2, 2, 2).contains(x, y);
      // The cutout is the mask inverted: 0 gives 255, 255 gives 0, and the edge level 100 gives
      // 255 - 100 = 155 instead of being rounded to black or white.
      const QRgb expected = x == 9 && y == 7 ? grey(155) : selected ? grey(255) : grey(0);
      ASSERT_EQ(colourAt(B, x, y), expected) << x << "," << y;
    }
}

TEST(Cutout, NoSelectionGivesAnAllBlackPicture) {
  const Picture document = distinctPicture(6, 5);
  // Two forms of "nothing selected": a null mask, and a full-size one left at 255 throughout
  // because the empty rectangle has no rows to clear.
  for (const QImage& mask : {QImage(), rectangleMask(document.size(), QRect())}) {
    Picture B = document.copy();
    EffectRun run;
    cutout(B, mask, run);
    EXPECT_EQ(B, uniformPicture(6, 5, 0));
  }
}

TEST(WriteBack, ThroughTheSelectionOnlyTheSelectedPixelsChange) {
  const Picture document = uniformPicture(4, 2, rgb(0, 100, 250));
  const Picture result = uniformPicture(4, 2, rgb(200, 100, 0));
  QImage mask(4, 2, QImage::Format_Grayscale8);
  mask.fill(255);
  mask.scanLine(0)[0] = 0;
  // Level 127 mixes the two pictures, the result weighing 128/255 and the document 127/255. Red
  // becomes 200 * 128 / 255, about 100, and blue 250 * 127 / 255, about 124.5, expected as 125.
  mask.scanLine(1)[2] = 127;
  Picture written = document.copy();
  writeBack(written, result, mask, WriteBack::ThroughSelection);
  EXPECT_EQ(colourAt(written, 0, 0), rgb(200, 100, 0));
  EXPECT_EQ(colourAt(written, 2, 1), rgb(100, 100, 125));
  EXPECT_EQ(colourAt(written, 1, 0), rgb(0, 100, 250));
  EXPECT_EQ(colourAt(written, 3, 1), rgb(0, 100, 250));

  Picture nothingSelected = document.copy();
  // A null mask means that nothing is selected, not that everything is.
  writeBack(nothingSelected, result, QImage(), WriteBack::ThroughSelection);
  EXPECT_EQ(nothingSelected, document);
}

TEST(WriteBack, WholeReplacesTheDocumentAlsoAtAnotherSize) {
  Picture document = distinctPicture(5, 3);
  const Picture turned = distinctPicture(3, 5);
  // The mask has the old 5 x 3 size and selects a single pixel; Whole must disregard it, or the
  // turned picture could not replace the document.
  writeBack(document, turned, rectangleMask({5, 3}, QRect(0, 0, 1, 1)), WriteBack::Whole);
  EXPECT_EQ(document, turned);
}
