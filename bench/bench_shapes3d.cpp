// The speed of the 3D text and six-sided cube previews, one core:
//  - the 3D text window's view of a 20-letter caption at 800 x 600 (the
//    selection as a textured plane filling the view, the lit letters in
//    front), the frame alone and a typed key's whole rebuild plus frame;
//  - building a caption's letters from the font text: cut, recolour, lay out;
//  - one cube face change of a 1024 x 1024 face: the file read, the turn,
//    the greyscale, the cube's view redrawn, and the whole change from the
//    file to the redrawn view.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/Resources.h"
#include "platform/3d/Renderer3D.h"
#include "platform/PictureFiles.h"
#include "shapes3d/CubeFaces.h"
#include "shapes3d/ShapeModel.h"
#include "shapes3d/TextLetters.h"

namespace {

const QString kCaption = QStringLiteral("Voxtrope 3D Text 2026");  // 21 characters, 18 letters and digits
const QString kTwentyLetters = QStringLiteral("VOXTROPELETTERS12345");

Picture photo(int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    quint32* line = picture.row(y);
    for (int x = 0; x < width; ++x) line[x] = 0xff000000u | quint32((x * 7) & 255) << 16 | quint32((y * 3) & 255) << 8 | quint32((x ^ y) & 255);
  }
  return picture;
}

// The 3D text window's scene as its view holds it.
struct TextScene {
  int width, height;
  Object3D camera;
  ViewSettings settings;
  TextLetters::LetterMaker maker;
  Object3DRef plane;
  Group3DRef row;
  std::vector<Element3DRef> elements;

  // The window's view is the selection fitted to a long side of 400; larger
  // frames of the same scene (Apply's render at the selection's size) use
  // that view's camera.
  TextScene(int frameWidth, int frameHeight)
      : width(TextLetters::FittedSize(QSize(frameWidth, frameHeight)).width()),
        height(TextLetters::FittedSize(QSize(frameWidth, frameHeight)).height()) {
    settings.FieldOfView = TextLetters::kFieldOfView;
    settings.Hither = 0;
    settings.Yon = 5000;
    settings.SkyColor = 0xffffff;
    settings.AmbientLight = 80;
    settings.FloodLight = 90;
    camera.Yaw(M_PI);
    const double distance = TextLetters::ViewDistance(width, height, settings.FieldOfView);
    camera.Position.Z = float(TextLetters::kPlaneDistance * distance);
    plane = TextLetters::PicturePlane(photo(width, height));
    if (plane->TrimeshCount() != 1) std::abort();
    TextLetters::Models models = TextLetters::CutModels(Resources::Font1().toLatin1());
    for (QByteArray& model : models) model = TextLetters::Recolour(model, qRgb(0, 0, 255));
    maker.setModels(models);
    build(kTwentyLetters);
  }

  void build(const QString& caption) {
    const double distance = TextLetters::ViewDistance(width, height, settings.FieldOfView);
    row = std::make_shared<Group3D>();
    row->Position = TextLetters::RowOrigin(camera, width, height, distance);
    for (const Object3DRef& letter : maker.Letters(caption, 125, TextLetters::kOpeningScale * 2, 2))
      row->Append(letter);
    row->Update();
    elements = {plane, row};
  }
};

void BM_TextViewFrame800x600(benchmark::State& state) {
  TextScene scene(800, 600);
  Renderer3D renderer;
  Picture frame(800, 600);
  for (auto _ : state) {
    renderer.render(scene.elements, scene.camera, scene.settings, frame);
    benchmark::DoNotOptimize(frame.row(300)[400]);
  }
  // The picture fills the frame: no sky shows at the corners.
  if ((frame.row(599)[799] & 0xffffff) == 0xffffff || (frame.row(0)[0] & 0xffffff) == 0xffffff) std::abort();
}
BENCHMARK(BM_TextViewFrame800x600)->Unit(benchmark::kMillisecond);

// A key typed in the caption: the row rebuilt from the models, then drawn.
void BM_TextViewTypedKey800x600(benchmark::State& state) {
  TextScene scene(800, 600);
  Renderer3D renderer;
  Picture frame(800, 600);
  for (auto _ : state) {
    scene.build(kTwentyLetters);
    renderer.render(scene.elements, scene.camera, scene.settings, frame);
    benchmark::DoNotOptimize(frame.row(300)[400]);
  }
}
BENCHMARK(BM_TextViewTypedKey800x600)->Unit(benchmark::kMillisecond);

