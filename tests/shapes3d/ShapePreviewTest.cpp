// The 3D Shapes and six-sided cube previews driven from the palette: set-up,
// keys, the page's handlers, Apply with undo, and Escape.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/Resources.h"
#include "model3d/TextureText.h"
#include "shapes3d/Module1Shapes.h"
#include "shapes3d/ShapeModel.h"
#include "shapes3d/Shapes3D.h"
#include "ShapesTestFixture.h"
#include "support/FullDisk.h"

// Runs the shape previews against the palette's own handlers: a test opens a preview, acts on it
// through keys, buttons or direct calls, and then compares the picture, the model text and the
// view. The palette, the picture window, the one existing preview and the flags in Module1 are
// shared state, so tests that end a preview check several of them together. Menus, file choosers
// and the colour dialog are answered by static hooks set ahead of the action that asks for them. A
// closed preview goes away only later, so settle() comes before the check that none exists.
TEST_F(ShapePreviewTest, ConvertShowsTheTexturedCubeInThePictureWindowsPlace) {
  openDocument(240, 160);
  Dialog1* picture = Dialog1::existing();
  picture->resize(216, 156);
  picture->move(40, 30);
  palette->mSelectAll();
  palette->RadioIndex = 6;
  palette->Slider3->setValue(70);
  palette->Do3DCube();

  frm3DShape* window = frm3DShape::existing();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(picture->isVisible());
  // The preview is the picture window less 16 each way: 216 - 16 = 200 and 156 - 16 = 140.
  EXPECT_EQ(window->size(), QSize(200, 140));
  EXPECT_EQ(window->pos(), picture->pos());
  EXPECT_EQ(window->windowTitle(), picture->windowTitle());
  EXPECT_TRUE(Module1::IsIn3DMode);
  EXPECT_TRUE(palette->didPixMap);

  // Everything is selected, so the texture is the whole picture, and the model text must be the
  // cube template around that same body.
  const QByteArray body = TextureText::PixMapBody(original);
  EXPECT_EQ(window->PixMap, body);
  EXPECT_EQ(Module1::Stored3DMF, ShapeModel::FillTemplate(Resources::cube(), body));

  Ozi3DSpace* view = window->Ozi3DSpace1;
  // Both lights follow the one slider, set to 70 before the conversion.
  EXPECT_EQ(view->AmbientLight(), 70);
  EXPECT_EQ(view->FloodLight(), 70);
  EXPECT_FLOAT_EQ(view->Camera()->Position.Z, 100);
  EXPECT_FLOAT_EQ(view->Camera()->Position.Y, -6);
  EXPECT_NEAR(window->Obj3D->Scale(), 0.5, 1e-6);

  const Picture& frame = view->frame();
  ASSERT_EQ(frame.size(), QSize(200, 140));
  int green = 0, blue = 0;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      const QRgb p = frame.row(y)[x];
      // A pixel counts when one channel leads both others by more than 60, which leaves room for
      // shading. The sky colour is left out of the blue count so that the background cannot pass
      // for the picture.
      green += qGreen(p) > qRed(p) + 60 && qGreen(p) > qBlue(p) + 60;
      blue += qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60 && p != kSky;
    }
  EXPECT_GT(green, 100);
  EXPECT_GT(blue, 100);

  EXPECT_TRUE(palette->PushButton14->isEnabled());
  EXPECT_TRUE(palette->Slider3->isEnabled());
  EXPECT_TRUE(palette->PushButton1->isEnabled());
  EXPECT_EQ(palette->OPict, original);
}

