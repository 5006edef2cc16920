// The flag window and the palette's flag page: opening in the picture
// window's place, the model text, the ticks, the camera keys, the page's
// sliders and swatches, Apply Normal and Apply Anaglyph with undo, Cancel.
#include <QKeyEvent>

#include "app/Resources.h"
#include "flag/Flag.h"
#include "flag/FlagScene.h"
#include "FlagTestFixture.h"

namespace {
// Each axis is checked on its own, so a failure names every axis that is off. A tolerance of 0
// demands exact equality, which suits positions that are set rather than computed.
void expectNear(const Vector3D& actual, const Vector3D& expected, double tolerance = 0.01) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

// The test's bool adds 1 or 0 for each pixel, so the result lies between 0 and width times height.
int countPixels(const Picture& picture, const std::function<bool(QRgb)>& test) {
  int count = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) count += test(picture.row(y)[x]);
  return count;
}
}  // namespace

TEST_F(FlagTest, ConvertOpensTheFlagInThePictureWindowsPlace) {
  // Opening the document here keeps startFlag() from opening its own 120 x 80 one. Both sides are
  // multiples of 8, so the texture checked below keeps the full 600 x 400.
  openDocument(600, 400);
  Dialog1* picture = Dialog1::existing();
  // The picture window is 16 larger each way than the flag view that replaces it: 416 x 316
  // becomes 400 x 300 at the same position.
  picture->resize(416, 316);
  picture->move(40, 30);
  frmFlag* window = startFlag();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(picture->isVisible());
  EXPECT_EQ(window->pos(), QPoint(40, 30));
  EXPECT_EQ(window->size(), QSize(400, 300));
  EXPECT_EQ(window->view->size(), QSize(400, 300));
  EXPECT_EQ(window->windowTitle(), "Animated Flag");
  EXPECT_TRUE(Module1::IsIn3DMode);
  EXPECT_EQ(palette->PushButton1->text(), "Cancel");
  EXPECT_FALSE(palette->BevelButton1->isEnabled());
  EXPECT_FALSE(palette->GroupBox2->isEnabled());
  for (QWidget* control : std::initializer_list<QWidget*>{palette->PushButton20, palette->PushButton21,
                                                          palette->PushButton26, palette->StaticText63,
                                                          palette->StaticText64, palette->Rectangle13,
                                                          palette->Rectangle14})
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

  // The camera 160 in front of (60, 150, 0), looking along -Z at the flag.
  const Element3D& camera = *window->view->Camera();
  expectNear(camera.Position, Vector3D(60, 150, 160));
  // The camera's own +Z is its viewing direction. Turned by its orientation it must come out as
  // the unit vector along the world's -Z, hence the tighter tolerance.
  expectNear(camera.Orientation.Transform(Vector3D(0, 0, 1)), Vector3D(0, 0, -1), 1e-4);
  EXPECT_EQ(window->view->AmbientLight(), 100);
  EXPECT_EQ(window->view->FieldOfView(), 75);

  ASSERT_NE(window->tm, nullptr);
  // The cloth has 13 columns of 9 points, 117 in all, and three spare points make 120. Its 12 x 8
  // cells of two triangles each give the 192 below.
  EXPECT_EQ(window->tm->VertexCount(), 120);
  EXPECT_EQ(window->tm->TriangleCount(), 192);
  EXPECT_EQ(window->tm->Material.Texture.size(), QSize(600, 400));
  EXPECT_FLOAT_EQ(window->tm->Scale(), 1.75f);
  expectNear(window->tm->Position, Vector3D(-40, 125, 0), 0);
  expectNear(window->mFlagObj->Position, Vector3D(15, 185, 0), 0);

  // The cloth shows the picture: red and blue both on screen.
  window->Timer1_Action();
  const Picture& frame = window->view->frame();
  // The document's colours are 230 in one channel and 0 in the others. Ranges instead of exact
  // values leave room for shading, and 500 is a small share of the view's 120000 pixels.
  EXPECT_GT(countPixels(frame, [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90; }), 500);
  EXPECT_GT(countPixels(frame, [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 90 && qGreen(p) < 90; }), 500);
  EXPECT_EQ(palette->OPict, original);
}

