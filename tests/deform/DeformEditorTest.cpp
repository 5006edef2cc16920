// The deform editor's model without its window: the grid, the surface text,
// the tiles, deform and undo, the keys and the mouse marking.
#include <gtest/gtest.h>

#include "DeformTestSupport.h"
#include "deform/SurfaceText.h"
#include "support/TestSupport.h"

using namespace Deform;
using DeformTest::Scene;

namespace {

void expectAt(const Vector3D& actual, double x, double y, double z) {
  EXPECT_EQ(actual.X, float(x));
  EXPECT_EQ(actual.Y, float(y));
  EXPECT_EQ(actual.Z, float(z));
}

// The looks of all tiles, for before/after comparisons.
std::vector<int> looks(const DeformEditor& editor) {
  std::vector<int> all;
  for (int i = 1; i <= kPoints; ++i) all.push_back(editor.look(i));
  return all;
}

int countLook(const DeformEditor& editor, int look) {
  int count = 0;
  for (int i = 1; i <= kPoints; ++i) count += editor.look(i) == look;
  return count;
}

}  // namespace

TEST(DeformEditor, OpensOnTheFlatGridWithTilesInFrontAndTheCameraAt1400) {
  Scene scene;
  const DeformEditor& editor = *scene.editor;
  struct Point { int index, x, y; };
  for (const Point& p : {Point{1, -256, -256}, Point{33, -256, 256}, Point{34, -240, -256}, Point{545, 0, 0},
                         Point{1089, 256, 256}}) {
    EXPECT_EQ(editor.grid().x[size_t(p.index)], p.x) << p.index;
    EXPECT_EQ(editor.grid().y[size_t(p.index)], p.y) << p.index;
    EXPECT_EQ(editor.grid().z[size_t(p.index)], 0) << p.index;
  }
  expectAt(editor.objj(1)->Position, -499.2, -499.2, 20);
  expectAt(editor.objj(545)->Position, 0, 0, 20);
  expectAt(editor.objj(1089)->Position, 499.2, 499.2, 20);
  for (int tile : {1, 545, 1089}) {
    EXPECT_EQ(editor.look(tile), Unselected);
    EXPECT_DOUBLE_EQ(editor.objj(tile)->Scale(), 20.0);
    EXPECT_EQ(editor.objj(tile)->ShapeCount(), 3);
  }
  const Object3D& camera = *scene.view.Camera();
  EXPECT_NEAR(camera.Position.X, 0, 1e-3);
  EXPECT_NEAR(camera.Position.Y, 0, 1e-3);
  EXPECT_NEAR(camera.Position.Z, 1400, 1e-3);
  // Scene order: surface, camera reference, tiles; the group leaves the
  // camera reference out.
  const auto& objects = scene.view.Objects()->members();
  ASSERT_EQ(objects.size(), size_t(kPoints + 2));
  EXPECT_EQ(objects[0], editor.surface());
  EXPECT_EQ(objects[1], editor.objj(0));
  EXPECT_EQ(objects[2], editor.objj(1));
  EXPECT_EQ(editor.group()->Count(), kPoints + 1);
  EXPECT_DOUBLE_EQ(editor.surface()->Scale(), 2.0);
  EXPECT_EQ(scene.view.AmbientLight(), 80);
  ASSERT_EQ(editor.surface()->ShapeCount(), 1);
  EXPECT_EQ(editor.surface()->Trimesh(0)->VertexCount(), kPoints);
}

TEST(DeformEditor, TilesShareTheirLooksAndPlaceByTheTileFormula) {
  Scene scene;
  // Clones share the three shapes: one tile's look is the template's.
  EXPECT_EQ(scene.editor->objj(1)->Trimesh(0), scene.editor->objj(2)->Trimesh(0));
  expectAt(tilePosition(0, 0, -10), 0, 0, 0);
  expectAt(tilePosition(0, 0, 5), 0, 0, 30);
  expectAt(tilePosition(0, 0, 500), 0, 0, 1020);
}

