// The shape model's plain steps: the templates filled with a pixel-map body
// and read by the 3D layer, the placement table, the camera, the backdrop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/Resources.h"
#include "model3d/TextureText.h"
#include "platform/3d/Renderer3D.h"
#include "shapes3d/CubeFaces.h"
#include "shapes3d/ShapeModel.h"
#include "shapes3d/Shapes3D.h"
#include "support/TestSupport.h"

namespace {

// Tests the shape model's functions without the palette or a preview window, on inputs small
// enough to work out the answers by hand. The helpers build the pictures and turns that the tests
// compare. Template and placement tests look at Object3D values directly, while the backdrop tests
// also render small frames, since there it matters what covers what. Their fixture places the
// camera before anything else, and each test then places its own backdrops relative to that
// camera. The last test covers the pixel operations on cube faces.
Picture twoByTwo() {
  const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(10, 20, 30)};
  return TestSupport::makePicture(2, 2, [&](int x, int y) { return colours[y * 2 + x]; });
}

// Lets the placement table be written as products of single turns; an angle of 0.125 radians is
// about 7 degrees.
Quaternion about(double x, double y, double z, double radians) {
  Quaternion q;
  q.SetRotateAboutAxis(x, y, z, radians);
  return q;
}

// Compares turns rather than raw numbers. A negative dot product means the two lie on opposite
// signs, so the expected one is flipped: actual (-1, 0, 0, 0) against expected (1, 0, 0, 0) gives
// -1, and -1 times 1 matches.
void expectSameTurn(const Quaternion& actual, const Quaternion& expected) {
  // q and -q are the same turn.
  const double sign = (actual.W * expected.W + actual.X * expected.X + actual.Y * expected.Y +
                       actual.Z * expected.Z) < 0 ? -1 : 1;
  EXPECT_NEAR(actual.W, sign * expected.W, 1e-5);
  EXPECT_NEAR(actual.X, sign * expected.X, 1e-5);
  EXPECT_NEAR(actual.Y, sign * expected.Y, 1e-5);
  EXPECT_NEAR(actual.Z, sign * expected.Z, 1e-5);
}

}  // namespace

TEST(ShapeModel, EveryFilledTemplateReadsWithThePictureAsTexture) {
  const Picture texture = twoByTwo();
  const QByteArray body = TextureText::PixMapBody(texture);
  for (int shape = 0; shape < ShapeModel::kShapeCount; ++shape) {
    SCOPED_TRACE(shape);
    const QString templateText = Shapes3D::ShapeTemplate(shape);
    // Without this, the check that no placeholder is left would also pass for a template that
    // never had one.
    ASSERT_TRUE(templateText.contains("<PixMap>"));
    const QString filled = ShapeModel::FillTemplate(templateText, body);
    EXPECT_FALSE(filled.contains("<PixMap>"));

    Object3D object;
    ASSERT_TRUE(object.AddShapeFromString(filled, -1)) << object.lastError().toStdString();
    ASSERT_GE(object.TrimeshCount(), 1);
    const Picture& read = object.Material(0).Texture;
    // Stops here on a null texture, before its rows are read below.
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(2, 2));
    // The mask drops the alpha byte, so only red, green and blue have to survive the trip through
    // the text.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(read.row(y)[x] & 0xffffff, texture.row(y)[x] & 0xffffff);
  }
  // An index without a template gives an empty text.
  EXPECT_TRUE(Shapes3D::ShapeTemplate(5).isEmpty());
}

// Compares addresses, not contents: two faces sharing one material would change together when one
// is given a new picture. The loops visit each of the 15 pairs once.
TEST(ShapeModel, SixSidedCubeHasSixMaterials) {
  Object3D cube;
  ASSERT_TRUE(cube.AddShapeFromString(Resources::side6square(), -1)) << cube.lastError().toStdString();
  ASSERT_EQ(cube.MaterialCount(), 6);
  for (int face = 0; face < 6; ++face)
    for (int other = face + 1; other < 6; ++other) EXPECT_NE(&cube.Material(face), &cube.Material(other));
}

// Covers two placeholders in one text, with the body's closing CR kept in both places, and a text
// with none, which comes back unchanged.
TEST(ShapeModel, FillTemplateReplacesEveryPlaceholder) {
  EXPECT_EQ(ShapeModel::FillTemplate("a (<PixMap>) b (<PixMap>)", "1 1 4\r"), "a (1 1 4\r) b (1 1 4\r)");
  EXPECT_EQ(ShapeModel::FillTemplate("none", "x"), "none");
}