TEST_F(FlagTest, ConvertWithoutSelectionShowsAMessageAndStaysOut) {
  openDocument();
  // openDocument() has selected everything, so the selection must be undone before converting.
  // startFlag() does not select again, since the document is already open.
  palette->_mnuDeselect_Action();
  Dialog1* picture = Dialog1::existing();
  picture->StartX = picture->StartY = picture->oldx = picture->oldy = 0;
  // Negative sizes and a minimum of 32000 above a maximum of 0 describe bounds that hold no pixel
  // at all.
  picture->xwidth = picture->yheight = -1;
  picture->MinX = picture->MinY = 32000;
  picture->MaxX = picture->MaxY = 0;
  // With no window opened, existing() gives null, and startFlag() hands that back without touching
  // a timer.
  EXPECT_EQ(startFlag(), nullptr);
  EXPECT_EQ(messages.size(), 1);
  EXPECT_FALSE(Module1::IsIn3DMode);
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_TRUE(palette->BevelButton1->isEnabled());
}

// The box is stretched over a texture of the document's size, each side
// brought down to a multiple of 8; a side shorter than 8 keeps its length.
TEST_F(FlagTest, TextureHasTheDocumentsSizeInStepsOfEight) {
  // 97 is 12 * 8 + 1 and comes down to 96; 57 is 7 * 8 + 1 and comes down to 56. The sides are
  // treated separately: in 8 x 1 below, the 8 is already a multiple and the 1 is too short to
  // reduce.
  EXPECT_EQ(FlagScene::TextureSize({97, 57}), QSize(96, 56));
  EXPECT_EQ(FlagScene::TextureSize({5, 3}), QSize(5, 3));
  EXPECT_EQ(FlagScene::TextureSize({8, 1}), QSize(8, 1));

  // The green block covers columns 10 to 29 and rows 5 to 34, exactly the rectangle given to
  // MakeTexture below.
  const Picture document = TestSupport::makePicture(97, 57, [](int x, int y) {
    return x >= 10 && x < 30 && y >= 5 && y < 35 ? qRgb(0, 200, 0) : qRgb(90, 90, 90);
  });
  const Picture texture = FlagScene::MakeTexture(document, QRect(10, 5, 20, 30));
  ASSERT_EQ(texture.size(), QSize(96, 56));
  // All 5376 pixels must be pure green. A box off by one, or a stretch that blends in pixels from
  // outside it, would bring grey into the edges and lower the count.
  EXPECT_EQ(countPixels(texture, [](QRgb p) { return p == qRgb(0, 200, 0); }), 96 * 56);

  const Picture tiny = TestSupport::makePicture(5, 3, [](int, int) { return qRgb(1, 2, 3); });
  EXPECT_EQ(FlagScene::MakeTexture(tiny, QRect(0, 0, 5, 3)).size(), QSize(5, 3));

  openDocument(5, 3);
  frmFlag* window = startFlag();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->tm->Material.Texture.size(), QSize(5, 3));
  // No value is checked after this tick; it is here so that a texture smaller than 8 on both sides
  // is also drawn once.
  window->Timer1_Action();
}

TEST_F(FlagTest, ModelTextHoldsTheHundredTwentyPointLines) {
  const FlagScene::PointArrays points = FlagScene::OpeningPoints();
  const QString lines = FlagScene::doExtraStrings(points);
  const QStringList split = lines.split(QChar(13));
  // Every one of the 120 lines ends in a carriage return, so splitting leaves an empty 121st
  // piece.
  ASSERT_EQ(split.size(), 121);
  EXPECT_TRUE(split.last().isEmpty());
  const std::vector<std::pair<int, QString>> expected = {{1, "0 80 0"},     {2, "0 70 0"},    {9, "0 0 0"},
                                                         {10, "10 80 0"},   {117, "120 0 0"}, {118, "130 80 0"},
                                                         {120, "130 60 0"}};
  for (const auto& [line, text] : expected) EXPECT_EQ(split[line - 1], text) << line;

  const QString text = FlagScene::FlagModelText(Resources::FlagTop(), Resources::FlagBottom(), points);
  EXPECT_TRUE(text.startsWith(Resources::FlagTop() + "0 80 0\r"));
  EXPECT_TRUE(text.endsWith(Resources::FlagBottom() + ")))"));
  Object3D model;
  ASSERT_TRUE(model.AddShapeFromString(text)) << model.lastError().toStdString();
  EXPECT_EQ(model.Trimesh(0)->VertexCount(), 120);
}

