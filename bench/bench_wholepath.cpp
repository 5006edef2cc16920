// What the user waits for, through the program's own commands on a
// 4000 x 3000 photo-like picture: Open (PICT, JPEG, BMP, PNG, TIFF, WebP,
// HEIC, AVIF, JPEG XL) from the menu command to the picture shown, beside
// Qt's own reader alone on the same file (QtReader) or the format's library
// alone (Libheif, Libjxl, on one thread and on all cores); Convert (Invert, Emboss, Rotate 90 on
// Select All) from the button to the result shown, undo copy included;
// Save PICT; Export PNG. The real palette and picture window run under the
// offscreen platform with the default preferences (undo and revert copies
// in memory), and every iteration starts from a closed document, so the
// memory each command takes is fresh, as after a real start.
//
// Beside each time, ui_block_ms is the longest the interface thread went
// without running its event loop during the command: a 2 ms timer on the
// loop notes the largest gap between its ticks. Run on one core:
// taskset -c N build-bench/bench/bench_wholepath
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>

#include "app/App.h"
#include "app/Module1.h"
#include "app/Startup.h"
#include "effects/EffectChooser.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/DocumentWrites.h"
#include "picture/Window1Hooks.h"
#include "platform/PictureFiles.h"
#include "PhotoPicture.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <libheif/heif.h>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kWaitLimitMs = 20000;

Picture photo() { return photoPicture(kWidth, kHeight); }

// The settings folder and the three picture files, made once per process.
struct Session {
  QTemporaryDir folder;
  Picture picture;
  QString pict, jpeg, bmp, png, tiff, webp, heic, avif, jxl;
  QStringList messages;
};

