// The conversion run through the real palette and picture window: Convert,
// the worker thread, the write-back through the selection, Cancel, the
// failure paths and the palette's state after every end.
#include <QThread>
#include <stdexcept>

#include "convert/ConvertRunFixture.h"
#include "convert/Effects.h"
#include "effects/GelButton.h"
#include "picture/SelectionGeometry.h"
#include "picture/SelectionMask.h"
#include "shapes3d/frm3DShape.h"

namespace {

// The first five numbers are effect codes, passed to choose() or compared with RadioIndex.
// kInvertRow is a row of PopupMenu2 instead, so it means something only once kMiscellaneous has
// been chosen.
constexpr int kEmboss = 2;
constexpr int kMiscellaneous = 7;
constexpr int kRotateCanvas = 8;
constexpr int kCutout = 12;
constexpr int kStereogram = 3;
constexpr int kInvertRow = 5;

TEST_F(ConvertRunTest, EmbossOfTheWholePictureLandsInThePictureWindow) {
  // sample() and open() given the same size must yield equal pixels: `before` stands for the
  // opened document in every comparison below.
  const Picture before = sample(40, 30);
  open(40, 30);
  choose(kEmboss);
  palette->Slider1->setValue(2);
  palette->PushButton19_Action();  // "Select All"
  pressConvert();

  // While it runs: Cancel offered, settings taken away, the worker busy.
  EXPECT_TRUE(palette->ThreadIsRunning);
  EXPECT_EQ(palette->PushButton1->text(), "Cancel");
  EXPECT_FALSE(palette->GroupBox3->isEnabled());
  EXPECT_FALSE(palette->BevelButton1->isEnabled());
  EXPECT_TRUE(palette->PushButton1->isEnabled());
  EXPECT_NE(palette->myThread, nullptr);
  // The menu command never cancels and never starts a second run.
  ConvertThread* running = palette->myThread;
  palette->_mnuApply_Action();
  EXPECT_EQ(palette->myThread, running);

  ASSERT_TRUE(waitForEnd());
  // The reference comes from calling emboss() directly on the test's own thread, so a difference
  // points at what the palette adds: reading the settings, the worker or the write-back.
  Picture expected = before.copy();
  EffectRun run;
  emboss(before, expected, QRect(0, 0, 40, 30), {2, 0}, run);
  EXPECT_TRUE(palette->OPict == expected);
  EXPECT_TRUE(palette->OPict != before);
  EXPECT_TRUE(view()->Modified());
  EXPECT_TRUE(palette->CanSave);
  EXPECT_TRUE(Module1::KeepPict == before);  // the undo copy
  // The branch's progress reached the bar: it keeps the branch's maximum
  // (one step per row) and ends at 0.
  EXPECT_EQ(palette->PBar->maximum(), 30);
  expectIdlePalette();
  EXPECT_TRUE(messages.isEmpty());
  // The view shows the result.
  view()->DrawPict();
  // OR-ing in 0xff000000 fills the alpha byte, so that the canvas pixel is compared with at() by
  // colour alone.
  EXPECT_EQ(view()->Canvas1->graphics().pixel(5, 5) | 0xff000000u, at(expected, 5, 5));
}

TEST_F(ConvertRunTest, TheProgressBarOnlyMovesForwardWithinARun) {
  open(200, 150);
  choose(kEmboss);
  palette->Slider1->setValue(2);
  palette->PushButton19_Action();  // "Select All"
  QList<int> shown;
  // Ends with the test: the palette may outlive it.
  QObject listening;
  // `listening` is declared after `shown` and so is destroyed first, which ends the connection
  // while the list the lambda refers to still exists.
  QObject::connect(palette->PBar, &QProgressBar::valueChanged, &listening, [&shown](int value) { shown << value; });
  pressConvert();
  ASSERT_TRUE(waitForEnd());
  // Three values are the least that give the loop below one pair to compare, once the final 0 is
  // set aside; the index size() - 2 also relies on this.
  ASSERT_GE(shown.size(), 3);
  EXPECT_EQ(shown.last(), 0);  // the end empties the bar
  // The loop stops before the last entry because the drop to 0 at the end is the one step
  // backwards that is allowed.
  for (int i = 1; i + 1 < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]) << i;
  EXPECT_EQ(shown[shown.size() - 2], Widgets::ProgressBar::kScale);  // full before it empties
}