// A tick steps the cloth and copies it into the mesh in place: point
// c * 9 + r is particle (r, c); the three spare points stay.
TEST_F(FlagTest, EveryTickMovesTheMeshInPlace) {
  frmFlag* window = startFlag();
  ASSERT_NE(window, nullptr);
  // The address is kept to show after the tick that the same mesh object is still in use, while
  // the positions below are copied so they can be compared.
  const Trimesh* mesh = window->tm.get();
  const std::vector<Vector3D> before = window->tm->VertexPositions;
  window->Timer1_Action();
  EXPECT_EQ(window->tm.get(), mesh);
  const std::vector<Vector3D> first = window->tm->VertexPositions;
  EXPECT_NE(first, before);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 13; ++c) EXPECT_EQ(first[size_t(c * 9 + r)], window->cloth.particle(r, c).vPosition);
  // These two pin the order without the loop's formula: index 9 starts the second column, and
  // index 8 is the foot of the first. The cloth ends at 12 * 9 + 8 = 116, so the spare points
  // begin at 117.
  EXPECT_EQ(first[9], window->cloth.particle(0, 1).vPosition);
  EXPECT_EQ(first[8], window->cloth.particle(8, 0).vPosition);
  EXPECT_EQ(first[117], Vector3D(130, 80, 0));
  EXPECT_EQ(first[118], Vector3D(130, 70, 0));
  EXPECT_EQ(first[119], Vector3D(130, 60, 0));

  // The copy keeps the first frame's pixels apart from the view, which draws again on the next
  // tick.
  const Picture firstFrame = window->view->frame().copy();
  window->Timer1_Action();
  EXPECT_NE(window->tm->VertexPositions, first);
  EXPECT_NE(window->view->frame(), firstFrame);
}

TEST_F(FlagTest, ArrowKeysOrbitTheCamera) {
  frmFlag* window = startFlag();
  ASSERT_NE(window, nullptr);
  // This is a reference to the live camera, so each check below reads the place the last key gave
  // it.
  const Element3D& camera = *window->view->Camera();
  auto looksAtCentre = [&] {
    Vector3D toCentre = Vector3D(60, 150, 0).Minus(camera.Position);
    toCentre.Normalize();
    expectNear(camera.Orientation.Transform(Vector3D(0, 0, 1)), toCentre, 1e-3);
  };

  EXPECT_FALSE(window->Event_KeyDown(QString(QChar(30))));
  // Character 30 raises the camera by 0.1 radian on a circle of radius 160: Y is 150 + 160 * sin
  // 0.1 = 165.97 and Z is 160 * cos 0.1 = 159.20.
  expectNear(camera.Position, Vector3D(60, 165.97, 159.20));
  looksAtCentre();

  // Character 31 first takes back the step up, so that the step left by character 28 starts from
  // the opening place: X is 60 - 15.97 = 44.03 with Y at 150 again.
  EXPECT_FALSE(window->Event_KeyDown(QString(QChar(31))));
  EXPECT_FALSE(window->Event_KeyDown(QString(QChar(28))));
  expectNear(camera.Position, Vector3D(44.03, 150, 159.20));
  looksAtCentre();

  const Vector3D place = camera.Position;
  EXPECT_FALSE(window->Event_KeyDown("q"));
  EXPECT_EQ(camera.Position, place);

  // Past the top nothing stops it: it circles on over mPOI.
  for (int press = 0; press < 16; ++press) window->Event_KeyDown(QString(QChar(30)));
  // Sixteen steps of 0.1 make 1.6, just past a quarter turn of about 1.571. The camera is then
  // slightly over the top and still well above the centre's height.
  EXPECT_GT(window->orbit.mCamLatitude, M_PI / 2);
  EXPECT_GT(camera.Position.Y, 150);

  // This press goes through Qt's key events instead of calling the handler directly. It undoes the
  // earlier step left, which brings the longitude back to minus a quarter turn.
  QTest::keyClick(window, Qt::Key_Right);
  EXPECT_NEAR(window->orbit.mCamLongitude, -1.5707963268, 1e-9);
}