TEST(ShapeModel, PlacementTableByShape) {
  // The order X, Z, Y is part of the expected value, since quaternion products do not commute.
  const Quaternion cube = Quaternion::product(Quaternion::product(about(1, 0, 0, -1.0), about(0, 0, 1, 0.8)),
                                              about(0, 1, 0, 0.125));
  const Quaternion sphere = Quaternion::product(
      Quaternion::product(about(1, 0, 0, -1.2), about(0, 0, 1, 0.125)), about(0, 1, 0, 0.11));
  const Quaternion cone = Quaternion::product(Quaternion::product(about(1, 0, 0, -0.5), about(0, 0, 1, 0.15)),
                                              about(0, 1, 0, 1.0));
  const Quaternion cylinder = Quaternion::product(
      Quaternion::product(about(1, 0, 0, -1.0), about(0, 0, 1, 0.675)), about(0, 1, 0, 0.75));
  // The y column is a shift added to the object's position, not a final place.
  const struct {
    int shape;
    double scale, y;
    Quaternion turn;
  } cases[] = {{0, 0.5, 0, cube}, {1, 0.72, -5, sphere}, {2, 0.65, -20, cone}, {3, 0.5, 0, cylinder},
               {4, 0.72, -5, sphere}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    Object3D object;
    // A start away from the origin tells a shift from an assignment: shape 2 must end at Y = 2 -
    // 20 = -18, with X and Z as they were.
    object.Position = Vector3D(1, 2, 3);
    ShapeModel::PlaceShape(object, c.shape);
    EXPECT_NEAR(object.Scale(), c.scale, 1e-6);
    EXPECT_NEAR(object.Position.X, 1, 1e-6);
    EXPECT_NEAR(object.Position.Y, 2 + c.y, 1e-6);
    EXPECT_NEAR(object.Position.Z, 3, 1e-6);
    expectSameTurn(object.Orientation, c.turn);
  }
}

// Z is set outright, from -40 to 100, while Y is lowered from where it was, 2 - 6 = -4, and X is
// left alone.
TEST(ShapeModel, CameraGoesToZ100AndSixLower) {
  Object3D camera;
  camera.Position = Vector3D(1, 2, -40);
  ShapeModel::PlaceCamera(camera);
  EXPECT_FLOAT_EQ(camera.Position.X, 1);
  EXPECT_FLOAT_EQ(camera.Position.Y, -4);
  EXPECT_FLOAT_EQ(camera.Position.Z, 100);
}

// The shape view as the set-up leaves it: camera at (0, -6, 100) looking
// along -Z, a cube near the origin, an 80 x 60 frame.
class BackdropTest : public testing::Test {
protected:
  void SetUp() override {
    // The half turn about Y points the camera down -Z, towards the model, once PlaceCamera has
    // moved it to Z = 100.
    camera.Orientation.SetRotateAboutAxis(0, 1, 0, M_PI);
    ShapeModel::PlaceCamera(camera);
    // A green texture against the red document below, so that a pixel's colour tells the model
    // from the backdrop.
    model = ShapeModel::BuildShape(ShapeModel::FillTemplate(
        Shapes3D::ShapeTemplate(0),
        TextureText::PixMapBody(TestSupport::makePicture(4, 4, [](int, int) { return qRgb(0, 200, 0); }))));
    ShapeModel::PlaceShape(*model, 0);
    document = TestSupport::makePicture(400, 300, [](int, int) { return qRgb(220, 0, 0); });
  }

  // Draws the given elements from the fixture's camera with default view settings, each time into
  // a new 80 x 60 frame, so two calls differ only in their elements.
  Picture render(std::vector<Element3DRef> elements) {
    Picture frame(80, 60);
    Renderer3D renderer;
    renderer.render(elements, camera, ViewSettings{}, frame);
    return frame;
  }

  Object3D camera;
  Object3DRef model;
  Picture document;
};

TEST_F(BackdropTest, StandsBehindTheModelFacingTheCamera) {
  auto backdrop = std::make_shared<Object3D>();
  ShapeModel::PlaceBackdrop(*backdrop, document, camera, ShapeModel::BackdropDistance(5000));
  const Bounds3D bounds = model->ComputeBounds(1);
  // The camera looks along -Z, so a smaller Z is farther away; the backdrop must lie more than
  // 1000 units beyond the model's far side.
  EXPECT_LT(backdrop->Position.Z, bounds.Min.Z - 1000);
  // The backdrop's own +Z axis has to stay +Z in the world, which is the direction of the camera.
  const Vector3D facing = backdrop->Orientation.Transform(Vector3D(0, 0, 1));
  EXPECT_NEAR(facing.Z, 1, 1e-5);

  // Two renders that differ only in the backdrop: the centre pixel (40, 30) must be the same in
  // both, and the corner (2, 2) is sky as long as the model stands alone.
  const Picture alone = render({model});
  const Picture withBackdrop = render({model, backdrop});
  const QRgb sky = 0xffC8C8FF;
  EXPECT_EQ(withBackdrop.row(30)[40], alone.row(30)[40]) << "the model stays in front";
  // Makes sure the centre pixel really shows the model; two equal sky pixels would prove nothing
  // about what is in front.
  EXPECT_NE(alone.row(30)[40], sky);
  EXPECT_EQ(alone.row(2)[2], sky);
  EXPECT_GT(qRed(withBackdrop.row(2)[2]), 100) << "the picture fills the background";
}

