// The 3DMF tools' speed: listing the textures and colours of an 11 MB 3DMF
// text (with and without opening it: reading the file and building its
// model), replacing a 1024 x 1024 texture (pack, splice, re-read), and one
// frame of the 3DMF viewer (sway step and render of a 10,000-triangle
// textured model over the sky at 590 x 452).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "model3d/TextureText.h"
#include "tools3d/ChunkLocator.h"
#include "tools3d/ColorList.h"
#include "tools3d/SwapModel.h"
#include "tools3d/TextureReader.h"
#include "tools3d/tdViewer.h"

namespace {

Picture pattern(int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    quint32* line = picture.row(y);
    for (int x = 0; x < width; ++x) line[x] = 0xff000000u | quint32((x & 255) << 16 | (y & 255) << 8 | ((x ^ y) & 255));
  }
  return picture;
}

// A columns x rows grid of quads (two triangles each), side units wide,
// textured with the texture object, in the colour given.
QByteArray gridMesh(int columns, int rows, double side, const QByteArray& textureObject, const char* colour) {
  QByteArray text = "Container (\rTriMesh ( " + QByteArray::number(columns * rows * 2) + " 0 0 0 " +
                    QByteArray::number((columns + 1) * (rows + 1)) + " 1\r";
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      const int v = c * (rows + 1) + r;
      text += QByteArray::number(v) + ' ' + QByteArray::number(v + rows + 1) + ' ' + QByteArray::number(v + 1) + '\r';
      text += QByteArray::number(v + 1) + ' ' + QByteArray::number(v + rows + 1) + ' ' + QByteArray::number(v + rows + 2) + '\r';
    }
  for (int c = 0; c <= columns; ++c)
    for (int r = 0; r <= rows; ++r)
      text += QByteArray::number(-side / 2 + side * c / columns) + ' ' + QByteArray::number(-side / 2 + side * r / rows) +
              ' ' + QByteArray::number(20 * std::sin(c * 0.3) * std::cos(r * 0.2)) + '\r';
  text += QByteArray::number(-side / 2) + ' ' + QByteArray::number(-side / 2) + " -20 " + QByteArray::number(side / 2) +
          ' ' + QByteArray::number(side / 2) + " 20 False )\rAttributeArray ( 1 0 2 0 0\r";
  for (int c = 0; c <= columns; ++c)
    for (int r = 0; r <= rows; ++r)
      text += QByteArray::number(double(c) / columns) + ' ' + QByteArray::number(double(r) / rows) + '\r';
  text += ")\rContainer ( AttributeSet ( ) " + QByteArray(colour) + " )\r)\r";
  return "BeginGroup ( DisplayGroup ( ) )\rContainer ( TextureShader ( ) " + textureObject + " )\r" + text +
         "EndGroup ( )\r";
}

// About 11 MB: a 1024 x 1024 ARGB32 texture, a 512 x 256 RGB16 one and a
// 256 x 256 RGB32 one on three meshes, and 2,000 small coloured meshes.
const QByteArray& elevenMegabytes() {
  static const QByteArray text = [] {
    QByteArray t = "3DMetafile ( 1 6 Normal NULL )\r";
    t += gridMesh(8, 8, 100, TextureText::PackTexture(pattern(1024, 1024), 32, 255), "DiffuseColor ( 1 1 1 )");
    t += gridMesh(8, 8, 100, TextureText::PackTexture(pattern(512, 256), 16, -1), "DiffuseColor ( 0.5 0.5 0.5 )");
    t += gridMesh(8, 8, 100, "PixmapTexture (\r" + TextureText::PixMapBody(pattern(256, 256)) + ")",
                  "DiffuseColor ( 0.2 0.4 0.8 )");
    for (int i = 0; i < 2000; ++i)
      t += "Container ( Triangle ( 0 0 0 1 0 0 0 1 0 ) Container ( AttributeSet ( ) DiffuseColor ( 0.25 0.5 " +
           QByteArray::number(i % 100 / 100.0) + " ) ) )\r";
    return t;
  }();
  return text;
}

void BM_ListTexturesAndColours(benchmark::State& state) {
  const QByteArray& text = elevenMegabytes();
  const Object3DRef model = SwapModel::BuildModel(text, nullptr);
  for (auto _ : state) {
    const TextureReader::Listing listing = TextureReader::FindTextures(ChunkLocator::view(text), model.get());
    const QVector<QRgb> colours = ColorList::FindColors(ChunkLocator::view(text));
    if (listing.rows.size() != 3 || colours.size() != 2003) state.SkipWithError("wrong listing");
    benchmark::DoNotOptimize(listing);
  }
  state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_ListTexturesAndColours)->Unit(benchmark::kMillisecond);

// What the user waits for after choosing the file: read, check and build
// the model, list textures and colours.
void BM_OpenAndList(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath("big.3dmf");
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(elevenMegabytes());
  file.close();
  for (auto _ : state) {
    QByteArray text;
    SwapModel::ReadWholeFile(path, &text, nullptr);
    const Object3DRef model = SwapModel::BuildModel(text, nullptr);
    const TextureReader::Listing listing = TextureReader::FindTextures(ChunkLocator::view(text), model.get());
    const QVector<QRgb> colours = ColorList::FindColors(ChunkLocator::view(text));
    benchmark::DoNotOptimize(colours);
  }
}
BENCHMARK(BM_OpenAndList)->Unit(benchmark::kMillisecond);

void BM_Replace1024Texture(benchmark::State& state) {
  const QByteArray text = "3DMetafile ( 1 6 Normal NULL )\r" +
                          gridMesh(8, 8, 100, TextureText::PackTexture(pattern(1024, 1024), 16, -1), "DiffuseColor ( 1 1 1 )");
  const Picture replacement = SwapModel::ReplacementPicture(pattern(1030, 1030));
  for (auto _ : state) {
    const QByteArray packed = TextureText::PackTexture(replacement, 32, 128);
    const std::optional<QByteArray> spliced = SwapModel::ReplaceChunk(text, ChunkLocator::kTextureWord, 0, packed);
    const Object3DRef model = SwapModel::BuildModel(*spliced, nullptr);
    if (!model) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(model);
  }
}
BENCHMARK(BM_Replace1024Texture)->Unit(benchmark::kMillisecond);

// One tick of the viewer's sway timer with a 10,000-triangle textured model
// in front of the sky: the turn and the synchronous render at 590 x 452.
void BM_ViewerFrame(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath("grid.3dmf");
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write("3DMetafile ( 1 6 Normal NULL )\r" +
             gridMesh(100, 50, 300, TextureText::PackTexture(pattern(256, 256), 32, 255), "DiffuseColor ( 1 1 1 )"));
  file.close();
  tdViewer* viewer = tdViewer::instance();
  viewer->show();
  viewer->Timer1->stop();
  viewer->Timer2->stop();
  viewer->Timer3->stop();
  if (!viewer->LoadModel(path) || viewer->view->size() != QSize(590, 452)) state.SkipWithError("no viewer");
  for (auto _ : state) viewer->Timer2_Action();
  state.counters["triangles"] = viewer->ob->TrimeshCount() ? viewer->ob->Trimesh(0)->TriangleCount() : 0;
  viewer->close();
}
BENCHMARK(BM_ViewerFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
