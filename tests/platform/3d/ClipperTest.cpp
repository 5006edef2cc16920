// Faces cut by the near plane and the guard band, and faces whose corners lie
// at very different depths or far outside the frame, against the exact
// answer: a ray through each pixel centre meets the face at or beyond the
// near plane, reckoned in long double on the corners as given.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "platform/3d/Ozi3DSpace.h"

namespace {

constexpr QRgb kSky = 0x336699;

using Corners = std::array<Vector3D, 3>;

// A view whose camera is an exact half turn, so that camera space is the
// world with X and Z reversed: x right, y up, looking along -Z.
struct View {
  Ozi3DSpace space;
  View(int width, int height, double hither) {
    space.resize(width, height);
    space.setSkyColor(kSky);
    space.setAmbientLight(100);
    space.setFloodLight(0);
    space.setHither(hither);
    space.setYon(1e30);
    space.Camera()->Orientation = Quaternion(0, 0, 1, 0);
  }
  double focal() const { return space.ViewDistance(); }
  // The world point at depth `depth` that falls on screen point (x, y).
  Vector3D at(double x, double y, double depth) const {
    return Vector3D((x - space.width() / 2.0) * depth / focal(), -(y - space.height() / 2.0) * depth / focal(), -depth);
  }
  void add(const std::vector<Corners>& faces, double transparency = 1) {
    auto mesh = std::make_shared<Trimesh>();
    for (const Corners& face : faces) {
      const unsigned first = unsigned(mesh->VertexPositions.size());
      mesh->VertexPositions.insert(mesh->VertexPositions.end(), face.begin(), face.end());
      mesh->Triangles.push_back({first, first + 1, first + 2});
    }
    mesh->Material.DiffuseColor = 0xffffff;
    mesh->Material.Transparency = float(transparency);
    mesh->RenderBackFaces = true;
    space.Objects()->Append(mesh);
  }
};

// A face as the exact answer needs it, in long double on the float
// corners: the ray through a screen point meets the face when its line
// through the eye passes each edge on the same side, at a depth of at least
// hither.
struct ExactFace {
  long double edges[3][3], normal[3], offset;