Session& session() {
  static const std::unique_ptr<Session> made = [] {
    auto s = std::make_unique<Session>();
    s->picture = photo();
    s->pict = s->folder.filePath("photo.pict");
    s->jpeg = s->folder.filePath("photo.jpg");
    s->bmp = s->folder.filePath("photo.bmp");
    PictureFiles::savePict(s->picture, s->pict, nullptr);
    s->picture.image().save(s->jpeg, "JPEG", 90);
    s->picture.image().save(s->bmp, "BMP");
    // As other programs write them: Qt's writers with their defaults (PNG at
    // zlib's default level, TIFF uncompressed, WebP lossy at quality 75).
    s->png = s->folder.filePath("photo.png");
    s->tiff = s->folder.filePath("photo.tif");
    s->webp = s->folder.filePath("photo.webp");
    s->picture.image().save(s->png, "PNG");
    s->picture.image().save(s->tiff, "TIFF");
    s->picture.image().save(s->webp, "WEBP");
    // HEIC and AVIF as ImageMagick writes them, JPEG XL as cjxl does, with
    // their defaults.
    s->heic = s->folder.filePath("photo.heic");
    s->avif = s->folder.filePath("photo.avif");
    s->jxl = s->folder.filePath("photo.jxl");
    for (const auto& [program, arguments] :
         {std::pair<QString, QStringList>{"convert", {s->png, s->heic}}, {"convert", {s->png, s->avif}},
          {"cjxl", {s->png, s->jxl}}}) {
      QProcess process;
      process.start(program, arguments);
      if (!process.waitForFinished(600000) || process.exitCode() != 0)
        std::fprintf(stderr, "%s did not write its file: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
    }
    Startup::setSettingsFoldersForTesting(SettingsFolders{s->folder.filePath("data"), s->folder.filePath("prefs"),
                                                          s->folder.filePath("program")});
    Module1::messageBoxHook = [raw = s.get()](const QString& message, int) { raw->messages << message; };
    App::instance()->Open();
    return s;
  }();
  return *made;
}

Window1* palette() { return Window1::instance(); }

// The longest stretch the event loop could not run its 2 ms timer.
class BlockMeter {
public:
  BlockMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    clock_.start();
  }
  void start() {
    last_ = clock_.nsecsElapsed();
    timer_.start();
  }
  void stop() {
    tick();
    timer_.stop();
  }
  double longestMs() const { return longest_ / 1e6; }

private:
  void tick() {
    const qint64 now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

// Notes which document pixels the picture window's canvas last painted, so
// a command counts as done only once its picture is on the screen.
class PaintWatcher : public QObject {
public:
  PaintWatcher() { QCoreApplication::instance()->installEventFilter(this); }
  ~PaintWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
  void forget() { painted_ = nullptr; }
  bool showsDocument() const { return painted_ && painted_ == palette()->OPict.image().constBits(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && Dialog1::existing() && watched == Dialog1::existing()->Canvas1)
      painted_ = palette()->OPict.image().constBits();
    return false;
  }

private:
  const uchar* painted_ = nullptr;
};

bool waitUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > kWaitLimitMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void closeDocument() {
  if (Dialog1* view = Dialog1::existing()) {
    view->setModified(false);
    view->Close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

void openDocument() {
  closeDocument();
  palette()->CreateThisPicture(session().picture);
  QCoreApplication::processEvents();
}

// Runs one command per iteration after setUp (untimed); command starts the
// work and done() says when the user has the result, which check() (untimed)
// then looks at: an empty text, or what is wrong.
void measure(benchmark::State& state, const std::function<void()>& setUp, const std::function<void()>& command,
             const std::function<bool()>& done, bool waitForPaint, const std::function<const char*()>& check) {
  Session& s = session();
  s.messages.clear();
  BlockMeter meter;
  PaintWatcher paints;
  for (auto _ : state) {
    state.PauseTiming();
    setUp();
    state.ResumeTiming();
    paints.forget();
    meter.start();
    command();
    const bool finished = waitUntil([&] { return done() && (!waitForPaint || paints.showsDocument()); });
    meter.stop();
    state.PauseTiming();
    const std::string wrong = check();
    state.ResumeTiming();
    if (!wrong.empty()) {
      state.SkipWithError(wrong.c_str());
      break;
    }
    if (!finished) {
      state.SkipWithError("the command did not finish");
      break;
    }
    if (!s.messages.isEmpty()) {
      state.SkipWithError(qPrintable(s.messages.join(QLatin1Char(' '))));
      break;
    }
  }
  state.counters["ui_block_ms"] = meter.longestMs();
  closeDocument();
}

void BM_Open(benchmark::State& state, const QString& (*file)(Session&)) {
  Session& s = session();
  const QString path = file(s);
  DocumentDialogs::chooseOpenFile = [path] { return path; };
  measure(
      state, closeDocument, [] { palette()->_mnuOpen_Action(); },
      [] { return palette()->OpenedPict && palette()->PBar->value() == 0 && Dialog1::existing(); }, true,
      [] {
        return palette()->OPict.size() == QSize(kWidth, kHeight) ? "" : "wrong picture";
      });
  DocumentDialogs::chooseOpenFile = nullptr;
}
BENCHMARK_CAPTURE(BM_Open, PICT, [](Session& s) -> const QString& { return s.pict; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Open, JPEG, [](Session& s) -> const QString& { return s.jpeg; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Open, BMP, [](Session& s) -> const QString& { return s.bmp; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Open, PNG, [](Session& s) -> const QString& { return s.png; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Open, TIFF, [](Session& s) -> const QString& { return s.tiff; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Open, WebP, [](Session& s) -> const QString& { return s.webp; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_CAPTURE(BM_Open, HEIC, [](Session& s) -> const QString& { return s.heic; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Open, AVIF, [](Session& s) -> const QString& { return s.avif; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Open, JXL, [](Session& s) -> const QString& { return s.jxl; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// libheif alone on the same file, on `threads` threads for a grid's tiles
// (0: as many as there are cores): read from memory, decode to interleaved
// RGB, the floor of the HEIC and AVIF rows above.
void BM_Libheif(benchmark::State& state, const QString& (*file)(Session&), int threads) {
  QFile in(file(session()));
  in.open(QIODevice::ReadOnly);
  const QByteArray bytes = in.readAll();
  for (auto _ : state) {
    heif_context* context = heif_context_alloc();
    heif_context_set_max_decoding_threads(context, threads ? threads : QThread::idealThreadCount());
    heif_context_read_from_memory_without_copy(context, bytes.constData(), std::size_t(bytes.size()), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(context, &handle);
    heif_image* image = nullptr;
    const heif_error error = heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    const bool decoded = error.code == heif_error_Ok && heif_image_get_primary_width(image) == kWidth;
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    if (!decoded) {
      state.SkipWithError(error.message);
      break;
    }
  }
}
BENCHMARK_CAPTURE(BM_Libheif, HEIC_1_thread, [](Session& s) -> const QString& { return s.heic; }, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Libheif, HEIC_all_cores, [](Session& s) -> const QString& { return s.heic; }, 0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Libheif, AVIF_all_cores, [](Session& s) -> const QString& { return s.avif; }, 0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// libjxl alone on the same file into a warm RGBA buffer, on `threads`
// threads (0: its default, one a core).
void BM_Libjxl(benchmark::State& state, int threads) {
  QFile in(session().jxl);
  in.open(QIODevice::ReadOnly);
  const QByteArray bytes = in.readAll();
  std::vector<uchar> pixels(std::size_t(kWidth) * kHeight * 4, 1);
  for (auto _ : state) {
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    void* runner = JxlThreadParallelRunnerCreate(
        nullptr, threads ? std::size_t(threads) : JxlThreadParallelRunnerDefaultNumWorkerThreads());
    JxlDecoderSetParallelRunner(decoder, JxlThreadParallelRunner, runner);
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(decoder, reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    JxlDecoderCloseInput(decoder);
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    bool decoded = false;
    for (;;) {
      const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
      if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
        JxlDecoderSetImageOutBuffer(decoder, &format, pixels.data(), pixels.size());
        continue;
      }
      decoded = status == JXL_DEC_FULL_IMAGE;
      break;
    }
    JxlThreadParallelRunnerDestroy(runner);
    JxlDecoderDestroy(decoder);
    if (!decoded) {
      state.SkipWithError("libjxl did not decode the file");
      break;
    }
  }
}
BENCHMARK_CAPTURE(BM_Libjxl, JXL_1_thread, 1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Libjxl, JXL_all_cores, 0)->Unit(benchmark::kMillisecond)->Iterations(5);

// Qt's reader alone on the same file, into a new image each time: the time
// the whole path above is held against.
void BM_QtReader(benchmark::State& state, const QString& (*file)(Session&)) {
  const QString path = file(session());
  for (auto _ : state) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.size() != QSize(kWidth, kHeight)) {
      state.SkipWithError(qPrintable(reader.errorString()));
      break;
    }
    benchmark::DoNotOptimize(image.constBits());
  }
}
// The program's reader alone (PictureFiles::open), the inner part of Open.
void BM_ReadPicture(benchmark::State& state, const QString& (*file)(Session&)) {
  const QString path = file(session());
  for (auto _ : state) {
    QString error;
    const Picture picture = PictureFiles::open(path, &error);
    if (picture.size() != QSize(kWidth, kHeight)) {
      state.SkipWithError(qPrintable(error));
      break;
    }
    benchmark::DoNotOptimize(picture.constRow(0));
  }
}
BENCHMARK_CAPTURE(BM_ReadPicture, PNG, [](Session& s) -> const QString& { return s.png; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ReadPicture, TIFF, [](Session& s) -> const QString& { return s.tiff; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ReadPicture, WebP, [](Session& s) -> const QString& { return s.webp; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ReadPicture, HEIC, [](Session& s) -> const QString& { return s.heic; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ReadPicture, AVIF, [](Session& s) -> const QString& { return s.avif; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ReadPicture, JXL, [](Session& s) -> const QString& { return s.jxl; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_QtReader, PNG, [](Session& s) -> const QString& { return s.png; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_QtReader, TIFF, [](Session& s) -> const QString& { return s.tiff; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_QtReader, WebP, [](Session& s) -> const QString& { return s.webp; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

constexpr int kMiscellaneous = 7;
constexpr int kInvertRow = 5;
constexpr int kEmboss = 2;
constexpr int kRotateCanvas = 8;
constexpr int kClockwiseRow = 0;

void chooseEffect(int code) {
  palette()->BevelButton1->setMenuValue(*EffectChooser::rowForCode(code));
  palette()->DoBevelButtonChange();
}

void BM_Convert(benchmark::State& state, int code, int row) {
  session();
  measure(
      state,
      [code, row] {
        openDocument();
        chooseEffect(code);
        // Emboss converts only with an offset; 2 pixels across, as a user sets it.
        if (code == kEmboss) palette()->Slider1->setValue(2);
        if (code == kMiscellaneous) palette()->PopupMenu2->setCurrentIndex(row);
        if (code == kRotateCanvas) palette()->PopupMenu3->setCurrentIndex(row);
        palette()->Timer1_Action();        // the palette's timer has enabled "Select All" for the document
        palette()->PushButton19->click();  // "Select All"
        palette()->Timer1_Action();        // the palette's timer enables Convert
        QCoreApplication::processEvents();
      },
      [] { palette()->PushButton1->click(); },
      [] { return !palette()->ThreadIsRunning && palette()->CanSave; }, true,
      [code] {
        return code == kRotateCanvas && palette()->OPict.size() != QSize(kHeight, kWidth) ? "not turned" : "";
      });
}
BENCHMARK_CAPTURE(BM_Convert, Invert, kMiscellaneous, kInvertRow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Convert, Emboss, kEmboss, 0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Convert, Rotate90, kRotateCanvas, kClockwiseRow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SavePict(benchmark::State& state) {
  Session& s = session();
  const QString path = s.folder.filePath("saved.pict");
  DocumentDialogs::chooseSaveFile = [path](const QString&) { return path; };
  measure(
      state,
      [path] {
        openDocument();
        QFile::remove(path);
      },
      [] { palette()->_mnuSave_Action(); }, [path] { return QFile::exists(path) && !DocumentWrites::busy(); },
      false, [] { return ""; });
  DocumentDialogs::chooseSaveFile = nullptr;
}
BENCHMARK(BM_SavePict)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportPng(benchmark::State& state) {
  Session& s = session();
  const QString path = s.folder.filePath("exported.png");
  DocumentDialogs::chooseExportFile = [path](const QString&) { return path; };
  qint64 size = 0;
  measure(
      state,
      [path] {
        openDocument();
        QFile::remove(path);
      },
      [] { palette()->_mnuExport_Action(); },
      [path] { return QFile::exists(path) && !DocumentWrites::busy(); }, false,
      [path, &size] {
        size = QFileInfo(path).size();
        return "";
      });
  state.counters["MB"] = size / 1e6;
  DocumentDialogs::chooseExportFile = nullptr;
}
BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's notes on every window shown say nothing here.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtWarningMsg && type != QtInfoMsg) fprintf(stderr, "%s\n", qPrintable(message));
  });
  App application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  closeDocument();
  return 0;
}