// The flag starts as the page shows it: the sliders' wind and gravity and
// the swatches' colours, not the defaults.
TEST_F(FlagTest, FlagOpensWithThePagesSettingsAndFollowsThem) {
  // The settings must be made before startFlag(), because the first half of the test is about what
  // the flag takes over on opening.
  palette->Slider12->setValue(50);
  palette->Slider13->setValue(0);
  palette->Rectangle13->setFillColor(QColor(0x102030));
  palette->Rectangle14->setFillColor(QColor(0x405060));
  frmFlag* window = startFlag();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->cloth.params.gWindFactor, 50.0f);
  EXPECT_EQ(window->cloth.params.gGravity, 0.0f);
  EXPECT_EQ(window->view->SkyColor(), 0x102030u);
  EXPECT_EQ(window->mFlagObj->Material(0).DiffuseColor, 0x405060u);

  palette->Slider12->setValue(150);
  palette->Slider13->setValue(200);
  EXPECT_EQ(window->cloth.params.gWindFactor, 150.0f);
  // Wind takes the slider's value as it is, while gravity is scaled and negative, pulling down: 0
  // gives 0 and 200 gives about -64.348.
  EXPECT_EQ(window->cloth.params.gGravity, -64.3479995727539f);

  // The hook stands in for the colour dialog: a colour means it was accepted, and the empty
  // optional further down means it was cancelled.
  Window1::colorDialogHook = [](const QColor&) { return std::optional<QColor>(QColor(0x00ff00)); };
  palette->Rectangle13_MouseDown(1, 1);
  EXPECT_EQ(palette->Rectangle13->FillColor(), QColor(0x00ff00));
  EXPECT_EQ(window->view->SkyColor(), 0x00ff00u);
  // The top left pixel is sky. No tick comes between the choice and this check, so choosing a
  // colour must itself redraw the frame.
  EXPECT_EQ(window->view->frame().row(0)[0], 0xff00ff00u);
  palette->Rectangle14_MouseDown(1, 1);
  EXPECT_EQ(window->mFlagObj->Material(0).DiffuseColor, 0x00ff00u);

  Window1::colorDialogHook = [](const QColor&) { return std::optional<QColor>(); };
  palette->Rectangle13_MouseDown(1, 1);
  EXPECT_EQ(window->view->SkyColor(), 0x00ff00u);

  EXPECT_TRUE(palette->StaticText63_MouseDown(1, 1));
  palette->StaticText63_MouseUp(1, 1);
  EXPECT_EQ(palette->Rectangle13->FillColor(), QColor(0xA8DAEA));
  EXPECT_EQ(window->view->SkyColor(), 0xA8DAEAu);
  EXPECT_TRUE(palette->StaticText64_MouseDown(1, 1));
  palette->StaticText64_MouseUp(1, 1);
  EXPECT_EQ(palette->Rectangle14->FillColor(), QColor(0xC0AD66));
  EXPECT_EQ(window->mFlagObj->Material(0).DiffuseColor, 0xC0AD66u);
}

TEST_F(FlagTest, CancelClosesTheFlagAndLeavesThePictureAlone) {
  frmFlag* window = startFlag();
  ASSERT_NE(window, nullptr);
  window->Timer1_Action();
  // While the flag is open, PushButton1 reads "Cancel", so the button that started the conversion
  // now ends it.
  palette->PushButton1->click();
  settle();
  EXPECT_EQ(frmFlag::existing(), nullptr);
  EXPECT_FALSE(Module1::IsIn3DMode);
  EXPECT_TRUE(Dialog1::existing()->isVisible());
  EXPECT_EQ(palette->OPict, original);
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_TRUE(palette->BevelButton1->isEnabled());
  EXPECT_FALSE(palette->PushButton20->isEnabled());
  EXPECT_FALSE(palette->PushButton26->isEnabled());
  EXPECT_FALSE(palette->Rectangle13->isEnabled());
}

TEST_F(FlagTest, ApplyNormalPutsTheViewIntoThePictureWithUndo) {
  frmFlag* window = startFlag();
  ASSERT_NE(window, nullptr);
  window->resize(300, 200);
  window->move(350, 60);  // clear of the palette
  window->Timer1_Action();
  // The timer is held, so neither cloth nor camera moves between this render and the one made by
  // the click, and the two can be compared exactly.
  const Picture render = window->view->GetPicture();

  palette->PushButton20->click();
  settle();
  EXPECT_EQ(frmFlag::existing(), nullptr);
  EXPECT_FALSE(Module1::IsIn3DMode);
  EXPECT_EQ(palette->OPict, render);
  Dialog1* picture = Dialog1::existing();
  EXPECT_TRUE(picture->isVisible());
  EXPECT_EQ(picture->pos(), QPoint(350, 60));
  // The picture window is again 16 larger each way than the view it replaces: 300 x 200 gives 316
  // x 216.
  EXPECT_EQ(picture->size(), QSize(316, 216));
  EXPECT_EQ(picture->maximumSize(), QSize(316, 216));
  EXPECT_TRUE(picture->Modified());
  EXPECT_TRUE(palette->CanSave);
  EXPECT_FALSE(palette->CanApply);
  EXPECT_FALSE(palette->didDrag);
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_FALSE(palette->PushButton20->isEnabled());
  EXPECT_FALSE(palette->PushButton21->isEnabled());
  EXPECT_TRUE(palette->BevelButton1->isEnabled());

  palette->mUndo();
  EXPECT_EQ(palette->OPict, original);
  // A second undo swaps the render back in, so undo works here as a switch between two states.
  palette->mUndo();
  EXPECT_EQ(palette->OPict, render);
}