  explicit ExactFace(const Corners& face) {
    long double p[3][3];
    for (int k = 0; k < 3; ++k) p[k][0] = face[k].X, p[k][1] = face[k].Y, p[k][2] = face[k].Z;
    for (int k = 0; k < 3; ++k) cross(p[k], p[(k + 1) % 3], edges[k]);
    long double e[3], f[3];
    for (int i = 0; i < 3; ++i) e[i] = p[1][i] - p[0][i], f[i] = p[2][i] - p[0][i];
    cross(e, f, normal);
    offset = dot(normal, p[0]);
  }
  static void cross(const long double* a, const long double* b, long double* result) {
    result[0] = a[1] * b[2] - a[2] * b[1];
    result[1] = a[2] * b[0] - a[0] * b[2];
    result[2] = a[0] * b[1] - a[1] * b[0];
  }
  static long double dot(const long double* a, const long double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

  // `ray`: the direction of the ray, whose depth grows by 1 a unit.
  bool sees(const long double ray[3], long double hither) const {
    const long double s0 = dot(edges[0], ray), s1 = dot(edges[1], ray), s2 = dot(edges[2], ray);
    if (!((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))) return false;
    const long double along = dot(normal, ray);
    return along != 0 && offset / along >= hither;
  }
};

struct Comparison {
  long long decided = 0, covered = 0, wrong = 0;
  QPoint first;
  std::string describe() const {
    std::ostringstream text;
    text << wrong << " of " << decided << " decided pixels wrong (" << covered << " covered), first at " << first.x()
         << "," << first.y();
    return text.str();
  }
};

// Renders the faces and compares each pixel whose answer is the same over
// a square of 1/32 pixel around its centre (the snap to 1/256 pixel moves
// an edge by less) with the exact answer: sky, or the faces' white, blended
// once over the sky where they are see-through. `rowStep` looks at every
// n-th row of a large frame.
Comparison compare(View& view, const std::vector<Corners>& faces, double transparency = 1, int rowStep = 1) {
  view.add(faces, transparency);
  const Picture picture = view.space.GetPicture();
  Comparison result;
  const long double hither = view.space.Hither(), margin = 1.0L / 64, focal = view.focal();
  const long double centreX = picture.Width() / 2.0L, centreY = picture.Height() / 2.0L;
  std::vector<ExactFace> exact(faces.begin(), faces.end());
  // White at this transparency over the sky, as the renderer blends (of 256).
  const int alpha = int(std::lround(transparency * 256));
  auto blend = [&](int shift) { return ((255 * alpha + int((kSky >> shift) & 255) * (256 - alpha)) >> 8) << shift; };
  const QRgb drawnColour = QRgb(blend(16) | blend(8) | blend(0));
  for (int y = 0; y < picture.Height(); y += rowStep)
    for (int x = 0; x < picture.Width(); ++x) {
      int seen = -1;
      bool decided = true;
      for (const auto& [dx, dy] : {std::pair(0.0L, 0.0L), {-margin, -margin}, {margin, -margin}, {-margin, margin},
                                   {margin, margin}}) {
        const long double ray[3] = {(x + 0.5L + dx - centreX) / focal, -(y + 0.5L + dy - centreY) / focal, -1};
        bool any = false;
        for (const ExactFace& face : exact) any |= face.sees(ray, hither);
        if (seen >= 0 && int(any) != seen) decided = false;
        seen = any;
      }
      if (!decided) continue;
      ++result.decided;
      result.covered += seen;
      const QRgb colour = picture.row(y)[x] & 0xffffff;
      if (colour != (seen ? drawnColour : kSky) && !result.wrong++) result.first = QPoint(x, y);
    }
  return result;
}

}  // namespace

TEST(Clipping, AFloorReachingFarOutAtASmallHitherCoversEverythingBelowTheHorizon) {
  struct Case {
    int width, height;
    double reach, hither;
    int rowStep;
  };
  for (const Case& c : {Case{300, 200, 1e4, 0.0001, 1}, Case{300, 200, 1e4, 0.1, 1}, Case{4000, 3000, 1e5, 0.001, 37}}) {
    View view(c.width, c.height, c.hither);
    const double r = c.reach;
    const Corners near = {Vector3D(-r, -1, r), Vector3D(r, -1, r), Vector3D(r, -1, -r)};
    const Corners far = {Vector3D(-r, -1, r), Vector3D(r, -1, -r), Vector3D(-r, -1, -r)};
    const Comparison result = compare(view, {near, far}, 1, c.rowStep);
    EXPECT_GT(result.covered, result.decided / 3);
    EXPECT_EQ(result.wrong, 0) << c.width << " x " << c.height << ", reach " << r << ", hither " << c.hither << ": "
                               << result.describe();
  }
}

TEST(Clipping, AFaceCoveringTheFrameFromFarOutsideCoversItAll) {
  for (const double out : {1e6, 1e9, 1e12, 3e13, 1e15, 1e20, 1e25, 1e30}) {
    for (const double depth : {1.0, 1e-3, 1e4}) {
      View view(320, 240, 1e-4);
      const Corners face = {view.at(160 - out, 120 + out, depth), view.at(160 + out, 120 + out, depth),
                            view.at(160, 120 - out, depth)};
      const Comparison result = compare(view, {face});
      EXPECT_EQ(result.covered, 320 * 240);
      EXPECT_EQ(result.wrong, 0) << out << " pixels out at depth " << depth << ": " << result.describe();
    }
  }
}

TEST(Clipping, FacesWhoseCornersLieAtVeryDifferentDepthsDrawWhatTheyCover) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const double ratio : {1e3, 1e6, 1e9}) {
    for (int k = 0; k < 12; ++k) {
      View view(200, 150, 0.1);
      // One corner over the frame, the others up to 10^10 pixels away.
      Corners face;
      for (int c = 0; c < 3; ++c) {
        const double depth = 0.1 * std::pow(ratio, unit(random)) * 1.0001;
        const double reach = c == 0 ? 50 : std::pow(10, 1 + 9 * unit(random)), angle = 2 * M_PI * unit(random);
        face[c] = view.at(100 + reach * std::cos(angle), 75 + reach * std::sin(angle), depth);
      }
      const Comparison result = compare(view, {face});
      EXPECT_EQ(result.wrong, 0) << "depth ratio " << ratio << ", face " << k << ": " << result.describe();
    }
  }
}