TEST_F(ConvertRunTest, OnlyPixelsInsideTheSelectionChangeOnAScrolledView) {
  const Picture before = sample(900, 700);
  open(900, 700);
  view()->resize(400, 300);
  view()->ScrollBar1->setValue(100);
  view()->ScrollBar2->setValue(50);
  // Makes sure neither scroll bar clamped its value; the corner coordinates expected below depend
  // on exactly this offset.
  ASSERT_EQ(view()->scrollOffset(), QPoint(100, 50));
  choose(kMiscellaneous);
  palette->PopupMenu2->setCurrentIndex(kInvertRow);
  // The drag is given in view coordinates. With the scroll offset added, (10, 20) becomes (110,
  // 70) and (60, 70) becomes (160, 120).
  dragRectangle({10, 20}, {60, 70});
  pressConvert();
  ASSERT_TRUE(waitForEnd());

  // The selection moved into picture coordinates, also in lastSelection.
  const QPolygon expectedCorners({QPoint(110, 70), QPoint(110, 120), QPoint(160, 120), QPoint(160, 70)});
  ASSERT_EQ(palette->lastSelection.size(), 1);
  EXPECT_EQ(palette->lastSelection[0].PolyPoints, expectedCorners);
  EXPECT_EQ(view()->selections[0].PolyPoints, expectedCorners);
  EXPECT_TRUE(palette->HaveLastSelection);

  const QImage mask = SelectionMask::build(palette->lastSelection, before.size());
  int changed = 0;
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 900; ++x) {
      // The mask holds 0 where a pixel is selected. A level between 0 and 255 would blend old and
      // new colours and miss the expected value, so this also demands hard edges of the rectangle.
      const bool selected = mask.constScanLine(y)[x] == 0;
      // The XOR flips the three colour bytes and leaves alpha as it was.
      const QRgb expected = selected ? (at(before, x, y) ^ 0x00ffffffu) : at(before, x, y);
      ASSERT_EQ(at(palette->OPict, x, y), expected) << x << "," << y;
      changed += selected;
    }
  // The rectangle covers 50 x 50 = 2500 pixels. Without this bound an empty mask would pass the
  // loop with nothing inverted.
  EXPECT_GT(changed, 2000);
  expectIdlePalette();
}

// undoOff goes into Module1::disableUndo and modifiedBefore into the view's modified flag before
// the run. Cancel has to restore picture and flag in all four combinations, so it cannot depend on
// undo being switched on.
struct CancelCase {
  bool undoOff;
  bool modifiedBefore;
};

class CancelTest : public ConvertRunTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, RestoresThePictureAsItWasBeforeTheRun) {
  const CancelCase c = GetParam();
  open(60, 40);
  // Changes made before the run, and an older undo copy.
  palette->OPict.fillRect(QRect(0, 0, 10, 10), qRgb(1, 2, 3));
  // Copied after the fill, so a Cancel that went back to the undo copy made on opening would fail
  // here: that copy lacks the filled 10 x 10 corner.
  const Picture before = palette->OPict.copy();
  view()->setModified(c.modifiedBefore);
  Module1::disableUndo = c.undoOff;
  choose(kMiscellaneous);
  palette->PopupMenu2->setCurrentIndex(kInvertRow);
  palette->PushButton19_Action();
  pressConvert();
  palette->PushButton1->click();  // "Cancel"

  // The caption changes at once; the palette waits for the thread.
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_FALSE(palette->CanApply);
  EXPECT_FALSE(palette->didDrag);
  // Cancel just raises a flag for the worker to notice, so the thread object must still exist at
  // this point; the picture is checked after waitForEnd().
  EXPECT_TRUE(palette->myThread->ExitNow);
  // A Convert while the cancelled run is ending starts nothing.
  ConvertThread* ending = palette->myThread;
  // Enabled by hand so that a disabled button cannot be what holds Convert() back; the run that is
  // still ending has to do it.
  palette->PushButton1->setEnabled(true);
  palette->Convert();
  EXPECT_EQ(palette->myThread, ending);