// Whatever the user's locale, the text is the template with the body in
// place: header, then one "0x00RRGGBB" line a pixel, each ended by CR.
TEST_F(ShapePreviewTest, OnePixelPictureGivesItsBodyAndModelText) {
  // German writes numbers with other separators, which would show up in the text if it were
  // formatted by locale. The old default returns right after the conversion, before an assertion
  // can end the test early.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  palette->ShapeIndex = 3;
  // Starts the bar away from zero, so the check at the end shows that the conversion resets it.
  palette->PBar->setValue(2);
  // Called without Do3DCube, so the window exists but nothing has shown it yet.
  Module1::ConvertTo3DMF(TestSupport::makePicture(1, 1, [](int, int) { return qRgb(0xab, 0x05, 0xf0); }));
  QLocale::setDefault(before);

  frm3DShape* window = frm3DShape::existing();
  ASSERT_NE(window, nullptr);
  // The pixel (0xab, 0x05, 0xf0) is written in upper case with green's leading zero kept:
  // 0x00AB05F0.
  const QByteArray body = "1 1 4 32 RGB32 BigEndian BigEndian\r0x00AB05F0\r";
  EXPECT_EQ(window->PixMap, body);
  // Filled in with a plain string replace instead of FillTemplate, so the expectation does not
  // depend on the function that is under test elsewhere.
  QString expected = Resources::tube();
  expected.replace("<PixMap>", QString::fromLatin1(body));
  EXPECT_EQ(Module1::Stored3DMF, expected);
  EXPECT_FALSE(window->isVisible()) << "the set-up shows it";
  EXPECT_EQ(window->Ozi3DSpace1->Objects()->members().back(), window->Obj3D);
  EXPECT_EQ(window->Obj3D->TrimeshCount() > 0, true);
  EXPECT_EQ(palette->PBar->value(), 0);
}

TEST_F(ShapePreviewTest, TextureIsTheBoxAtTheScrolledPlace) {
  palette->CreateThisPicture(TestSupport::makePicture(400, 300, [](int x, int y) { return qRgb(x % 256, y, 7); }));
  Dialog1* picture = Dialog1::existing();
  // A window much smaller than the 400 x 300 picture gives the scroll bars a range.
  // ResetScrollBars runs before the values are set, because a scroll bar clamps a value to the
  // range it has.
  picture->setMaximumSize(116, 116);
  picture->resize(116, 116);
  picture->ResetScrollBars();
  picture->ScrollBar1->setValue(50);
  picture->ScrollBar2->setValue(20);
  // The box of a 37 x 19 rectangle with its corner at (3, 4).
  picture->StartX = picture->MinX = 3;
  picture->StartY = picture->MinY = 4;
  picture->oldx = picture->MaxX = 40;
  picture->oldy = picture->MaxY = 23;
  picture->xwidth = 37;
  picture->yheight = 19;
  palette->RadioIndex = 6;
  palette->Do3DCube();
  ASSERT_NE(frm3DShape::existing(), nullptr);
  // The box is kept in window coordinates, so the scroll offset is added: 50 + 3 = 53 across and
  // 20 + 4 = 24 down.
  EXPECT_EQ(frm3DShape::existing()->PixMap, TextureText::PixMapBody(palette->OPict.copy(QRect(53, 24, 37, 19))));
}

TEST_F(ShapePreviewTest, KeysTurnTheShapeFromEitherWindowAndEscapeLeavesThePictureAlone) {
  frm3DShape* window = startPreview(6);
  ASSERT_NE(window, nullptr);
  const Quaternion before = window->Obj3D->Orientation;
  const Picture firstFrame = window->Ozi3DSpace1->frame().copy();

  QTest::keyClick(window, Qt::Key_Q);
  EXPECT_NE(window->Obj3D->Orientation.W, before.W);
  EXPECT_NE(window->Ozi3DSpace1->frame(), firstFrame);

  palette->CheckBox2->setChecked(true);
  const float x = window->Obj3D->Position.X;
  // Goes straight to the palette's key handler. With CheckBox2 ticked the step is a whole unit;
  // with it off, a later test sees a nudge of 0.1.
  palette->Event_KeyDown(QString(QChar(29)));
  EXPECT_FLOAT_EQ(window->Obj3D->Position.X, x + 1.0f);

  QTest::keyClick(window, Qt::Key_Escape);
  settle();
  EXPECT_EQ(frm3DShape::existing(), nullptr);
  EXPECT_FALSE(Module1::IsIn3DMode);
  EXPECT_TRUE(Dialog1::existing()->isVisible());
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  // The flags of a running preview must be down again and Apply disabled, with the picture neither
  // changed nor marked as modified.
  EXPECT_FALSE(palette->CanApply);
  EXPECT_FALSE(palette->didDrag);
  EXPECT_FALSE(palette->didPixMap);
  EXPECT_TRUE(palette->BevelButton1->isEnabled());
  EXPECT_FALSE(palette->PushButton14->isEnabled());
  EXPECT_EQ(palette->OPict, original);
  EXPECT_FALSE(Dialog1::existing()->Modified());
}