TEST(Clipping, FacesCutByTheNearPlaneDrawWhatLiesBeyondIt) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const double hither : {1e-4, 0.1, 5.0}) {
    std::vector<Corners> faces;
    // One corner half way to the near plane on the axis, two 10^12 ahead:
    // the cuts fall near the frame's centre, 10^16 times nearer the first
    // corner than the others.
    for (const double far : {1e6, 1e12})
      faces.push_back({Vector3D(0, 0, -hither / 2), Vector3D(0.2 * far, 0.1 * far, -far),
                       Vector3D(-0.3 * far, -0.2 * far, -far)});
    for (int k = 0; k < 16; ++k) {
      Corners face;
      for (Vector3D& corner : face) {
        const double scale = std::pow(10, 6 * unit(random) - 1);
        corner = Vector3D((2 * unit(random) - 1) * scale, (2 * unit(random) - 1) * scale, (2 * unit(random) - 1) * scale);
      }
      faces.push_back(face);
    }
    for (size_t k = 0; k < faces.size(); ++k) {
      View view(200, 150, hither);
      const Comparison result = compare(view, {faces[k]});
      EXPECT_EQ(result.wrong, 0) << "hither " << hither << ", face " << k << ": " << result.describe();
    }
  }
}

TEST(Clipping, FacesSharingAnEdgeCutByTheNearPlaneOrTheGuardBandMeetExactly) {
  // A see-through fan around the axis. Its spokes are cut near the frame's
  // centre by the near plane (the hub half way to it, the rim 10^12 units
  // ahead), or 2^20 pixels out by the band (the hub in front, the rim 10^20
  // pixels out): each cut lies far nearer one end than the other, and two
  // faces that placed it apart would leave a gap or a seam blended twice.
  struct Case {
    double hither, hubDepth, rimDepth, rimReach;  // the rim's reach in pixels
  };
  for (const Case& c : {Case{1e-4, 0.5e-4, 1e12, 96}, Case{0.1, 0.05, 1e12, 96}, Case{0.1, 1, 1, 1e20},
                        Case{0.1, 1, 1e6, 1e20}}) {
    View view(200, 150, c.hither);
    std::vector<Corners> faces;
    constexpr int kSpokes = 12;
    for (int k = 0; k < kSpokes; ++k) {
      auto rim = [&](int at) {
        const double angle = 2 * M_PI * at / kSpokes + 0.1;
        return view.at(100 + c.rimReach * std::cos(angle), 75 + c.rimReach * std::sin(angle), c.rimDepth);
      };
      faces.push_back({view.at(100, 75, c.hubDepth), rim(k), rim(k + 1)});
    }
    const Comparison result = compare(view, faces, 0.5);
    EXPECT_GT(result.covered, result.decided / 3);
    EXPECT_EQ(result.wrong, 0) << "hither " << c.hither << ", rim at depth " << c.rimDepth << ": " << result.describe();
  }
}

TEST(Clipping, AFaceWithACornerThatIsNoNumberDrawsNothing) {
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  for (const Vector3D& broken : {Vector3D::fromFloats(nan, 0, -10), Vector3D::fromFloats(0, nan, -10),
                                 Vector3D::fromFloats(0, 0, nan), Vector3D::fromFloats(inf, 0, -10),
                                 Vector3D::fromFloats(0, -inf, -10), Vector3D::fromFloats(inf, inf, -inf)}) {
    for (const double hither : {0.1, 20.0}) {
      View view(120, 90, hither);
      // The other two corners around the frame, one of them behind the near
      // plane when it lies at 20.
      view.add({{broken, view.at(-500, -500, 10), view.at(600, 600, 30)}});
      const Picture picture = view.space.GetPicture();
      int drawn = 0;
      for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) drawn += (picture.row(y)[x] & 0xffffff) != kSky;
      EXPECT_EQ(drawn, 0) << broken.X << " " << broken.Y << " " << broken.Z << ", hither " << hither;
    }
  }
}
