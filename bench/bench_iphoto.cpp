#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <sys/resource.h>

#include "iphoto/AlbumIndex.h"

namespace {

constexpr int kPictures = 100000;
constexpr int kAlbums = 1000;

// An index shaped like iPhoto's (about 50 MB): every picture with the
// entries iPhoto writes most, album 0 with 1,000 pictures, the others with 200.
QString generatedIndex(const QTemporaryDir& folder) {
  const QString path = folder.filePath("AlbumData.xml");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QString();
  file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST "
             "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
             "\t<key>Application Version</key>\n\t<string>5.0.4 (263)</string>\n\t<key>List of Albums</key>\n"
             "\t<array>\n");
  for (int album = 0; album < kAlbums; ++album) {
    QByteArray text = "\t\t<dict>\n\t\t\t<key>AlbumId</key>\n\t\t\t<integer>" + QByteArray::number(album) +
                      "</integer>\n\t\t\t<key>AlbumName</key>\n\t\t\t<string>Album " + QByteArray::number(album) +
                      "</string>\n\t\t\t<key>KeyList</key>\n\t\t\t<array>\n";
    const int count = album == 0 ? 1000 : 200;
    for (int i = 0; i < count; ++i)
      text += "\t\t\t\t<string>" + QByteArray::number((album * 7919 + i * 97) % kPictures) + "</string>\n";
    text += "\t\t\t</array>\n\t\t\t<key>PhotoCount</key>\n\t\t\t<integer>" + QByteArray::number(count) +
            "</integer>\n\t\t</dict>\n";
    file.write(text);
  }
  file.write("\t</array>\n\t<key>Master Image List</key>\n\t<dict>\n");
  for (int key = 0; key < kPictures; ++key) {
    const QByteArray k = QByteArray::number(key), roll = QByteArray::number(key / 100);
    file.write("\t\t<key>" + k + "</key>\n\t\t<dict>\n\t\t\t<key>MediaType</key>\n\t\t\t<string>Image</string>\n"
               "\t\t\t<key>Caption</key>\n\t\t\t<string>IMG_" + k + "</string>\n"
               "\t\t\t<key>Rating</key>\n\t\t\t<integer>0</integer>\n"
               "\t\t\t<key>Roll</key>\n\t\t\t<integer>" + roll + "</integer>\n"
               "\t\t\t<key>ImagePath</key>\n\t\t\t<string>/Users/someone/Pictures/iPhoto Library/Originals/"
               "Roll " + roll + "/IMG_" + k + ".jpg</string>\n"
               "\t\t\t<key>ThumbPath</key>\n\t\t\t<string>/Users/someone/Pictures/iPhoto Library/Data/"
               "Roll " + roll + "/IMG_" + k + ".jpg</string>\n"
               "\t\t</dict>\n");
  }
  file.write("\t</dict>\n</dict>\n</plist>\n");
  return path;
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void LoadIndex(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = generatedIndex(folder);
  const qint64 size = QFileInfo(path).size();
  const long before = peakKilobytes();
  for (auto _ : state) {
    iPhotoClass model;
    const QString error = AlbumIndex::load(path, model);
    if (!error.isEmpty() || model.Pictures.size() != kPictures) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(model);
  }
  state.counters["file_MB"] = double(size) / 1e6;
  state.counters["peak_MB"] = double(peakKilobytes()) / 1e3;
  state.counters["peak_before_MB"] = double(before) / 1e3;
}
BENCHMARK(LoadIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: Qt's reader alone, every token read and nothing kept.
void ReaderAlone(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = generatedIndex(folder);
  for (auto _ : state) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&file);
    qint64 tokens = 0;
    while (!reader.atEnd()) {
      reader.readNext();
      ++tokens;
    }
    benchmark::DoNotOptimize(tokens);
  }
}
BENCHMARK(ReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void ListAlbumOfThousand(benchmark::State& state) {
  QTemporaryDir folder;
  iPhotoClass model;
  AlbumIndex::load(generatedIndex(folder), model);
  for (auto _ : state) {
    const QVector<int> rows = model.picturesOf(0);
    QStringList paths;
    paths.reserve(rows.size());
    for (int row : rows) paths << model.Pictures[row].ImagePath;
    if (paths.size() != 1000) state.SkipWithError("wrong album");
    benchmark::DoNotOptimize(paths);
  }
}
BENCHMARK(ListAlbumOfThousand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
