// Movie capture's cost per tick: one 800 x 600 frame of the waving flag
// converted to YUV and encoded into the QuickTime movie. The frames are
// real renders of the flag (60 ticks, appended in turn), so the encoder
// sees the motion it sees in use.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "flag/Cloth.h"
#include "flag/FlagScene.h"
#include "platform/3d/Renderer3D.h"
#include "platform/MovieWriter.h"

namespace {

QString templateText(const char* name) {
  QFile file(QStringLiteral(VOX_SOURCE_DIR "/resources/templates/") + name);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLatin1(file.readAll());
}

std::vector<Picture> flagFrames(int count) {
  Picture page(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) page.row(y)[x] = 0xff000000u | quint32((x * 7) & 255) << 16 | quint32((y * 3) & 255) << 8 | 0x40;
  Cloth cloth(1);
  cloth.Initialize();
  Object3D model;
  model.AddShapeFromString(
      FlagScene::FlagModelText(templateText("FlagTop.3dmf"), templateText("FlagBottom.3dmf"), FlagScene::OpeningPoints()));
  auto mesh = std::make_shared<Trimesh>(*model.Trimesh(0));
  mesh->Material = Material();
  mesh->Material.Texture = FlagScene::MakeTexture(page, QRect(0, 0, 400, 300));
  mesh->RenderBackFaces = true;
  mesh->setScale(FlagScene::kClothScale);
  mesh->Position = FlagScene::kClothOffset;
  auto pole = std::make_shared<Object3D>();
  pole->AddShapeFromString(templateText("Flagpole.3dmf"));
  pole->Position = FlagScene::kPoleOffset;
  const std::vector<Element3DRef> elements = {mesh, pole};
  ViewSettings settings;
  settings.FieldOfView = 75;
  settings.SkyColor = 0xA8DAEA;
  settings.AmbientLight = 100;
  Object3D camera;
  FlagScene::UpdateCamera(camera, FlagScene::Orbit());
  Renderer3D renderer;
  std::vector<Picture> frames;
  for (int i = 0; i < count; ++i) {
    for (int step = 0; step < 11; ++step) cloth.StepSimulation(0.01);
    FlagScene::UpdateTriMesh(cloth, *mesh);
    Picture frame(800, 600);
    renderer.render(elements, camera, settings, frame);
    frames.push_back(frame);
  }
  return frames;
}

void BM_AppendFrame800x600(benchmark::State& state) {
  const std::vector<Picture> frames = flagFrames(60);
  QTemporaryDir dir;
  MovieWriter writer;
  if (!writer.open(dir.filePath("flag.mov"), 800, 600, 15)) {
    state.SkipWithError(writer.errorString().toStdString().c_str());
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    if (!writer.appendFrame(frames[next])) state.SkipWithError("append failed");
    next = (next + 1) % frames.size();
  }
  state.SetLabel(writer.codecName().toStdString());
  writer.cancel();
}
BENCHMARK(BM_AppendFrame800x600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