// From the font text to the laid-out letters of a 20-letter caption, with
// nothing read before: the cut, the recolour of all 36 models, every
// letter's model read and placed.
void BM_TextBuildCaptionCold(benchmark::State& state) {
  const QByteArray font = Resources::Font1().toLatin1();
  for (auto _ : state) {
    TextLetters::Models models = TextLetters::CutModels(font);
    for (QByteArray& model : models) model = TextLetters::Recolour(model, qRgb(200, 30, 30));
    TextLetters::LetterMaker maker;
    maker.setModels(models);
    const std::vector<Object3DRef> letters = maker.Letters(kTwentyLetters, 125, TextLetters::kOpeningScale, 1);
    if (letters.size() != 20) std::abort();
    benchmark::DoNotOptimize(letters.back()->Position.X);
  }
}
BENCHMARK(BM_TextBuildCaptionCold)->Unit(benchmark::kMillisecond);

struct FaceFiles {
  QTemporaryDir folder;
  QString jpeg, bmp;
  FaceFiles() {
    const Picture face = photo(1024, 1024);
    jpeg = folder.filePath("face.jpg");
    bmp = folder.filePath("face.bmp");
    if (!face.image().save(jpeg, "JPEG", 90) || !face.image().save(bmp)) std::abort();
  }
};

void BM_CubeFaceLoadJpeg1024(benchmark::State& state) {
  FaceFiles files;
  for (auto _ : state) {
    QString error;
    const Picture loaded = PictureFiles::open(files.jpeg, &error);
    if (loaded.isNull()) std::abort();
    benchmark::DoNotOptimize(loaded.row(0)[0]);
  }
}
BENCHMARK(BM_CubeFaceLoadJpeg1024)->Unit(benchmark::kMillisecond);

void BM_CubeFaceRotate1024(benchmark::State& state) {
  const Picture face = photo(1024, 1024);
  for (auto _ : state) {
    const Picture turned = CubeFaces::Rotate90CW(face);
    benchmark::DoNotOptimize(turned.row(0)[0]);
  }
}
BENCHMARK(BM_CubeFaceRotate1024)->Unit(benchmark::kMillisecond);

void BM_CubeFaceGreyscale1024(benchmark::State& state) {
  const Picture face = photo(1024, 1024);
  for (auto _ : state) {
    const Picture grey = CubeFaces::Greyscale(face);
    benchmark::DoNotOptimize(grey.row(0)[0]);
  }
}
BENCHMARK(BM_CubeFaceGreyscale1024)->Unit(benchmark::kMillisecond);

// The cube window's scene: the six-sided cube turned as the page places it,
// every face showing the selection.
struct CubeScene {
  Object3DRef cube;
  Object3D camera;
  ViewSettings settings;
  std::vector<Element3DRef> elements;
  CubeScene() {
    Object3D prototype;
    if (!prototype.AddShapeFromString(Resources::side6square(), -1) || prototype.MaterialCount() < 6) std::abort();
    cube = prototype.Clone();
    cube->RenderBackFaces = true;
    ShapeModel::PlaceShape(*cube, 0);
    const Picture selection = photo(300, 200);
    for (int face = 0; face < 6; ++face) cube->Material(face).Texture = selection;
    camera.Yaw(M_PI);
    ShapeModel::PlaceCamera(camera);
    settings.AmbientLight = 100;
    settings.FloodLight = 80;
    elements = {cube};
  }
};

// The cube's view redrawn with one face of 1024 x 1024.
void BM_CubeView800x600(benchmark::State& state) {
  CubeScene scene;
  scene.cube->Material(3).Texture = CubeFaces::Greyscale(photo(1024, 1024));
  Renderer3D renderer;
  Picture frame(800, 600);
  for (auto _ : state) {
    renderer.render(scene.elements, scene.camera, scene.settings, frame);
    benchmark::DoNotOptimize(frame.row(300)[400]);
  }
}
BENCHMARK(BM_CubeView800x600)->Unit(benchmark::kMillisecond);

void releaseFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// One face change as the user waits for it: the picture read from its file,
// turned, made grey, set on the cube and the cube window's view redrawn.
void BM_CubeFaceChangeWhole1024(benchmark::State& state) {
  FaceFiles files;
  CubeScene scene;
  Renderer3D renderer;
  Picture frame(800, 600);
  const QString path = state.range(0) ? files.jpeg : files.bmp;
  for (auto _ : state) {
    // The user loads a face now and then, not in a loop: the memory of the
    // last change goes back to the system first, as it would meanwhile.
    state.PauseTiming();
    releaseFreeMemory();
    state.ResumeTiming();
    QString error;
    Picture face = PictureFiles::open(path, &error);
    face = CubeFaces::Rotate90CW(face);
    face = CubeFaces::Greyscale(face);
    scene.cube->Material(3).Texture = face;
    renderer.render(scene.elements, scene.camera, scene.settings, frame);
    benchmark::DoNotOptimize(frame.row(300)[400]);
  }
}
BENCHMARK(BM_CubeFaceChangeWhole1024)->Arg(1)->Arg(0)->ArgNames({"jpeg"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
