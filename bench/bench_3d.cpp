// The 3D layer's speed on the deform editor's scene: a textured 33 x 33 grid
// (2048 triangles, 512 x 512 texture) with 1089 small tile objects in front
// of it, rendered at 800 x 600 and off screen at 2000 x 2000, and the
// reading of a 3DMF text holding a 1024 x 1024 RGB32 texture.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cmath>

#include "platform/3d/Reader3DMF.h"
#include "platform/3d/Renderer3D.h"

namespace {

// The RGB32 pixel-map body: a header line and one "0x00RRGGBB" line a pixel.
QByteArray textureBody(int width, int height) {
  // The third number is the row length in bytes at four bytes a pixel: a width of 1024 gives 4096.
  QByteArray text = QByteArray::number(width) + ' ' + QByteArray::number(height) + ' ' +
                    QByteArray::number(width * 4) + " 32 RGB32 BigEndian BigEndian\r";
  // A pixel line is ten characters and a carriage return, so 1024 x 1024 pixels add 11,534,336
  // bytes; reserving them first avoids repeated regrowth.
  text.reserve(text.size() + qsizetype(11) * width * height);
  // Eleven characters and the zero snprintf adds; append is told 11, so that zero stays out of the
  // text.
  char line[12];
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The masks keep every channel to two hex digits, which the fixed length of 11 depends on: x
      // = 300 gives 44, written 2C.
      std::snprintf(line, sizeof line, "0x00%02X%02X%02X\r", x & 255, y & 255, (x ^ y) & 255);
      text.append(line, 11);
    }
  return text;
}

// Writes the grid first and the texture after it, then cuts the text where the texture's container
// begins and puts that part in front.
QByteArray gridText(int textureSide) {
  QByteArray text = "3DMetafile ( 1 6 Normal toc> )\rContainer (\rTriMesh ( 2048 0 0 0 1089 1\r";
  for (int c = 0; c < 32; ++c)
    for (int r = 0; r < 32; ++r) {
      // Vertices run down a column before moving to the next, so v + 1 is the next row and v + 33
      // the next column. The last cell, c = r = 31, has v = 1054 and reaches v + 34 = 1088, the
      // last of the 1089 points.
      const int v = c * 33 + r;
      text += QByteArray::number(v) + ' ' + QByteArray::number(v + 33) + ' ' + QByteArray::number(v + 1) + '\r';
      text += QByteArray::number(v + 1) + ' ' + QByteArray::number(v + 33) + ' ' + QByteArray::number(v + 34) + '\r';
    }
  // Points must follow the numbering the triangles used: i / 33 is the column and i % 33 the row,
  // each running from -256 to 256 in steps of 16.
  for (int i = 0; i < 1089; ++i)
    text += QByteArray::number(-256 + 16 * (i / 33)) + ' ' + QByteArray::number(-256 + 16 * (i % 33)) + " 0\r";
  text += "-256 -256 0 256 256 0 False )\rAttributeArray ( 1 0 2 0 0\r";
  // Dividing by 32.0 keeps the fraction and ends exactly at 1: point 34 gets 0.03125 twice.
  for (int i = 0; i < 1089; ++i)
    text += QByteArray::number((i / 33) / 32.0) + ' ' + QByteArray::number((i % 33) / 32.0) + '\r';
  text += ")\rContainer ( AttributeSet ( ) DiffuseColor ( 1 1 1 ) )\r)\r";
  // The opening words here must match the string searched for below, or the cut lands in the wrong
  // place.
  text += "Container ( TextureShader ( ) PixmapTexture (\r" + textureBody(textureSide, textureSide) + ") )\r";
  // The texture shader comes before the geometry in 3DMF's submit order.
  return "BeginGroup ( DisplayGroup ( ) )\r" + text.mid(text.indexOf("Container ( TextureShader")) +
         text.left(text.indexOf("Container ( TextureShader")) + "EndGroup ( )\r";
}

const char* kTile =
    "Container ( TriMesh ( 12 0 0 0 8 0  0 1 2 0 2 3 4 6 5 4 7 6 0 4 5 0 5 1 1 5 6 1 6 2 2 6 7 2 7 3 3 7 4 3 4 0"
    " -0.25 -0.25 0.05 0.25 -0.25 0.05 0.25 0.25 0.05 -0.25 0.25 0.05"
    " -0.25 -0.25 -0.05 0.25 -0.25 -0.05 0.25 0.25 -0.05 -0.25 0.25 -0.05 )"
    " Container ( AttributeSet ( ) DiffuseColor ( 0.2 0.4 1 ) ) )";

// Element 0 is the surface and the 1089 tiles follow. The benchmarks build the scene before their
// loops, so its parsing is not timed.
struct DeformScene {
  std::vector<Element3DRef> elements;
  Object3D camera;
  ViewSettings settings;