TEST_F(BackdropTest, LooksAsLargeAsThePictureOneUnitAheadWould) {
  auto near = std::make_shared<Object3D>();
  auto far = std::make_shared<Object3D>();
  ShapeModel::PlaceBackdrop(*near, document, camera, 21);
  ShapeModel::PlaceBackdrop(*far, document, camera, 4000);
  // The distance counts from the camera along its view: 100 - 21 = 79. In height the backdrop sits
  // 6 below the camera's -6.
  EXPECT_NEAR(near->Position.Z, 79, 1e-4);
  EXPECT_NEAR(near->Position.Y, -12, 1e-4);
  // Small picture so its edges show in the frame.
  const Picture small = TestSupport::makePicture(40, 30, [](int, int) { return qRgb(220, 0, 0); });
  auto nearSmall = std::make_shared<Object3D>();
  auto farSmall = std::make_shared<Object3D>();
  ShapeModel::PlaceBackdrop(*nearSmall, small, camera, 21);
  ShapeModel::PlaceBackdrop(*farSmall, small, camera, 4000);
  const Picture a = render({nearSmall});
  const Picture b = render({farSmall});
  int differing = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) differing += (a.row(y)[x] != b.row(y)[x]);
  // Allows fewer than 96 differing pixels, 2 percent of the frame, for edges that round
  // differently at the two distances.
  EXPECT_LT(differing, 80 * 60 / 50);
}

TEST(CubeFaces, InvertRotateGreyscaleAndPlain) {
  Picture face = TestSupport::makePicture(4, 3, [](int x, int y) { return qRgb(x * 10, y * 20, 7); });
  const Picture original = face.copy();
  CubeFaces::Invert(face);
  // The pixel at (2, 1) starts as (20, 20, 7), so inverting gives (235, 235, 248); a second pass
  // must restore the whole picture.
  EXPECT_EQ(face.row(1)[2], qRgb(255 - 20, 255 - 20, 248));
  CubeFaces::Invert(face);
  EXPECT_EQ(face, original);

  Picture turned = CubeFaces::Rotate90CW(face);
  EXPECT_EQ(turned.size(), QSize(3, 4));
  // A clockwise turn sends (x, y) to column height - 1 - y, row x: (2, 1) in the 4 x 3 picture
  // lands at column 1, row 2.
  EXPECT_EQ(turned.row(2)[3 - 1 - 1], face.row(1)[2]);
  // Three more turns complete the circle and must give back the same pixels.
  for (int i = 0; i < 3; ++i) turned = CubeFaces::Rotate90CW(turned);
  EXPECT_EQ(turned, face);

  const Picture grey = CubeFaces::Greyscale(
      TestSupport::makePicture(2, 1, [](int x, int) { return x ? qRgb(200, 100, 50) : qRgb(255, 0, 0); }));
  // Grey is the largest channel and not a weighted mean, so pure red becomes white.
  EXPECT_EQ(grey.row(0)[0], qRgb(255, 255, 255));
  EXPECT_EQ(grey.row(0)[1], qRgb(200, 200, 200));
  // Wider rows go four pixels at a time, the rest one by one: the largest
  // channel wins wherever it lies.
  const Picture mixed = TestSupport::makePicture(11, 3, [](int x, int y) {
    // Eleven columns make two groups of four and a rest of three. The masks keep values within 0
    // to 255, and the order of the channels changes with x % 3, so the largest is not tied to one
    // of them.
    const int a = (x * 37 + y * 101) & 255, b = (x * 71 ^ y * 13) & 255, c = (x * y * 29 + 5) & 255;
    return x % 3 == 0 ? qRgb(a, b, c) : x % 3 == 1 ? qRgb(c, a, b) : qRgb(b, c, a);
  });
  const Picture mixedGrey = CubeFaces::Greyscale(mixed);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 11; ++x) {
      const QRgb in = mixed.row(y)[x];
      const int level = std::max({qRed(in), qGreen(in), qBlue(in)});
      EXPECT_EQ(mixedGrey.row(y)[x], qRgb(level, level, level)) << x << ", " << y;
    }

  const Picture plain = CubeFaces::Plain(qRgb(1, 2, 3));
  EXPECT_EQ(plain.size(), QSize(32, 32));
  // The last pixel shows that the fill reaches the far corner.
  EXPECT_EQ(plain.row(31)[31], qRgb(1, 2, 3));
}