// Red from the camera's own view, green and blue from the view 6 units to
// its right: the red/cyan convention of the program's other stereo
// pictures, where red is the left eye's.
TEST_F(FlagTest, ApplyAnaglyphMixesTheLeftAndRightViews) {
  const Picture red = TestSupport::makePicture(2, 1, [](int x, int) { return x ? qRgb(10, 20, 30) : qRgb(255, 0, 0); });
  const Picture blue = TestSupport::makePicture(2, 1, [](int x, int) { return x ? qRgb(10, 20, 30) : qRgb(0, 0, 255); });
  const Picture mixed = FlagScene::AnaglyphMix(red, blue);
  // Red comes from the first picture, green and blue from the second, so red and blue mix to
  // magenta. The second pixel is the same in both and passes through unchanged.
  EXPECT_EQ(mixed.row(0)[0], 0xffff00ffu);
  EXPECT_EQ(mixed.row(0)[1], 0xff0a141eu);
  // Swapped, the first picture has no red and the second has no green or blue, which leaves black.
  // This fixes the order of the arguments; pictures of different sizes give a null result below.
  EXPECT_EQ(FlagScene::AnaglyphMix(blue, red).row(0)[0], 0xff000000u);
  EXPECT_TRUE(FlagScene::AnaglyphMix(red, Picture(3, 1)).isNull());

  // The right eye stands about 6 units to the camera's right (its own -X),
  // looking the same way.
  Object3D eye;
  FlagScene::Orbit orbit;
  FlagScene::UpdateCamera(eye, orbit);
  const Vector3D left = eye.Position;
  const Vector3D ahead = eye.Orientation.Transform(Vector3D(0, 0, 1));
  FlagScene::MoveToRightEye(eye);
  // The camera looks along the world's -Z, so its own -X is the world's +X, and the step shows as
  // +6 in X.
  expectNear(eye.Position.Minus(left), Vector3D(6, 0, 0), 0.01);
  expectNear(eye.Orientation.Transform(Vector3D(0, 0, 1)), ahead, 1e-4);

  frmFlag* window = startFlag();
  ASSERT_NE(window, nullptr);
  window->resize(200, 150);
  window->Timer1_Action();
  const Picture own = window->view->GetPicture();
  Element3D& camera = *window->view->Camera();
  const Vector3D place = camera.Position;
  FlagScene::MoveToRightEye(camera);
  const Picture moved = window->view->GetPicture();
  // Position and orientation are both put back, or the click would take its left view from the
  // camera already moved to the right.
  camera.Position = place;
  FlagScene::UpdateCamera(camera, window->orbit);

  palette->PushButton21->click();
  settle();
  EXPECT_EQ(frmFlag::existing(), nullptr);
  EXPECT_EQ(palette->OPict, FlagScene::AnaglyphMix(own, moved));
  // If both views were the same, their mix would equal either one, so this shows that the second
  // eye really did move.
  EXPECT_NE(palette->OPict, own);
  EXPECT_TRUE(Dialog1::existing()->Modified());
  palette->mUndo();
  EXPECT_EQ(palette->OPict, original);
}

// A view too large to render: a message, and the flag goes on as it was,
// its timer held while the message shows and running again after.
TEST_F(FlagTest, ApplyThatCannotRenderChangesNothingAndTheFlagWavesOn) {
  frmFlag* window = startFlag();
  ASSERT_NE(window, nullptr);
  // startFlag() stopped the timer, and this test is about whether it runs, so it is started again.
  window->Timer1->start();
  window->resize(Picture::kMaxSide + 100, 64);
  // It starts as true so that the check below also fails if the message hook is never called.
  bool timerRanDuringMessage = true;
  Module1::messageBoxHook = [&](const QString& message, int) {
    messages << message;
    timerRanDuringMessage = window->Timer1->isActive();
  };
  palette->PushButton20->click();
  settle();
  EXPECT_EQ(messages.size(), 1);
  EXPECT_FALSE(timerRanDuringMessage);
  EXPECT_TRUE(window->Timer1->isActive());
  // settle() has already carried out any pending deletion, so finding the same window here shows
  // that it was not closed.
  EXPECT_EQ(frmFlag::existing(), window);
  EXPECT_TRUE(Module1::IsIn3DMode);
  EXPECT_EQ(palette->OPict, original);
  EXPECT_FALSE(Dialog1::existing()->Modified());
  window->Timer1->stop();
}