TEST(DeformEditor, VertexListAndSurfaceTextHaveTheirExactForm) {
  Scene scene;
  const QByteArray vertices = VertexText(scene.editor->grid());
  EXPECT_TRUE(vertices.startsWith("\t\t# vertices\r\t\t\t -256 -256 0\r\t\t\t -256 -240 0\r"));
  EXPECT_TRUE(vertices.endsWith("\r\t\t\t 256 256 0"));
  EXPECT_EQ(vertices.count('\r'), kPoints);

  const SurfaceText& text = scene.editor->surfaceText();
  EXPECT_EQ(text.entry(1), Resources::kelstop().toLatin1());
  EXPECT_EQ(text.entry(2), vertices);
  EXPECT_EQ(text.entry(3), Resources::bot().toLatin1());
  EXPECT_EQ(text.entry(4), QByteArray("1 1 4 32 RGB32 BigEndian BigEndian 0x00000000 ))))"));
  EXPECT_EQ(scene.editor->sss(), text.entry(1) + text.entry(2) + text.entry(3) + text.entry(4));

  // A 1 x 1 black picture: its own header line, one pixel line, an empty
  // line, then the four closing brackets.
  scene.editor->setTexture(TestSupport::makePicture(1, 1, [](int, int) { return qRgb(0, 0, 0); }));
  EXPECT_EQ(text.entry(4), QByteArray("1 1 4 32 RGB32 BigEndian BigEndian\r0x00000000\r\r))))"));
  EXPECT_EQ(scene.editor->sss(), text.entry(1) + text.entry(2) + text.entry(3) + text.entry(4));

  // 3 x 2: header numbers and the pixels row by row, digits as two upper
  // case hexadecimal digits each.
  scene.editor->setTexture(TestSupport::makePicture(3, 2, [](int x, int y) { return qRgb(10 * x, 255, y); }));
  EXPECT_EQ(text.entry(4), QByteArray("3 2 12 32 RGB32 BigEndian BigEndian\r"
                                      "0x0000FF00\r0x000AFF00\r0x0014FF00\r"
                                      "0x0000FF01\r0x000AFF01\r0x0014FF01\r\r))))"));
}

TEST(DeformEditor, SetTextureTexturesTheSurfaceAndUnselectsEveryTile) {
  Scene scene;
  scene.editor->selectAll(true);
  const Picture picture = TestSupport::makePicture(8, 6, [](int x, int) { return x < 4 ? qRgb(200, 0, 0) : qRgb(0, 0, 200); });
  int lastRow = -1;
  scene.editor->setTexture(picture, [&](int row, int) { lastRow = row; });
  EXPECT_EQ(lastRow, -1) << "fewer than 15 rows move no progress";
  EXPECT_EQ(countLook(*scene.editor, Unselected), kPoints);
  ASSERT_EQ(scene.editor->surface()->ShapeCount(), 1);
  const Picture& texture = scene.editor->surface()->Material(0).Texture;
  ASSERT_EQ(texture.size(), QSize(8, 6));
  EXPECT_EQ(texture.row(0)[0] & 0xffffff, 0xC80000u);
  EXPECT_EQ(texture.row(5)[7] & 0xffffff, 0x0000C8u);
}