TEST_F(ShapePreviewTest, ApplyPutsTheRenderedViewIntoThePictureWithUndo) {
  frm3DShape* window = startPreview(6);
  ASSERT_NE(window, nullptr);
  // A view size other than the document's shows that Apply takes its size from the render and not
  // from the old picture.
  window->resize(120, 90);
  window->move(350, 60);  // clear of the palette
  const Picture render = window->Ozi3DSpace1->GetPicture();
  ASSERT_EQ(render.size(), QSize(120, 90));

  palette->PushButton14->click();
  settle();
  EXPECT_EQ(frm3DShape::existing(), nullptr);
  EXPECT_FALSE(Module1::IsIn3DMode);
  EXPECT_EQ(palette->OPict, render);
  Dialog1* picture = Dialog1::existing();
  EXPECT_TRUE(picture->isVisible());
  // The picture window comes back where the preview stood, sized for the render plus 16 each way:
  // 120 + 16 = 136 and 90 + 16 = 106.
  EXPECT_EQ(picture->pos(), QPoint(350, 60));
  EXPECT_EQ(picture->size(), QSize(136, 106));
  EXPECT_EQ(picture->maximumSize(), QSize(136, 106));
  EXPECT_TRUE(picture->Modified());
  EXPECT_TRUE(palette->CanSave);
  EXPECT_FALSE(palette->CanApply);
  EXPECT_FALSE(palette->didDrag);
  EXPECT_EQ(palette->PushButton1->text(), "Convert");

  palette->mUndo();
  EXPECT_EQ(palette->OPict, original);
  // Undo swaps the two pictures, so a second call brings the render back.
  palette->mUndo();
  EXPECT_EQ(palette->OPict, render);
}

TEST_F(ShapePreviewTest, ViewerHidesTheShapeWindowAndApplyStillTakesTheView) {
  frm3DShape* window = startPreview(6);
  ASSERT_NE(window, nullptr);
  int viewerShown = 0;
  // The lambda refers to a local counter, so the static hook is cleared right after the click.
  Shapes3D::showViewer = [&] { ++viewerShown; };
  palette->PushButton27->click();
  Shapes3D::showViewer = nullptr;
  EXPECT_EQ(viewerShown, 1);
  EXPECT_TRUE(Module1::UseStored3DMF);
  // The preview is hidden but not closed: 3D mode stays on and the window can still render for
  // Apply.
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(Module1::IsIn3DMode);
  // The flag is static and would otherwise carry over into whatever runs next.
  Module1::UseStored3DMF = false;

  const Picture render = window->Ozi3DSpace1->GetPicture();
  palette->PushButton14->click();
  settle();
  EXPECT_EQ(frm3DShape::existing(), nullptr);
  EXPECT_EQ(palette->OPict, render);
  EXPECT_GT(pixelsNotSky(palette->OPict), 100);
}

TEST_F(ShapePreviewTest, ApplyThatCannotRenderChangesNothingAndStaysIn3DMode) {
  frm3DShape* window = startPreview(6);
  ASSERT_NE(window, nullptr);
  const Picture undoBefore = Module1::KeepPict;
  // One side beyond kMaxSide makes the view return a null picture; the assertion below confirms
  // that before Apply is tried.
  window->resize(Picture::kMaxSide + 100, 64);
  ASSERT_TRUE(window->Ozi3DSpace1->GetPicture().isNull());

  palette->PushButton14->click();
  // Gives a wrongly requested deletion the chance to happen, so finding the same window afterwards
  // means it really stayed open.
  settle();
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(frm3DShape::existing(), window);
  EXPECT_TRUE(Module1::IsIn3DMode);
  EXPECT_TRUE(palette->PushButton14->isEnabled());
  EXPECT_EQ(palette->OPict, original);
  EXPECT_EQ(Module1::KeepPict, undoBefore);
  EXPECT_FALSE(Dialog1::existing()->Modified());
}