  ASSERT_TRUE(waitForEnd());
  EXPECT_TRUE(palette->OPict == before);
  EXPECT_EQ(view()->Modified(), c.modifiedBefore);
  // CanSave is expected true in all four cases, also where the modified flag returns to false: the
  // two do not follow each other here.
  EXPECT_TRUE(palette->CanSave);
  expectIdlePalette();
  EXPECT_TRUE(messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(UndoAndModified, CancelTest,
                         testing::Values(CancelCase{false, false}, CancelCase{true, false},
                                         CancelCase{false, true}, CancelCase{true, true}));

TEST_F(ConvertRunTest, WorkPicturesThatCannotBeMadeAreReportedAndChangeNothing) {
  const Picture before = sample(30, 20);
  open(30, 20);
  const bool canSaveBefore = palette->CanSave;
  // A default-constructed Picture is what the run takes for one that could not be allocated, so
  // the failure path is reached without using up memory.
  ConvertThread::workPictureMaker = [](QSize) { return Picture(); };
  choose(kCutout);
  // CheckBox5 asks for a finished cutout to be passed on to the stereogram. It is ticked so that
  // the RadioIndex check at the end has a hand-over to rule out.
  palette->CheckBox5->setChecked(true);
  palette->PushButton19_Action();
  pressConvert();
  ASSERT_TRUE(waitForEnd());

  EXPECT_EQ(messages, QStringList{"Unable to allocate the required memory."});
  EXPECT_EQ(icons, QList<int>{2});
  EXPECT_TRUE(palette->OPict == before);
  EXPECT_FALSE(view()->Modified());
  // After a Cancel this flag is expected to be true; after a failed allocation it keeps whatever
  // value it had.
  EXPECT_EQ(palette->CanSave, canSaveBefore);
  // A failed cutout hands nothing to the stereogram.
  EXPECT_EQ(palette->RadioIndex, kCutout);
  expectIdlePalette();
}

TEST_F(ConvertRunTest, AnExceptionInTheRunIsReportedAndStillEndsTheRun) {
  const Picture before = sample(30, 20);
  open(30, 20);
  // The return type has to be written out: a lambda that only throws would otherwise return void
  // and not fit the hook.
  ConvertThread::workPictureMaker = [](QSize) -> Picture { throw std::runtime_error("no pictures today"); };
  choose(kMiscellaneous);
  palette->PopupMenu2->setCurrentIndex(kInvertRow);
  palette->PushButton19_Action();
  pressConvert();
  ASSERT_TRUE(waitForEnd());
  // One more round of events lets anything still queued when the run ended arrive before the lists
  // are read.
  QCoreApplication::processEvents();

  // An exception arrives in `reports`, whereas a failed allocation arrives in `messages`. Exactly
  // one entry is expected in the first and none in the second, so the user is not told twice.
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].startsWith("Error: ")) << reports[0].toStdString();
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(palette->OPict == before);
  EXPECT_FALSE(view()->Modified());
  expectIdlePalette();
}

TEST_F(ConvertRunTest, AFinishedCutoutHandsItsPictureToTheStereogram) {
  open(30, 20);
  choose(kCutout);
  palette->CheckBox5->setChecked(true);
  dragRectangle({5, 4}, {15, 10});
  pressConvert();
  ASSERT_TRUE(waitForEnd());

  const QImage mask = SelectionMask::build(palette->lastSelection, QSize(30, 20));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(at(palette->OPict, x, y), mask.constScanLine(y)[x] == 0 ? 0xffffffffu : 0xff000000u);
  // The hand-over replaces the choices made for the cutout. The drag covered (5, 4) to (15, 10),
  // but the one selection left afterwards is the whole 30 x 20 picture, with didDrag still set.
  EXPECT_EQ(palette->RadioIndex, kStereogram);
  // The menu counts rows, not effect codes, so the code is translated before the comparison.
  EXPECT_EQ(palette->BevelButton1->MenuValue(), *EffectChooser::rowForCode(kStereogram));
  ASSERT_EQ(view()->selections.size(), 1);
  EXPECT_EQ(view()->selections[0], SelectionGeometry::wholePicture(QSize(30, 20)));
  EXPECT_TRUE(palette->didDrag);
  EXPECT_FALSE(palette->ThreadIsRunning);
}

