// What the user waits for, through the program's own commands on a
// 4000 x 3000 photo-like picture: Open (PICT, JPEG, BMP, PNG, TIFF, WebP)
// from the menu command to the picture shown, beside Qt's own reader alone
// on the same file (QtReader); Open of each format as other programs write
// it (OpenWritten: PNG at zlib's default level by PIL, TIFF LZW and
// uncompressed, WebP lossy q75 and JPEG q90 by ImageMagick, HEIC and AVIF
// as ImageMagick writes them, JPEG XL as cjxl does by default; PNG and
// JPEG with a Display P3 profile too) beside its library's decode alone
// into a warm buffer (Floor); Convert (Invert, Emboss, Rotate 90 on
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
#include "Profiles.h"

#include <QProcess>
#include <lcms2.h>
#include <libheif/heif.h>
#include <jxl/decode.h>
#include <spng.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/decode.h>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kWaitLimitMs = 20000;

Picture photo() { return photoPicture(kWidth, kHeight); }

// The settings folder and the three picture files, made once per process.
struct Session {
  QTemporaryDir folder;
  Picture picture;
  QString pict, jpeg, bmp, png, tiff, webp;
  // Files as other programs write them, by the names of the rows below;
  // a name is missing when its tool failed.
  std::map<std::string, QString> written;
  QStringList messages;
};