TEST_F(ShapePreviewTest, BackdropComesWithTheTimerBehindTheShape) {
  // The checkbox and the colour are set before the preview starts, so it opens with the backdrop
  // switched off and this sky.
  palette->CheckBox3->setChecked(false);
  palette->Rectangle5->setFillColor(QColor(10, 20, 30));
  frm3DShape* window = startPreview(6);
  ASSERT_NE(window, nullptr);
  // The backdrop is made by a timer after the preview has opened, so the test waits up to two
  // seconds for it.
  ASSERT_TRUE(TestSupport::waitUntil([&] { return window->bkObj != nullptr; }, 2000));
  // The colour (10, 20, 30) is 0a, 14 and 1e in hexadecimal. The frame is masked because its
  // pixels also carry alpha.
  EXPECT_EQ(window->Ozi3DSpace1->SkyColor(), 0x0a141eu);
  EXPECT_EQ(window->Ozi3DSpace1->frame().row(0)[0] & 0xffffff, 0x0a141eu) << "the preview shows the new sky";
  EXPECT_FALSE(window->bkObj->Visible);
  const int w = window->Ozi3DSpace1->width(), h = window->Ozi3DSpace1->height();
  // Recorded while the backdrop is hidden; the same pixel after it is switched on must be
  // unchanged, since the shape covers it.
  const QRgb centre = window->Ozi3DSpace1->frame().row(h / 2)[w / 2];

  palette->CheckBox3->setChecked(true);
  EXPECT_TRUE(window->bkObj->Visible);
  const Picture& frame = window->Ozi3DSpace1->frame();
  EXPECT_EQ(frame.row(h / 2)[w / 2], centre);
  // The picture hangs below the camera's eye line, wider than the view.
  EXPECT_NE(frame.row(h - 2)[1] & 0xffffff, 0x0a141eu) << "the picture shows behind the shape";
}

TEST_F(ShapePreviewTest, PageHandlersNudgeLightAndSwitchTheShape) {
  frm3DShape* window = startPreview(6);
  ASSERT_NE(window, nullptr);
  // Keeps hold of the first shape after the window has switched to another, so the two can still
  // be told apart below.
  Object3DRef cube = window->Obj3D;
  palette->CheckBox2->setChecked(false);
  palette->PushButton17->click();
  EXPECT_NEAR(cube->Position.Y, 0.1, 1e-6);
  palette->PushButton13->click();
  // One click takes 0.0075 off the scale: 0.5 becomes 0.4925.
  EXPECT_NEAR(cube->Scale(), 0.5 - 0.0075, 1e-6);
  for (int i = 0; i < 20; ++i) palette->PushButton13->click();
  EXPECT_GT(cube->Scale(), 0) << "shrinking stops short of nothing";

  palette->Slider3->setValue(0);
  EXPECT_EQ(window->Ozi3DSpace1->AmbientLight(), 0);
  EXPECT_EQ(window->Ozi3DSpace1->FloodLight(), 0);

  // Answers the colour dialog with black, which must reach the palette's swatch, the view's sky
  // and the frame already drawn.
  Window1::colorDialogHook = [](const QColor&) { return std::optional<QColor>(QColor(0, 0, 0)); };
  ASSERT_FALSE(palette->Rectangle5_MouseDown(1, 1));
  EXPECT_EQ(palette->Rectangle5->FillColor(), QColor(0, 0, 0));
  EXPECT_EQ(window->Ozi3DSpace1->SkyColor(), 0u);
  EXPECT_EQ(window->Ozi3DSpace1->frame().row(0)[0], 0xff000000u);

  palette->PushButton4->click();
  const Vector3D place = cube->Position;
  const Quaternion turn = cube->Orientation;
  // Choosing another shape while a preview is open builds a new object. It stands at the old one's
  // height and with its turn, but its scale is 1 and not the cube's shrunken one.
  palette->PopupMenu1->setCurrentIndex(1);
  EXPECT_EQ(palette->ShapeIndex, 1);
  ASSERT_NE(window->Obj3D, cube);
  EXPECT_EQ(Module1::Stored3DMF, ShapeModel::FillTemplate(Resources::ball(), window->PixMap));
  EXPECT_EQ(window->Obj3D->Position.Y, place.Y);
  EXPECT_EQ(window->Obj3D->Orientation.W, turn.W);
  EXPECT_EQ(window->Obj3D->Orientation.X, turn.X);
  EXPECT_DOUBLE_EQ(window->Obj3D->Scale(), 1.0);
  const auto& members = window->Ozi3DSpace1->Objects()->members();
  // The new shape takes the last place in the group, and the old one must be gone, or both would
  // be drawn.
  EXPECT_EQ(members.back(), window->Obj3D);
  EXPECT_EQ(std::count(members.begin(), members.end(), cube), 0);

  QTemporaryDir folder;
  const QString path = folder.filePath("shape.3dmf");
  // Checks the file name offered to the user and answers with a path in the temporary folder.
  Shapes3D::chooseSave3DMFFile = [&](const QString& proposed) {
    EXPECT_EQ(QFileInfo(proposed).fileName(), "Untitled 3DMF.3dmf");
    return path;
  };
  palette->_mnuSave3DMF_Action();
  Shapes3D::chooseSave3DMFFile = nullptr;
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The file holds the stored model text byte for byte in Latin-1, with its line ends untouched.
  EXPECT_EQ(saved.readAll(), Module1::Stored3DMF.toLatin1());
}