TEST_F(ConvertRunTest, ACutoutStaysACutoutWhenCancelledOrNotSent) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "not sent");
    open(30, 20);
    const Picture before = palette->OPict;
    choose(kCutout);
    // The box is ticked just in the cancelled round. That round shows that Cancel prevents a
    // requested hand-over, the other that a finished cutout stays put when none was requested.
    palette->CheckBox5->setChecked(cancel);
    dragRectangle({5, 4}, {15, 10});
    pressConvert();
    if (cancel) palette->PushButton1_Action();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(palette->RadioIndex, kCutout);
    // One comparison serves both rounds: the picture must be unchanged when cancelled and changed
    // when the cutout ran to its end.
    EXPECT_EQ(palette->OPict == before, cancel);
    view()->setModified(false);
    view()->Close();
  }
}

TEST_F(ConvertRunTest, AQuarterTurnRefitsTheWindowAndTheNextRunSelectsOnTheTurnedPicture) {
  const Picture before = sample(300, 200);
  open(300, 200);
  choose(kRotateCanvas);
  palette->PopupMenu3->setCurrentIndex(0);  // clockwise
  // Nothing has been selected since open(): a turn of the canvas has to run without a selection.
  pressConvert();
  ASSERT_TRUE(waitForEnd());

  ASSERT_EQ(palette->OPict.size(), QSize(200, 300));
  // Clockwise, a pixel (x, y) moves to (height - 1 - y, x). With height 200, (0, 0) lands at (199,
  // 0) and (299, 199) at (0, 299).
  EXPECT_EQ(at(palette->OPict, 199, 0), at(before, 0, 0));
  EXPECT_EQ(at(palette->OPict, 0, 299), at(before, 299, 199));
  // The window measures 16 more than the picture each way: 200 + 16 and 300 + 16.
  EXPECT_EQ(view()->maximumSize(), QSize(216, 316));
  EXPECT_EQ(view()->size(), QSize(216, 316));
  EXPECT_TRUE(view()->Modified());
  expectIdlePalette();

  // A selection on the turned picture limits the next run to its pixels,
  // also where the picture was not before the turn (below row 200).
  const Picture turned = palette->OPict;
  choose(kMiscellaneous);
  palette->PopupMenu2->setCurrentIndex(kInvertRow);
  dragRectangle({150, 230}, {190, 290});
  pressConvert();
  ASSERT_TRUE(waitForEnd());
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 200; ++x) {
      // The far corner of a drag is exclusive: columns 150 to 189 and rows 230 to 289 are
      // inverted, 40 x 60 pixels.
      const bool inside = x >= 150 && x < 190 && y >= 230 && y < 290;
      const quint32 was = at(turned, x, y);
      ASSERT_EQ(at(palette->OPict, x, y), inside ? (~was | 0xff000000u) : was) << x << "," << y;
    }
}

TEST_F(ConvertRunTest, EveryTurnRefitsTheWindowAlsoWhenTheSizeStays) {
  struct Case {
    const char* name;
    QSize picture;
    int row;
  };
  // Neither turn alters the picture's size, so a refit that was triggered by comparing sizes
  // before and after would be missed in both cases.
  for (const Case& c : {Case{"half turn", QSize(300, 200), 1}, Case{"quarter turn of a square", QSize(150, 150), 0}}) {
    SCOPED_TRACE(c.name);
    open(c.picture.width(), c.picture.height());
    // Smaller than the picture, as a window bounded by the screen is.
    view()->resize(120, 100);
    choose(kRotateCanvas);
    palette->PopupMenu3->setCurrentIndex(c.row);
    pressConvert();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(palette->OPict.size(), c.picture);
    // That is 316 x 216 for the half turn and 166 x 166 for the square, so the window has to grow
    // from the 120 x 100 set above.
    const QSize fitted = c.picture + QSize(16, 16);
    EXPECT_EQ(view()->maximumSize(), fitted);
    EXPECT_EQ(view()->size(), fitted);
    view()->setModified(false);
    view()->Close();
  }
}

