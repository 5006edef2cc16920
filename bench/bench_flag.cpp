// The animated flag's speed: eleven cloth steps (the simulation of one
// tick), one whole tick as the flag window runs it (the steps, the copy
// into the mesh and an 800 x 600 render of cloth and pole), and the
// opening of the scene from the model texts with the texture cut from a
// 4000 x 3000 document.
#include <benchmark/benchmark.h>

#include <QFile>

#include "flag/Cloth.h"
#include "flag/FlagScene.h"
#include "platform/3d/Renderer3D.h"

namespace {

QString templateText(const char* name) {
  QFile file(QStringLiteral(VOX_SOURCE_DIR "/resources/templates/") + name);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLatin1(file.readAll());
}

Picture document(int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    quint32* row = picture.row(y);
    for (int x = 0; x < width; ++x) row[x] = 0xff000000u | quint32((x * 7) & 255) << 16 | quint32((y * 3) & 255) << 8 | 0x40;
  }
  return picture;
}

struct FlagScene3D {
  Cloth cloth{1};
  TrimeshRef mesh;
  Object3DRef pole = std::make_shared<Object3D>();
  Object3D camera;
  ViewSettings settings;
  std::vector<Element3DRef> elements;

  explicit FlagScene3D(const Picture& page) {
    cloth.Initialize();
    Object3D model;
    model.AddShapeFromString(FlagScene::FlagModelText(templateText("FlagTop.3dmf"), templateText("FlagBottom.3dmf"),
                                                      FlagScene::OpeningPoints()));
    mesh = std::make_shared<Trimesh>(*model.Trimesh(0));
    mesh->Material = Material();
    mesh->Material.Texture = FlagScene::MakeTexture(page, QRect(0, 0, page.Width() / 2, page.Height() / 2));
    mesh->RenderBackFaces = true;
    mesh->setScale(FlagScene::kClothScale);
    mesh->Position = FlagScene::kClothOffset;
    pole->AddShapeFromString(templateText("Flagpole.3dmf"));
    pole->RenderBackFaces = true;
    pole->Position = FlagScene::kPoleOffset;
    elements = {mesh, pole};
    settings.FieldOfView = 75;
    settings.Hither = 5;
    settings.Yon = 2500;
    settings.SkyColor = 0xA8DAEA;
    settings.AmbientLight = 100;
    FlagScene::UpdateCamera(camera, FlagScene::Orbit());
  }
};

void BM_ElevenClothSteps(benchmark::State& state) {
  Cloth cloth(1);
  cloth.Initialize();
  for (auto _ : state) {
    for (int step = 0; step < 11; ++step) cloth.StepSimulation(0.01);
    benchmark::DoNotOptimize(cloth.mParticles.data());
  }
}
BENCHMARK(BM_ElevenClothSteps)->Unit(benchmark::kMicrosecond);

// What the flag window does every 10 ms, into a frame of 800 x 600.
void BM_FlagTick800x600(benchmark::State& state) {
  FlagScene3D scene(document(800, 600));
  Renderer3D renderer;
  Picture frame(800, 600);
  for (auto _ : state) {
    for (int step = 0; step < 11; ++step) scene.cloth.StepSimulation(0.01);
    FlagScene::UpdateTriMesh(scene.cloth, *scene.mesh);
    renderer.render(scene.elements, scene.camera, scene.settings, frame);
    benchmark::DoNotOptimize(frame.row(0));
  }
}
BENCHMARK(BM_FlagTick800x600)->Unit(benchmark::kMillisecond);

// Convert to the first frame: the texture from a fresh 4000 x 3000
// document, the model texts read, the cloth built and one render.
void BM_FlagOpenFrom4000x3000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const Picture page = document(4000, 3000);
    state.ResumeTiming();
    FlagScene3D scene(page);
    Renderer3D renderer;
    Picture frame(800, 600);
    renderer.render(scene.elements, scene.camera, scene.settings, frame);
    benchmark::DoNotOptimize(frame.row(0));
  }
}
BENCHMARK(BM_FlagOpenFrom4000x3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