// With no preview open, the choice is only remembered for the next conversion and must not open a
// window.
TEST_F(ShapePreviewTest, ChoosingAShapeWithoutAPreviewOnlyRecordsIt) {
  palette->PopupMenu1->setCurrentIndex(3);
  EXPECT_EQ(palette->ShapeIndex, 3);
  EXPECT_EQ(frm3DShape::existing(), nullptr);
}

TEST_F(ShapePreviewTest, SixSidedCubeEveryFaceLoadsColoursTurnsInvertsAndGreys) {
  frm3DShape* window = startPreview(14);
  ASSERT_NE(window, nullptr);
  // The six-sided cube starts with its own two levels, where the single-picture cube takes both
  // from the slider.
  EXPECT_EQ(window->Ozi3DSpace1->AmbientLight(), 100);
  EXPECT_EQ(window->Ozi3DSpace1->FloodLight(), 80);
  for (int face = 0; face < 6; ++face) {
    EXPECT_EQ(palette->p6SideCube[size_t(face)], original);
    EXPECT_TRUE(palette->Canvas4[face]->isEnabled());
  }
  EXPECT_TRUE(palette->PushButton28->isEnabled());
  EXPECT_GT(pixelsNotSky(window->Ozi3DSpace1->frame()), 100);

  QTemporaryDir folder;
  const QString picturePath = folder.filePath("face.bmp");
  // The left half is coloured and the right half black, so a turned picture can be told from an
  // unturned one.
  ASSERT_TRUE(TestSupport::makePicture(40, 30, [](int x, int) { return x < 20 ? qRgb(200, 100, 50) : qRgb(0, 0, 0); })
                  .image()
                  .save(picturePath));
  QString item;
  // The hook reads the variable by reference, so one hook serves each menu item that act() puts
  // there.
  Window1::faceMenuHook = [&] { return item; };
  Window1::chooseFacePictureFile = [&] { return picturePath; };
  Window1::colorDialogHook = [](const QColor&) { return std::optional<QColor>(QColor(10, 20, 30)); };
  auto act = [&](int face, const char* chosen) {
    item = chosen;
    palette->Canvas4_MouseDown(face, 5, 5);
    // The face keeps one picture, the one the cube shows.
    EXPECT_EQ(window->Obj3D->Material(face).Texture, palette->p6SideCube[size_t(face)]);
  };
  for (int face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    act(face, "Load New Picture");
    // A reference to the face's slot, so each later check sees the result of the step just taken.
    const Picture& picture = palette->p6SideCube[size_t(face)];
    ASSERT_EQ(picture.size(), QSize(40, 30));
    act(face, "Rotate Image");
    ASSERT_EQ(picture.size(), QSize(30, 40));
    // The turned picture is 30 wide, so the old (0, 0) lands in column 29 of row 0. Inverting
    // (200, 100, 50) there gives (55, 155, 205), whose largest channel, 205, is the grey that
    // follows.
    EXPECT_EQ(picture.row(0)[29], qRgb(200, 100, 50)) << "(0, 0) turns to the top right";
    act(face, "Invert");
    EXPECT_EQ(picture.row(0)[29], qRgb(55, 155, 205));
    act(face, "Greyscale");
    EXPECT_EQ(picture.row(0)[29], qRgb(205, 205, 205));
    act(face, "Set to Color");
    EXPECT_EQ(picture.size(), QSize(32, 32));
    EXPECT_EQ(picture.row(31)[31], qRgb(10, 20, 30));
    // Only the faces after this one are compared with the original, since the earlier ones have
    // already been through the same steps.
    for (int other = face + 1; other < 6; ++other) EXPECT_EQ(palette->p6SideCube[size_t(other)], original);
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();

  // Read before the click, because the view is gone once the cube has been applied.
  const QSize viewSize = window->Ozi3DSpace1->size();
  palette->PushButton28->click();
  settle();
  EXPECT_EQ(palette->OPict.size(), viewSize);
  EXPECT_EQ(frm3DShape::existing(), nullptr);
  // Applying lets go of all six face pictures and disables their wells.
  for (int face = 0; face < 6; ++face) {
    EXPECT_TRUE(palette->p6SideCube[size_t(face)].isNull());
    EXPECT_FALSE(palette->Canvas4[face]->isEnabled());
  }
}

TEST_F(ShapePreviewTest, ConvertWithABoxOffThePictureHandsThePaletteBack) {
  palette->CreateThisPicture(TestSupport::makePicture(20, 20, [](int, int) { return qRgb(1, 2, 3); }));
  Dialog1* picture = Dialog1::existing();
  // The box spans x 100 to 110 while the picture is only 20 wide, so none of it lies on the
  // picture.
  picture->StartX = 100;
  picture->oldx = 110;
  picture->xwidth = 10;
  palette->RadioIndex = 6;
  // Puts the palette into the state of a running conversion by hand, so the checks below show that
  // a failed start undoes it.
  palette->PushButton1->setText("Cancel");
  palette->BevelButton1->setEnabled(false);
  palette->Do3DCube();
  EXPECT_EQ(frm3DShape::existing(), nullptr);
  EXPECT_FALSE(Module1::IsIn3DMode);
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_TRUE(palette->BevelButton1->isEnabled());
}

TEST_F(ShapePreviewTest, LoadNewPictureShowsItWholeOnTheCubeAndABrokenFileChangesNothing) {
  frm3DShape* window = startPreview(14);
  ASSERT_NE(window, nullptr);
  QTemporaryDir folder;
  const QString picturePath = folder.filePath("face.bmp");
  // Twice as wide as high, so a picture squeezed into a square would show in its size.
  ASSERT_TRUE(TestSupport::makePicture(200, 100, [](int, int) { return qRgb(250, 0, 0); }).image().save(picturePath));
  const QString brokenPath = folder.filePath("broken.bmp");
  QFile broken(brokenPath);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();

  Window1::faceMenuHook = [] { return QString("Load New Picture"); };
  Window1::chooseFacePictureFile = [&] { return picturePath; };
  palette->Canvas4_MouseDown(3, 1, 1);
  EXPECT_EQ(palette->p6SideCube[3].size(), QSize(200, 100));
  EXPECT_EQ(window->Obj3D->Material(3).Texture, palette->p6SideCube[3]);
  // The well shows it squeezed into its square.
  const Picture well(palette->Canvas4[3]->grab().toImage());
  EXPECT_EQ(well.row(25)[25] & 0xffffff, 0xfa0000u);

  // Turning it afterwards turns the picture the cube shows, not a squeezed copy.
  Window1::faceMenuHook = [] { return QString("Rotate Image"); };
  palette->Canvas4_MouseDown(3, 1, 1);
  // The turn swaps 200 x 100 into 100 x 200, which a copy cut down to the well's square could not
  // give.
  EXPECT_EQ(window->Obj3D->Material(3).Texture.size(), QSize(100, 200));

  Window1::faceMenuHook = [] { return QString("Load New Picture"); };
  Window1::chooseFacePictureFile = [&] { return brokenPath; };
  // Uses a face not touched so far, so that an unchanged picture there is the original. The
  // message names the file without its folder.
  palette->Canvas4_MouseDown(5, 1, 1);
  Window1::chooseFacePictureFile = nullptr;
  EXPECT_EQ(messages, QStringList{"Error opening picture broken.bmp"});
  EXPECT_EQ(palette->p6SideCube[5], original);
}

TEST_F(ShapePreviewTest, Save3DMFOnAFullDiskKeepsTheOldFileAndSaysWhy) {
  VOX_FULL_DISK(disk, 128 * 1024);
  const QString path = disk.path("shape.3dmf");
  Shapes3D::chooseSave3DMFFile = [&](const QString&) { return path; };
  palette->RadioIndex = 6;
  // The first save is small and must succeed, so that there is an old file to keep when the second
  // one fails.
  Module1::Stored3DMF = "3DMetafile ( 1 6 Normal tableofcontents0> )\r";
  palette->_mnuSave3DMF_Action();
  ASSERT_TRUE(messages.isEmpty());
  disk.fill();
  // At 200 KiB the new text is larger than the 128 KiB asked for the disk, so it could not fit
  // even without the filling.
  Module1::Stored3DMF = QString(200 * 1024, 'x');
  palette->_mnuSave3DMF_Action();
  Shapes3D::chooseSave3DMFFile = nullptr;
  ASSERT_EQ(messages.size(), 1);
  // The message carries the system's own reason after the fixed beginning.
  EXPECT_EQ(messages[0], "Unable to save the 3DMF file: No space left on device");
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "3DMetafile ( 1 6 Normal tableofcontents0> )\r");
}