TEST(DeformEditor, DeformMovesTheSelectedVertexAndItsTileOnly) {
  Scene scene;
  DeformEditor& editor = *scene.editor;
  const Grid before = editor.grid();
  editor.setLook(1, Selected);
  // X slider 10, Y slider 20 (applied negated), Z slider -30.
  EXPECT_TRUE(editor.deform(10, -20, -30, true));
  EXPECT_EQ(editor.grid().x[1], -246);
  EXPECT_EQ(editor.grid().y[1], -276);
  EXPECT_EQ(editor.grid().z[1], -30);
  expectAt(editor.objj(1)->Position, 1.95 * -246, 1.95 * -276, -40);
  EXPECT_EQ(editor.objj(1)->Position.X, -479.7f);
  EXPECT_EQ(editor.objj(1)->Position.Y, -538.2f);
  for (int i = 2; i <= kPoints; ++i) {
    ASSERT_EQ(editor.grid().x[size_t(i)], before.x[size_t(i)]);
    ASSERT_EQ(editor.grid().z[size_t(i)], 0);
  }
  expectAt(editor.objj(2)->Position, -499.2, 1.95 * -240, 20);
  EXPECT_EQ(editor.look(1), Unselected);
  EXPECT_TRUE(editor.CanUndo());
  EXPECT_TRUE(editor.surfaceText().entry(2).startsWith("\t\t# vertices\r\t\t\t -246 -276 -30\r"));
  EXPECT_EQ(editor.surface()->Trimesh(0)->VertexPositions[0].Z, -30.0f);
}

TEST(DeformEditor, UndoRestoresTheSurfaceOnceAndEveryRebuildReplacesTheShape) {
  Scene scene;
  DeformEditor& editor = *scene.editor;
  editor.setTexture(TestSupport::makePicture(16, 16, [](int x, int y) { return qRgb(x * 16, y * 16, 0); }));
  const QByteArray text = editor.sss();
  const std::vector<Vector3D> places = editor.tilePositions();
  EXPECT_FALSE(editor.undo()) << "nothing to undo in a new editor";

  editor.selectAll(true);
  editor.deform(5, 5, 100, true);
  editor.setLook(7, Selected);
  EXPECT_NE(editor.sss(), text);
  EXPECT_EQ(editor.surface()->ShapeCount(), 1);
  EXPECT_EQ(editor.surface()->Material(0).Texture.size(), QSize(16, 16));

  EXPECT_TRUE(editor.undo());
  EXPECT_EQ(editor.grid(), Grid::flat());
  EXPECT_EQ(editor.sss(), text);
  EXPECT_EQ(editor.tilePositions(), places);
  EXPECT_EQ(editor.look(7), Unselected) << "undo unselects, it does not move the new selection";
  EXPECT_EQ(editor.surface()->ShapeCount(), 1);
  EXPECT_EQ(editor.surface()->Material(0).Texture.size(), QSize(16, 16));
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_FALSE(editor.undo());
}

// Mended: a deform that moves nothing keeps the undo step of the last one
// that did.
TEST(DeformEditor, DeformThatMovesNothingKeepsTheUndoStep) {
  Scene scene;
  DeformEditor& editor = *scene.editor;
  editor.setLook(545, Selected);
  editor.deform(0, 0, 40, true);
  const Grid deformed = editor.grid();
  const QByteArray text = editor.sss();

  EXPECT_FALSE(editor.deform(0, 0, 40, true)) << "nothing selected";
  editor.setLook(3, Selected);
  EXPECT_FALSE(editor.deform(0, 0, 0, true)) << "all offsets 0";
  EXPECT_EQ(editor.look(3), Unselected);
  EXPECT_EQ(editor.grid(), deformed);
  EXPECT_EQ(editor.sss(), text);

  EXPECT_TRUE(editor.undo());
  EXPECT_EQ(editor.grid(), Grid::flat());
}