bool writeFormats(Session& s) {
  const QString source = s.folder.filePath("source.png");
  if (!s.picture.image().save(source)) return false;
  auto run = [](const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
  };
  auto out = [&](const char* name) { return s.folder.filePath(QString::fromLatin1(name)); };
  const QString p3 = out("display-p3.icc");
  {
    QFile file(p3);
    if (!file.open(QIODevice::WriteOnly) || file.write(displayP3Profile()) <= 0) return false;
  }
  // PIL writes PNG at zlib's default level (6).
  const QString pil = QStringLiteral("import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).convert('RGB').save(sys.argv[2])\n");
  if (run("/usr/bin/python3", {"-c", pil, source, out("photo.png")}))
    s.written["PNG"] = out("photo.png");
  if (run("convert", {source, "-compress", "LZW", out("photo-lzw.tif")})) s.written["TIFF_LZW"] = out("photo-lzw.tif");
  if (run("convert", {source, "-compress", "None", out("photo-none.tif")})) s.written["TIFF_none"] = out("photo-none.tif");
  if (run("convert", {source, "-quality", "75", out("photo.webp")})) s.written["WebP_q75"] = out("photo.webp");
  if (run("convert", {source, "-quality", "90", out("photo.jpg")})) s.written["JPEG_q90"] = out("photo.jpg");
  if (run("convert", {source, out("photo.heic")})) s.written["HEIC"] = out("photo.heic");
  if (run("convert", {source, out("photo.avif")})) s.written["AVIF"] = out("photo.avif");
  if (run("cjxl", {source, out("photo.jxl")})) s.written["JXL"] = out("photo.jxl");
  if (run("convert", {out("photo.png"), "-profile", p3, out("photo-p3.png")})) s.written["PNG_P3"] = out("photo-p3.png");
  if (run("convert", {source, "-quality", "90", "-profile", p3, out("photo-p3.jpg")}))
    s.written["JPEG_q90_P3"] = out("photo-p3.jpg");
  return true;
}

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
    writeFormats(*s);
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
BENCHMARK_CAPTURE(BM_QtReader, PNG, [](Session& s) -> const QString& { return s.png; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_QtReader, TIFF, [](Session& s) -> const QString& { return s.tiff; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_QtReader, WebP, [](Session& s) -> const QString& { return s.webp; })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Each format as other programs write it, through the whole Open path
// (menu command to the picture shown)...
void BM_OpenWritten(benchmark::State& state, const char* name) {
  Session& s = session();
  const auto found = s.written.find(name);
  if (found == s.written.end()) {
    state.SkipWithError("the file could not be written (its tool failed)");
    return;
  }
  const QString path = found->second;
  DocumentDialogs::chooseOpenFile = [path] { return path; };
  measure(
      state, closeDocument, [] { palette()->_mnuOpen_Action(); },
      [] { return palette()->OpenedPict && palette()->PBar->value() == 0 && Dialog1::existing(); }, true,
      [] { return palette()->OPict.size() == QSize(kWidth, kHeight) ? "" : "wrong picture (not opened)"; });
  DocumentDialogs::chooseOpenFile = nullptr;
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ...beside its library's decode alone into a warm buffer, the file's
// bytes already in memory. False when the library failed.
bool decodeAlone(const std::string& name, const QByteArray& bytes, std::vector<uchar>& buffer) {
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const std::size_t size = std::size_t(bytes.size());
  if (name.rfind("PNG", 0) == 0) {
    spng_ctx* png = spng_ctx_new(0);
    spng_set_png_buffer(png, data, size);
    std::size_t length = 0;
    const bool ok = spng_decoded_image_size(png, SPNG_FMT_RGBA8, &length) == 0 && length <= buffer.size() &&
                    spng_decode_image(png, buffer.data(), length, SPNG_FMT_RGBA8, 0) == 0;
    spng_ctx_free(png);
    return ok;
  }
  if (name.rfind("JPEG", 0) == 0) {
    tjhandle jpeg = tjInitDecompress();
    const bool ok = tjDecompress2(jpeg, data, static_cast<unsigned long>(size), buffer.data(), kWidth, kWidth * 4, kHeight,
                                  TJPF_BGRA, 0) == 0;
    tjDestroy(jpeg);
    return ok;
  }
  if (name.rfind("WebP", 0) == 0)
    return WebPDecodeBGRAInto(data, size, buffer.data(), buffer.size(), kWidth * 4) != nullptr;
  if (name.rfind("TIFF", 0) == 0) {
    // Raw strips, as the file stores them (RGB, 3 bytes a pixel).
    struct Memory {
      const QByteArray* bytes;
      toff_t at;
    } memory{&bytes, 0};
    TIFF* tiff = TIFFClientOpen(
        "photo", "rm", &memory,
        [](thandle_t h, tdata_t to, tsize_t n) -> tsize_t {
          auto* m = static_cast<Memory*>(h);
          const tsize_t got = std::min<tsize_t>(n, tsize_t(m->bytes->size()) - tsize_t(m->at));
          std::memcpy(to, m->bytes->constData() + m->at, std::size_t(got));
          m->at += toff_t(got);
          return got;
        },
        [](thandle_t, tdata_t, tsize_t) -> tsize_t { return 0; },
        [](thandle_t h, toff_t offset, int whence) -> toff_t {
          auto* m = static_cast<Memory*>(h);
          m->at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : toff_t(m->bytes->size()) + offset;
          return m->at;
        },
        [](thandle_t) { return 0; }, [](thandle_t h) -> toff_t { return toff_t(static_cast<Memory*>(h)->bytes->size()); },
        [](thandle_t, tdata_t*, toff_t*) { return 0; }, [](thandle_t, tdata_t, toff_t) {});
    if (!tiff) return false;
    bool ok = true;
    std::size_t at = 0;
    for (tstrip_t strip = 0; ok && strip < TIFFNumberOfStrips(tiff); ++strip) {
      const tmsize_t got = TIFFReadEncodedStrip(tiff, strip, buffer.data() + at, tmsize_t(buffer.size() - at));
      ok = got > 0;
      at += std::size_t(got);
    }
    TIFFClose(tiff);
    return ok;
  }
  if (name == "HEIC" || name == "AVIF") {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    // libheif's own decoders, also once Open has put the program's AV1
    // decoder (HeifAv1Decoder) above them.
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->decoder_id = "dav1d";
    bool ok = heif_context_read_from_memory_without_copy(context, data, size, nullptr).code == heif_error_Ok &&
              heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
              heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options).code ==
                  heif_error_Ok;
    heif_decoding_options_free(options);
    if (image) heif_image_release(image);
    if (handle) heif_image_handle_release(handle);
    heif_context_free(context);
    return ok;
  }
  if (name == "JXL") {
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(decoder, data, size);
    JxlDecoderCloseInput(decoder);
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    bool ok = false;
    for (;;) {
      const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
      if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
        if (JxlDecoderSetImageOutBuffer(decoder, &format, buffer.data(), std::size_t(kWidth) * kHeight * 4) != JXL_DEC_SUCCESS)
          break;
      } else if (status == JXL_DEC_FULL_IMAGE) {
        ok = true;
        break;
      } else {
        break;
      }
    }
    JxlDecoderDestroy(decoder);
    return ok;
  }
  return false;
}

void BM_Floor(benchmark::State& state, const char* name) {
  Session& s = session();
  const auto found = s.written.find(name);
  if (found == s.written.end()) {
    state.SkipWithError("the file could not be written (its tool failed)");
    return;
  }
  const QByteArray bytes = bytesOf(found->second);
  std::vector<uchar> buffer(std::size_t(kWidth) * kHeight * 4, 1);  // warm: every page touched
  for (auto _ : state) {
    if (!decodeAlone(name, bytes, buffer)) {
      state.SkipWithError("the library refused the file");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}

#define VOX_FORMAT_ROWS(name)                                                                                  \
  BENCHMARK_CAPTURE(BM_Floor, name, #name)->Unit(benchmark::kMillisecond)->Iterations(5);                      \
  BENCHMARK_CAPTURE(BM_OpenWritten, name, #name)->Unit(benchmark::kMillisecond)->Iterations(5);
VOX_FORMAT_ROWS(PNG)
VOX_FORMAT_ROWS(PNG_P3)
VOX_FORMAT_ROWS(JPEG_q90)
VOX_FORMAT_ROWS(JPEG_q90_P3)
VOX_FORMAT_ROWS(WebP_q75)
VOX_FORMAT_ROWS(TIFF_LZW)
VOX_FORMAT_ROWS(TIFF_none)
VOX_FORMAT_ROWS(HEIC)
VOX_FORMAT_ROWS(AVIF)
VOX_FORMAT_ROWS(JXL)
#undef VOX_FORMAT_ROWS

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