TEST_F(ShapePreviewTest, Save3DMFIsReadBackByThe3DLayerAndAFolderInTheWayIsRefused) {
  frm3DShape* window = startPreview(6);
  ASSERT_NE(window, nullptr);
  QTemporaryDir folder;
  const QString path = folder.filePath("shape.3dmf");
  Shapes3D::chooseSave3DMFFile = [&](const QString&) { return path; };
  palette->_mnuSave3DMF_Action();
  Object3D readBack;
  // Reads the file with the 3D layer instead of comparing text, so the saved model is shown to be
  // usable.
  ASSERT_TRUE(readBack.AddShapeFromFile(path)) << readBack.lastError().toStdString();
  // The cube: one mesh of 12 triangles over 24 points, the picture as its
  // texture, every pixel's colour kept.
  ASSERT_EQ(readBack.TrimeshCount(), 1);
  // Each of the six faces has four points of its own, 6 x 4 = 24, and two triangles, 6 x 2 = 12.
  EXPECT_EQ(readBack.Trimesh(0)->VertexCount(), 24);
  EXPECT_EQ(readBack.Trimesh(0)->TriangleCount(), 12);
  const Picture& texture = readBack.Material(0).Texture;
  ASSERT_EQ(texture.size(), original.size());
  for (int y = 0; y < texture.Height(); ++y)
    for (int x = 0; x < texture.Width(); ++x)
      ASSERT_EQ(texture.row(y)[x] & 0xffffff, original.row(y)[x] & 0xffffff) << x << "," << y;
  EXPECT_TRUE(messages.isEmpty());

  // A folder where the file should be: nothing is written, the user is told.
  const QString taken = folder.filePath("taken.3dmf");
  // The save has to fail, because the chosen path is already a directory.
  ASSERT_TRUE(QDir().mkdir(taken));
  Shapes3D::chooseSave3DMFFile = [&](const QString&) { return taken; };
  palette->_mnuSave3DMF_Action();
  Shapes3D::chooseSave3DMFFile = nullptr;
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Unable to save the 3DMF file: ")) << messages[0].toStdString();
  EXPECT_TRUE(QFileInfo(taken).isDir());
  // The listing takes in files and not folders, so only the first save's file may appear; a
  // leftover from the refused one would be a second entry.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"shape.3dmf"}) << "no temporary file left";
}