// Mended: after the keys moved and turned the model, a deform puts the
// pushed tiles on their vertices of the moved model, and undo puts every
// tile back there.
TEST(DeformEditor, DeformAfterKeysPlacesTilesOnTheMovedModel) {
  Scene scene;
  DeformEditor& editor = *scene.editor;
  for (const char* key : {"\x1d", "\x1d", "\x1e", ".", "q", "z", "A"}) editor.movement(QString::fromLatin1(key), true);
  const Group3D& group = *editor.group();
  auto onModel = [&](int x, int y, int z) { return group.Orientation.Transform(tilePosition(x, y, z)).Plus(group.Position); };
  auto near = [](const Vector3D& a, const Vector3D& b) {
    return std::abs(a.X - b.X) < 0.1 && std::abs(a.Y - b.Y) < 0.1 && std::abs(a.Z - b.Z) < 0.1;
  };
  ASSERT_TRUE(near(editor.objj(100)->Position, onModel(editor.grid().x[100], editor.grid().y[100], 0)));

  editor.setLook(545, Selected);
  editor.deform(16, 0, 50, true);
  EXPECT_TRUE(near(editor.objj(545)->Position, onModel(16, 0, 50)));
  EXPECT_EQ(editor.objj(545)->Orientation.W, group.Orientation.W);
  // The model keeps where the keys put it.
  EXPECT_FLOAT_EQ(group.Position.X, 20);
  EXPECT_FLOAT_EQ(group.Position.Y, 10);
  EXPECT_FLOAT_EQ(group.Position.Z, 10);

  editor.undo();
  for (int i : {1, 545, 1089}) EXPECT_TRUE(near(editor.objj(i)->Position, onModel(editor.grid().x[size_t(i)], editor.grid().y[size_t(i)], 0))) << i;
}

TEST(DeformEditor, KeysMoveAndTurnTheModelBySmallOrLargeSteps) {
  Scene scene;
  DeformEditor& editor = *scene.editor;
  const Group3D& group = *editor.group();
  editor.movement(QString(QChar(29)), false);
  EXPECT_FLOAT_EQ(group.Position.X, 1);
  editor.movement(QString(QChar(29)), true);
  EXPECT_FLOAT_EQ(group.Position.X, 11);
  editor.movement(QString(QChar(28)), false);
  editor.movement(QString(QChar(31)), true);
  EXPECT_FLOAT_EQ(group.Position.X, 10);
  EXPECT_FLOAT_EQ(group.Position.Y, -10);
  for (int i = 0; i < 5; ++i) editor.movement(".", false);
  EXPECT_FLOAT_EQ(group.Position.Z, 10);
  for (int i = 0; i < 5; ++i) editor.movement("<", false);
  EXPECT_FLOAT_EQ(group.Position.Z, 0);
  // The tiles travel with the group.
  EXPECT_FLOAT_EQ(editor.objj(545)->Position.X, 10);
  EXPECT_FLOAT_EQ(editor.objj(545)->Position.Y, -10);

  const Quaternion start = group.Orientation;
  editor.movement("q", false);
  EXPECT_NEAR(std::acos(std::min(1.0f, group.Orientation.W)) * 2, 0.025, 1e-5);
  editor.movement("W", false);
  EXPECT_NEAR(group.Orientation.W, start.W, 1e-6);
  EXPECT_NEAR(group.Orientation.X, start.X, 1e-6);
  const Vector3D place = editor.objj(1)->Position;
  editor.movement("7", false);
  editor.movement(QString(QChar(27)), true);
  EXPECT_EQ(editor.objj(1)->Position, place);
}

TEST(DeformEditor, SelectAllDeselectAndToggleLayout) {
  Scene scene;
  DeformEditor& editor = *scene.editor;
  editor.press(10);
  editor.selectAll(true);
  EXPECT_EQ(countLook(editor, Selected), kPoints);
  EXPECT_EQ(editor.oldtile(), 0);
  editor.selectAll(false);
  EXPECT_EQ(countLook(editor, Unselected), kPoints);

  editor.toggleLayout();
  for (int i : {1, 2, 1089}) EXPECT_FALSE(editor.objj(i)->Visible);
  editor.toggleLayout();
  for (int i : {1, 2, 1089}) EXPECT_TRUE(editor.objj(i)->Visible);
  // Tile 1 alone decides.
  editor.objj(1)->Visible = false;
  editor.toggleLayout();
  EXPECT_TRUE(editor.objj(1)->Visible);
  EXPECT_TRUE(editor.objj(2)->Visible);
}