TEST_F(ConvertRunTest, TheSelectionTintLeavesTheViewWhenTheRunStarts) {
  const Picture before = sample(60, 40);
  open(60, 40);
  choose(kMiscellaneous);
  palette->PopupMenu2->setCurrentIndex(kInvertRow);
  dragRectangle({10, 10}, {40, 30});
  ASSERT_NE(view()->Canvas1->graphics().pixel(20, 20) | 0xff000000u, at(before, 20, 20));  // tinted
  // The worker waits at its start until the view has been looked at.
  std::atomic<bool> looked{false};
  // The worker reads `looked` through a reference while this thread writes it, hence the atomic.
  // The flag must outlive the run, which is why the test waits for the end before it returns.
  ConvertThread::workPictureMaker = [&looked](QSize size) {
    while (!looked) QThread::msleep(1);
    return Picture(size.width(), size.height());
  };
  pressConvert();
  // Use EXPECT, not ASSERT, until `looked` is set: an early return would leave the worker waiting
  // on a flag that no longer exists.
  EXPECT_TRUE(palette->ThreadIsRunning);
  EXPECT_EQ(view()->Canvas1->graphics().pixel(20, 20) | 0xff000000u, at(before, 20, 20));
  looked = true;
  ASSERT_TRUE(waitForEnd());
}

TEST_F(ConvertRunTest, SharpenAndNeonEdgesFilterTheBottomRowUnderSelectAll) {
  constexpr int kSharpenRow = 1, kNeonRow = 4;
  for (const int row : {kSharpenRow, kNeonRow}) {
    SCOPED_TRACE(row == kSharpenRow ? "sharpen" : "neon edges");
    const Picture before = sample(40, 30);
    open(40, 30);
    choose(kMiscellaneous);
    palette->PopupMenu2->setCurrentIndex(row);
    palette->PushButton19_Action();  // "Select All"
    pressConvert();
    ASSERT_TRUE(waitForEnd());
    // The box of Select All reaches one row past the picture; the filters
    // see it so, and read nothing outside the picture.
    Picture expected = before.copy();
    EffectRun run;
    // Built from two points, a QRect includes both corners: this one is 40 x 31, with rows 0 to
    // 30, while the picture's last row is 29.
    const QRect box(QPoint(0, 0), QPoint(39, 30));
    if (row == kSharpenRow)
      sharpen(before, expected, box, run);
    else
      neonEdges(before, expected, box, run);
    EXPECT_TRUE(palette->OPict == expected);
    // Both sides of the comparison above come from the same filter functions, so it would also
    // hold if they skipped the bottom row. This line shows that row 29 is really filtered.
    EXPECT_NE(at(palette->OPict, 20, 29), at(before, 20, 29));
    view()->setModified(false);
    view()->Close();
  }
}

TEST_F(ConvertRunTest, ACancelledTurnLeavesPictureAndWindowAsTheyWere) {
  const Picture before = sample(30, 20);
  open(30, 20);
  const QSize maximumBefore = view()->maximumSize();
  choose(kRotateCanvas);
  palette->PopupMenu3->setCurrentIndex(0);
  pressConvert();
  palette->PushButton1_Action();
  ASSERT_TRUE(waitForEnd());

  EXPECT_TRUE(palette->OPict == before);
  // A completed turn would have made this 36 x 46, from a picture of 20 x 30.
  EXPECT_EQ(view()->maximumSize(), maximumBefore);
  EXPECT_FALSE(view()->Modified());
  expectIdlePalette();
}