  DeformScene() {
    auto surface = std::make_shared<Object3D>();
    // Without this check a failed read would leave the benchmarks timing a scene that lacks its
    // surface.
    const bool read = surface->AddShapeFromString(gridText(512));
    if (!read) std::abort();
    surface->setScale(2.0);
    surface->RenderBackFaces = true;
    elements.push_back(surface);
    // The tile text is parsed once and the result cloned for every tile.
    Object3D tileTemplate;
    tileTemplate.AddShapeFromString(QByteArray(kTile));
    for (int i = 1; i <= 1089; ++i) {
      auto tile = tileTemplate.Clone();
      tile->setScale(20.0);
      tile->RenderBackFaces = true;
      // i starts at 1, so one is taken off to get the grid point's column and row: i = 35 gives
      // column 1, row 1 and so x = y = -240.
      const int x = -256 + 16 * ((i - 1) / 33), y = -256 + 16 * ((i - 1) % 33);
      // The factor is a little under the surface's scale of 2, so the outermost tiles sit at 499.2
      // where the grid's edge is at 512.
      tile->Position = Vector3D(1.95 * x, 1.95 * y, 20);
      elements.push_back(tile);
    }
    camera.Yaw(3.1415926536);
    camera.MoveForward(-1400);
    settings.Hither = 0;
    settings.Yon = 0;
    settings.FieldOfView = 0;
    settings.AmbientLight = 80;
    settings.FloodLight = 0;
    settings.SkyColor = 0;
  }
};

void BM_RenderDeformScene800x600(benchmark::State& state) {
  DeformScene scene;
  Renderer3D renderer;
  // One frame serves all iterations, which keeps its allocation out of the figure.
  Picture frame(800, 600);
  for (auto _ : state) {
    renderer.render(scene.elements, scene.camera, scene.settings, frame);
    benchmark::DoNotOptimize(frame.row(300)[400]);
  }
}
BENCHMARK(BM_RenderDeformScene800x600)->Unit(benchmark::kMillisecond);

void BM_RenderDeformSceneTurnedAndLit(benchmark::State& state) {
  DeformScene scene;
  for (auto& element : scene.elements) {
    element->Yaw(0.4);
    element->Pitch(0.3);
  }
  scene.settings.FloodLight = 90;
  Renderer3D renderer;
  Picture frame(800, 600);
  for (auto _ : state) {
    renderer.render(scene.elements, scene.camera, scene.settings, frame);
    benchmark::DoNotOptimize(frame.row(300)[400]);
  }
}
BENCHMARK(BM_RenderDeformSceneTurnedAndLit)->Unit(benchmark::kMillisecond);

void BM_GetPicture2000x2000(benchmark::State& state) {
  DeformScene scene;
  Renderer3D renderer;
  for (auto _ : state) {
    // Made inside the loop, so allocating the picture counts as part of the time here.
    Picture picture(2000, 2000);
    renderer.render(scene.elements, scene.camera, scene.settings, picture);
    benchmark::DoNotOptimize(picture.row(1000)[1000]);
  }
}
BENCHMARK(BM_GetPicture2000x2000)->Unit(benchmark::kMillisecond);

// Apply's render: the view has been drawn at its own size, then the scene is
// drawn once at the selection's size with its coverage mask, into buffers
// of that size made for it.
void BM_GetPictureWithCoverageAfterView2000x2000(benchmark::State& state) {
  DeformScene scene;
  for (auto _ : state) {
    // A new renderer each time means no 2000 x 2000 buffers are left over from the iteration
    // before.
    state.PauseTiming();
    Renderer3D renderer;
    Picture view(400, 300);
    renderer.render(scene.elements, scene.camera, scene.settings, view);
    state.ResumeTiming();
    Picture picture(2000, 2000);
    renderer.render(scene.elements, scene.camera, scene.settings, picture, true);
    benchmark::DoNotOptimize(picture.mask().constScanLine(1000)[1000]);
  }
}
BENCHMARK(BM_GetPictureWithCoverageAfterView2000x2000)->Unit(benchmark::kMillisecond);

void BM_FindObject(benchmark::State& state) {
  DeformScene scene;
  Renderer3D renderer;
  // The point asked for is the middle of an 800 x 600 view.
  for (auto _ : state) benchmark::DoNotOptimize(renderer.pick(scene.elements, scene.camera, scene.settings, 800, 600, 400, 300));
}
BENCHMARK(BM_FindObject)->Unit(benchmark::kMillisecond);

void BM_Read3DMFTexture1024(benchmark::State& state) {
  const QByteArray text = "3DMetafile ( 1 6 Normal toc> )\rContainer ( TextureShader ( ) PixmapTexture (\r" +
                          textureBody(1024, 1024) + ") )\rTriangle ( 0 0 0 1 0 0 0 1 0 )\r";
  // Counted in millions of bytes, about 11.5 for this text.
  state.counters["MB"] = double(text.size()) / 1e6;
  for (auto _ : state) {
    Read3DMFResult result = read3DMF(text.constData(), size_t(text.size()));
    if (!result.shape) std::abort();
    benchmark::DoNotOptimize(result.shape->meshes[0]->Material.Texture.row(0)[0]);
  }
}
BENCHMARK(BM_Read3DMFTexture1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