TEST(DeformEditor, ClickToggles_DragMarksTheRectangleOfRowsAndColumns) {
  Scene scene;
  DeformEditor& editor = *scene.editor;
  editor.press(200);
  editor.drag(200);  // jitter inside the start tile
  editor.release();
  EXPECT_EQ(editor.look(200), Selected);
  EXPECT_EQ(countLook(editor, Selected), 1);
  editor.press(200);
  editor.release();
  EXPECT_EQ(editor.look(200), Unselected);

  // 169 is row 3, column 5; 74 is row 7, column 2.
  editor.press(169);
  editor.drag(74);
  EXPECT_EQ(countLook(editor, Marked), 20);
  EXPECT_EQ(editor.look(pointAt(2, 3)), Marked);
  EXPECT_EQ(editor.look(pointAt(5, 7)), Marked);
  editor.drag(0);  // off the tiles: the rectangle stays
  EXPECT_EQ(countLook(editor, Marked), 20);
  editor.release();
  EXPECT_EQ(countLook(editor, Selected), 20);
  EXPECT_EQ(editor.oldtile(), 0);

  editor.selectAll(false);
  editor.press(33);  // row 32, column 0
  editor.drag(34);   // row 0, column 1
  EXPECT_EQ(countLook(editor, Marked), 66);
  editor.release();
  EXPECT_EQ(countLook(editor, Selected), 66);
}

TEST(DeformEditor, ShrinkingOrLeavingTheRectangleGivesBackEarlierLooks) {
  Scene scene;
  DeformEditor& editor = *scene.editor;
  for (int tile : {pointAt(3, 3), pointAt(4, 4)}) editor.setLook(tile, Selected);
  const std::vector<int> before = looks(editor);

  // Press on an unselected tile, sweep a large rectangle, shrink it.
  editor.press(pointAt(1, 1));
  editor.drag(pointAt(5, 5));
  editor.drag(pointAt(2, 2));
  EXPECT_EQ(editor.look(pointAt(4, 4)), Selected) << "left the rectangle: its look from before the press";
  EXPECT_EQ(countLook(editor, Marked), 4);

  // Mended: back on the anchor, the earlier selection comes back and only
  // the press's toggle remains, as for a click.
  editor.drag(pointAt(1, 1));
  EXPECT_EQ(countLook(editor, Marked), 0);
  editor.release();
  std::vector<int> expected = before;
  expected[size_t(pointAt(1, 1) - 1)] = Selected;
  EXPECT_EQ(looks(editor), expected);

  // A press on a selected tile unselects the whole rectangle it sweeps.
  editor.press(pointAt(3, 3));
  editor.drag(pointAt(4, 4));
  editor.release();
  EXPECT_EQ(editor.look(pointAt(3, 3)), Unselected);
  EXPECT_EQ(editor.look(pointAt(4, 4)), Unselected);
  EXPECT_EQ(editor.look(pointAt(1, 1)), Selected);

  // A press that hits no tile anchors nothing: dragging marks nothing.
  const std::vector<int> now = looks(editor);
  editor.press(0);
  EXPECT_FALSE(editor.drag(pointAt(10, 10)));
  editor.release();
  EXPECT_EQ(looks(editor), now);
}

TEST(DeformEditor, PickingFindsTheTileUnderThePointThroughTheTable) {
  Scene scene(800, 600);
  DeformEditor& editor = *scene.editor;
  scene.view.Update();
  EXPECT_EQ(editor.tileAt(400, 300), 545);
  EXPECT_EQ(editor.tileAt(2, 2), 0) << "the sky";
  EXPECT_EQ(editor.tileOf(editor.surface().get()), 0);
  editor.toggleLayout();
  EXPECT_EQ(editor.tileAt(400, 300), 0) << "hidden tiles cannot be hit";
}