TEST_F(ConvertRunTest, GelButtonIsDrawnWholeWithOrWithoutASelection) {
  for (const bool withSelection : {false, true}) {
    SCOPED_TRACE(withSelection ? "with a selection" : "without a selection");
    const Picture before = sample(150, 60);
    open(150, 60);
    // A selection made before the Gel Button was chosen stays.
    choose(kEmboss);
    if (withSelection) dragRectangle({0, 0}, {40, 20});  // over part of the button
    choose(13);
    // These two sliders place the button: 20 and 10 return as the last two arguments of DrawOnto()
    // below.
    palette->Slider25->setValue(20);
    palette->Slider26->setValue(10);
    palette->EditField6->setText("OK");
    pressConvert();
    ASSERT_TRUE(waitForEnd());

    // The settings are read back from the palette, so the reference is rendered with the values in
    // force there, including those the test did not set.
    const GelButtonSettings settings = palette->gelButtonSettings();
    Picture expected = before.copy();
    GelButton::DrawOnto(expected, GelButton::Render(settings), 20, 10);
    EXPECT_TRUE(palette->OPict == expected);
    EXPECT_TRUE(palette->OPict != before);
    EXPECT_TRUE(view()->Modified());
    expectIdlePalette();
    view()->setModified(false);
    view()->Close();
  }
}

TEST_F(ConvertRunTest, ShapesOpenTheirWindowAndCancelClosesIt) {
  open(60, 40);
  const Picture before = palette->OPict;
  const Picture undo = Module1::KeepPict;
  choose(6);
  dragRectangle({5, 5}, {30, 20});
  pressConvert();
  EXPECT_EQ(palette->PushButton1->text(), "Cancel");
  EXPECT_FALSE(palette->BevelButton1->isEnabled());
  // Shapes use no worker. Cancel is on offer because the shape window is open, so code that asks
  // whether a run is under way cannot rely on ThreadIsRunning alone.
  EXPECT_FALSE(palette->ThreadIsRunning);
  EXPECT_EQ(palette->myThread, nullptr);
  ASSERT_NE(frm3DShape::existing(), nullptr);
  EXPECT_FALSE(view()->isVisible());

  palette->PushButton1->click();  // "Cancel"
  // There is no waitForEnd() here: without a thread to wait for, everything must be restored by
  // the time click() returns.
  EXPECT_EQ(frm3DShape::existing(), nullptr);
  EXPECT_TRUE(view()->isVisible());
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_TRUE(palette->BevelButton1->isEnabled());
  EXPECT_FALSE(palette->CanApply);
  EXPECT_TRUE(palette->OPict == before);
  EXPECT_TRUE(Module1::KeepPict == undo);
}

TEST_F(ConvertRunTest, TwoFramesOfDifferentSizesStartNothing) {
  open(40, 30);
  // One row short of the 40 x 30 document: even the smallest difference in size has to be refused.
  Module1::g2Full = sample(40, 29);
  palette->g2Canvas = sample(4, 3);
  choose(5);
  palette->PushButton19_Action();
  const Picture keep = Module1::KeepPict;
  pressConvert();
  EXPECT_EQ(messages, QStringList{"The two frames must be the same size."});
  EXPECT_EQ(icons, QList<int>{0});
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_EQ(palette->myThread, nullptr);
  // The refusal must come before the undo copy is replaced, or a run that did nothing would cost
  // the user an undo step.
  EXPECT_TRUE(Module1::KeepPict == keep);
  // Module1 outlives the test, so the frame is removed to keep it out of later ones.
  Module1::g2Full = Picture();
}

TEST_F(ConvertRunTest, ConvertDoesNothingWhileTheButtonIsOff) {
  open(40, 30);
  choose(kEmboss);  // offsets at 0: the button stays off
  palette->PushButton19_Action();
  // Calling the timer's action by hand brings the button's state up to date without waiting for
  // the timer to fire.
  palette->Timer1_Action();
  ASSERT_FALSE(palette->PushButton1->isEnabled());
  // The menu command does not go through the button, so the disabled state has to be respected on
  // this path as well.
  palette->_mnuApply_Action();
  EXPECT_EQ(palette->myThread, nullptr);
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_TRUE(palette->didDrag);
}

}  // namespace
