// The deform editor's speed, as the user waits for it, on one core:
//   Deform1024: one press of "3D Deform" on a 1024 x 1024 selection: the
//     marked tiles and points moved, the surface text joined anew, the grid
//     part read back into the surface, the view redrawn at 800 x 600
//     (target: under 40 ms). Fresh/DeformFromNewEditor adds what the first
//     deform after opening costs: the texture text made and read.
//   DragUpdate: one mouse drag event: the tile under the pointer picked,
//     the rectangle marked, the view redrawn (target: under 16 ms).
//   KeyStep: one key: the model turned and the view redrawn (target:
//     under 16 ms).
//   DxfText / DxfSave: the full grid's drawing (1088 lines), as text and
//     written to a file (target: under 5 ms).
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "app/Resources.h"
#include "deform/DeformEditor.h"
#include "deform/DxfExport.h"
#include "platform/SaveFile.h"

namespace {

Deform::DeformEditor::Templates templates() {
  return {Resources::kelstop().toLatin1(), Resources::bot().toLatin1(), Resources::tileb().toLatin1(),
          Resources::tiler().toLatin1(), Resources::tiler2().toLatin1()};
}

Picture photo(int side) {
  Picture picture(side, side);
  for (int y = 0; y < side; ++y) {
    quint32* row = picture.row(y);
    for (int x = 0; x < side; ++x) row[x] = 0xff000000u | (quint32(x & 255) << 16) | (quint32(y & 255) << 8) | ((x ^ y) & 255);
  }
  return picture;
}

struct Editor {
  Editor() {
    view.resize(800, 600);
    editor = std::make_unique<Deform::DeformEditor>(view, templates(), 0xffffff);
    editor->setTexture(photo(1024));
    view.Update();
  }
  // The 10 x 10 block of tiles around the middle.
  void markBlock() {
    for (int column = 12; column < 22; ++column)
      for (int row = 12; row < 22; ++row) editor->setLook(Deform::pointAt(column, row), Deform::Selected);
  }
  Ozi3DSpace view;
  std::unique_ptr<Deform::DeformEditor> editor;
};

void Deform1024(benchmark::State& state) {
  Editor scene;
  int sign = 1;
  for (auto _ : state) {
    scene.markBlock();
    scene.editor->deform(0, 0, 30 * sign, true);
    sign = -sign;
    benchmark::DoNotOptimize(scene.view.frame().row(300)[400]);
  }
}
BENCHMARK(Deform1024)->Unit(benchmark::kMillisecond);

void DeformFromNewEditor(benchmark::State& state) {
  const Picture picture = photo(1024);
  for (auto _ : state) {
    Ozi3DSpace view;
    view.resize(800, 600);
    Deform::DeformEditor editor(view, templates(), 0xffffff);
    editor.setTexture(picture);
    view.Update();
    editor.selectAll(true);
    editor.deform(0, 0, 30, true);
    benchmark::DoNotOptimize(view.frame().row(300)[400]);
  }
}
BENCHMARK(DeformFromNewEditor)->Unit(benchmark::kMillisecond);

void DragUpdate(benchmark::State& state) {
  Editor scene;
  Deform::DeformEditor& editor = *scene.editor;
  editor.press(editor.tileAt(400, 300));
  // The pointer sweeps between two points a few tiles apart.
  const QPoint points[2] = {QPoint(480, 220), QPoint(330, 360)};
  int i = 0;
  for (auto _ : state) {
    const QPoint at = points[i++ & 1];
    if (editor.drag(editor.tileAt(at.x(), at.y()))) scene.view.Update();
    benchmark::DoNotOptimize(scene.view.frame().row(300)[400]);
  }
  editor.release();
}
BENCHMARK(DragUpdate)->Unit(benchmark::kMillisecond);

// The two halves of a drag update: the pick and the redraw.
void DragPick(benchmark::State& state) {
  Editor scene;
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(scene.editor->tileAt((i++ & 1) ? 480 : 330, 300));
}
BENCHMARK(DragPick)->Unit(benchmark::kMillisecond);

void Redraw(benchmark::State& state) {
  Editor scene;
  for (auto _ : state) {
    scene.view.Update();
    benchmark::DoNotOptimize(scene.view.frame().row(300)[400]);
  }
}
BENCHMARK(Redraw)->Unit(benchmark::kMillisecond);

void KeyStep(benchmark::State& state) {
  Editor scene;
  int i = 0;
  for (auto _ : state) {
    scene.editor->movement((i++ & 1) ? "w" : "q", false);
    benchmark::DoNotOptimize(scene.view.frame().row(300)[400]);
  }
}
BENCHMARK(KeyStep)->Unit(benchmark::kMillisecond);

void DxfText(benchmark::State& state) {
  Editor scene;
  const QByteArray dxfTemplate = Resources::DXFAC2013CivilFeet().toLatin1();
  for (auto _ : state) benchmark::DoNotOptimize(DxfExport::DxfText(dxfTemplate, scene.editor->tilePositions()));
}
BENCHMARK(DxfText)->Unit(benchmark::kMillisecond);

void DxfSave(benchmark::State& state) {
  Editor scene;
  QTemporaryDir folder;
  const QString path = folder.filePath("grid.dxf");
  for (auto _ : state) {
    const QByteArray text =
        DxfExport::DxfText(Resources::DXFAC2013CivilFeet().toLatin1(), scene.editor->tilePositions());
    QString error;
    if (!saveFile(path, text, &error)) state.SkipWithError(error.toUtf8().constData());
  }
}
BENCHMARK(DxfSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);  // the 3D view is a widget
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
