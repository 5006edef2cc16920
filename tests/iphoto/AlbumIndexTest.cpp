#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QScopeGuard>
#include <QThreadPool>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <ctime>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "iphoto/AlbumIndex.h"
#include "iphoto/Thumbnails.h"
#include "iphoto/iPhotoModel.h"
#include "platform/PictureFiles.h"
#include "support/TestSupport.h"
#include "support/WorkerHold.h"

namespace {

const char* const kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// Albums: one empty, one without a name, one without a key list, one whose
// key list comes first; pictures: one without a thumbnail path, one with
// its thumbnail path first, two sharing a key; top-level entries whose
// values are empty elements.
const char* const kLibrary = R"(<plist version="1.0">
<dict>
  <key>Application Version</key><string>5.0.4</string>
  <key>Archive Path</key><string/>
  <key>Flags</key><true/>
  <key>Nothing</key><dict/>
  <key/><array/>
  <key>List of Albums</key>
  <array>
    <dict>
      <key>AlbumId</key><integer>1</integer>
      <key>AlbumName</key><string>Holiday</string>
      <key>KeyList</key>
      <array><string>3</string><string>99</string><string>1</string><string>2</string></array>
      <key>PhotoCount</key><integer>4</integer>
    </dict>
    <dict><key>AlbumName</key><string>Empty</string><key>KeyList</key><array/></dict>
    <dict><key>AlbumName</key><string/><key>KeyList</key><array><string>1</string></array></dict>
    <dict><key>AlbumName</key><string>No Keys</string></dict>
    <dict><key>KeyList</key><array><string>1</string><string>x</string><string/></array>
          <key>AlbumName</key><string>Keys First</string></dict>
  </array>
  <key>Master Image List</key>
  <dict>
    <key>1</key>
    <dict><key>Caption</key><string>one</string>
          <key>ImagePath</key><string>/pictures/one.jpg</string>
          <key>ThumbPath</key><string>/thumbs/one.jpg</string></dict>
    <key>2</key>
    <dict><key>ImagePath</key><string>/pictures/two.jpg</string></dict>
    <key>3</key>
    <dict><key>ThumbPath</key><string>/thumbs/three.jpg</string>
          <key>ImagePath</key><string>/pictures/three.jpg</string></dict>
    <key>3</key>
    <dict><key>ImagePath</key><string>/pictures/three-again.jpg</string>
          <key>ThumbPath</key><string/></dict>
    <key>4</key>
  </dict>
</dict>
</plist>
)";

QStringList listed(const iPhotoClass& model, int album) {
  QStringList paths;
  for (int row : model.picturesOf(album)) paths << model.Pictures[row].ImagePath;
  return paths;
}

QString loadText(const QByteArray& text, iPhotoClass& model, const AlbumIndex::Options& options = {}) {
  QBuffer buffer;
  buffer.setData(text);
  buffer.open(QIODevice::ReadOnly);
  return AlbumIndex::load(buffer, text.size(), model, options);
}

TEST(AlbumIndex, ReadsAlbumsAndPicturesAsTheWindowListsThem) {
  iPhotoClass model;
  ASSERT_EQ(loadText(QByteArray(kHeader) + kLibrary, model), "");
  QStringList names;
  for (const AlbumClass& album : model.Albums) names << album.Name;
  EXPECT_EQ(names, QStringList({"Holiday", "Empty", "No Keys", "Keys First"}));
  EXPECT_EQ(model.Albums[0].PictureIndexes, QVector<qint32>({3, 99, 1, 2}));
  EXPECT_EQ(model.Albums[3].PictureIndexes, QVector<qint32>({1})) << "keys that are no numbers are passed over";

  ASSERT_EQ(model.Pictures.size(), 3) << "the picture without a thumbnail path is left out";
  EXPECT_EQ(model.Pictures[1].Key, 3);
  EXPECT_EQ(model.Pictures[1].ImagePath, "/pictures/three.jpg") << "an image path after the thumbnail path";
  EXPECT_EQ(model.Pictures[1].ThumbPath, "/thumbs/three.jpg");
  EXPECT_EQ(model.Pictures[2].ThumbPath, "");

  // Album order; both pictures of key 3 in model order; key 99 and the
  // thumbnail-less key 2 list nothing.
  EXPECT_EQ(listed(model, 0),
            QStringList({"/pictures/three.jpg", "/pictures/three-again.jpg", "/pictures/one.jpg"}));
  EXPECT_TRUE(listed(model, 1).isEmpty());
  EXPECT_TRUE(listed(model, 2).isEmpty());
  EXPECT_EQ(listed(model, 3), QStringList({"/pictures/one.jpg"}));
  EXPECT_TRUE(listed(model, 4).isEmpty());
  EXPECT_TRUE(listed(model, -1).isEmpty());
}

TEST(AlbumIndex, SectionsAreFoundInEitherOrderAndMayBeMissing) {
  iPhotoClass model;
  ASSERT_EQ(loadText(R"(<plist><dict>
      <key>Master Image List</key><dict><key>7</key><dict><key>ThumbPath</key><string>t</string></dict></dict>
      <key>List of Albums</key><array><dict><key>AlbumName</key><string>A</string>
        <key>KeyList</key><array><string>7</string></array></dict></array>
    </dict></plist>)",
                     model),
            "");
  EXPECT_EQ(model.picturesOf(0), QVector<int>({0}));

  iPhotoClass empty;
  EXPECT_EQ(loadText("<plist><dict/></plist>", empty), "");
  EXPECT_TRUE(empty.Albums.isEmpty());
  EXPECT_TRUE(empty.Pictures.isEmpty());
}

TEST(AlbumIndex, ReadsTheTextAPropertyListMayHold) {
  // A byte order mark, comments and processing instructions anywhere,
  // attributes (a ">" among them), references, CDATA and UTF-8 text.
  iPhotoClass model;
  ASSERT_EQ(loadText("\xef\xbb\xbf<?xml version='1.0' encoding='utf-8'?><!-- made by hand -->\n"
                     "<!DOCTYPE plist SYSTEM \"x.dtd\" [<!ELEMENT plist ANY><!-- ' -->]>\n"
                     "<plist version=\"1.0\" note='a > b'><dict><?pi x?>\n"
                     "<key>List of <!-- no -->Albums</key><array><dict>"
                     "<key>AlbumName</key><string>R&amp;D &#x41;&#66; <![CDATA[<C> ]]>Fotos \xe2\x98\x80</string>"
                     "</dict></array></dict></plist>",
                     model),
            "");
  ASSERT_EQ(model.Albums.size(), 1);
  EXPECT_EQ(model.Albums[0].Name, QString::fromUtf8("R&D AB <C> Fotos \xe2\x98\x80"));
}

struct BadIndex {
  const char* name;
  QByteArray text;
  const char* reason;  // the start of the message
};

class BadIndexes : public testing::TestWithParam<BadIndex> {};

TEST_P(BadIndexes, GiveAClearMessageAndKeepWhatWasRead) {
  iPhotoClass model;
  const QString reason = loadText(GetParam().text, model);
  EXPECT_TRUE(reason.startsWith(GetParam().reason)) << reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadIndexes,
    testing::Values(
        BadIndex{"broken", "<plist><dict><key>List of Albums</key><array><dict></array></dict></plist>",
                 "The album index is not well-formed XML (line 1"},
        BadIndex{"truncated", "<plist><dict><key>List of Albums</key><array>", "The album index is not well-formed"},
        BadIndex{"external entity",
                 "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n"
                 "<plist><dict><key>List of Albums</key><array><dict><key>AlbumName</key>"
                 "<string>&secret;</string></dict></array></dict></plist>",
                 "The album index declares entities"},
        BadIndex{"internal entity",
                 "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]><plist/>",
                 "The album index declares entities"},
        BadIndex{"undeclared entity", "<plist><dict><key>&x;</key><string/></dict></plist>",
                 "The album index is not well-formed"},
        BadIndex{"not a plist", "<html><body/></html>", "The file is not a property list."},
        BadIndex{"nested too deeply", "<plist><dict>" + QByteArray(300 * 7, 'x').replace("xxxxxxx", "<array>"),
                 "The album index is not well-formed XML (line 1, column 1799: the elements nest more than 256"},
        BadIndex{"unquoted attribute", "<plist version=1.0><dict/></plist>",
                 "The album index is not well-formed XML (line 1, column 17: an attribute's value must be quoted)"},
        BadIndex{"no character", "<plist><dict><key>&#0;</key></dict></plist>", "The album index is not well-formed"},
        BadIndex{"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><dict/></plist>",
                 "The album index is not well-formed XML (line 1, column 44: the index is written in \"ISO-8859-1\""},
        BadIndex{"no dict", "<plist><array/></plist>", "The album index holds no top dictionary."},
        BadIndex{"empty", "", "The file holds no album index."}),
    [](const testing::TestParamInfo<BadIndex>& info) {
      QString name = info.param.name;
      return name.replace(' ', '_').toStdString();
    });

TEST(AlbumIndex, AlbumsReadBeforeAnErrorStay) {
  iPhotoClass model;
  const QString reason = loadText(R"(<plist><dict><key>List of Albums</key><array>
      <dict><key>AlbumName</key><string>First</string></dict>
      <dict><key>AlbumName</key><string>Second</string></dict>
      <dict><key>AlbumName</key><string>Broken</string></dict></array></wrong></plist>)",
                                  model);
  EXPECT_FALSE(reason.isEmpty());
  ASSERT_GE(model.Albums.size(), 2);
  EXPECT_EQ(model.Albums[0].Name, "First");
}

TEST(AlbumIndex, FilesThatAreMissingOrNoFilesAreRefused) {
  QTemporaryDir folder;
  iPhotoClass model;
  EXPECT_EQ(AlbumIndex::load(folder.filePath("AlbumData.xml"), model),
            QString("The album index \"%1\" does not exist.").arg(folder.filePath("AlbumData.xml")));
  EXPECT_EQ(AlbumIndex::load(folder.path(), model), QString("\"%1\" is not a file.").arg(folder.path()));
  EXPECT_TRUE(AlbumIndex::defaultIndexPath().endsWith("/iPhoto Library/AlbumData.xml"));
}

TEST(AlbumIndex, AStopRequestEndsTheLoadEarly) {
  QByteArray text = "<plist><dict><key>Master Image List</key><dict>";
  for (int key = 0; key < 20000; ++key)
    text += "<key>" + QByteArray::number(key) + "</key><dict><key>ThumbPath</key><string>t</string></dict>";
  text += "</dict></dict></plist>";
  std::atomic<bool> stop{true};
  AlbumIndex::Options options;
  options.stop = &stop;
  iPhotoClass model;
  EXPECT_EQ(loadText(text, model, options), "");
  EXPECT_LT(model.Pictures.size(), 1000);

  QList<int> percents;
  options.stop = nullptr;
  options.progress = [&percents](int percent) { percents << percent; };
  iPhotoClass whole;
  loadText(text, whole, options);
  EXPECT_EQ(whole.Pictures.size(), 20000);
  ASSERT_FALSE(percents.isEmpty());
  EXPECT_EQ(percents.last(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

// The processor time this thread spends on work, in microseconds: the
// least of a few runs. Time is compared only with other work timed so in
// the same run, which a busy machine slows alike (its waits for a core do
// not count at all).
template <typename Work>
qint64 leastProcessorTime(Work&& work) {
  auto now = [] {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return qint64(time.tv_sec) * 1000000 + time.tv_nsec / 1000;
  };
  qint64 least = std::numeric_limits<qint64>::max();
  for (int run = 0; run < 5; ++run) {
    const qint64 started = now();
    work();
    least = std::min(least, now() - started);
  }
  return least;
}

// One key element carrying `count` attributes (about ten bytes each), then
// an album, so a reader that got through it shows what came after.
QByteArray manyAttributes(int count) {
  QByteArray text = "<plist><dict><key";
  text.reserve(count * 12 + 200);
  char name[16] = " a";
  for (int i = 0; i < count; ++i) {
    char* end = std::to_chars(name + 2, name + sizeof name, i).ptr;
    text.append(name, end - name).append("=\"\"");
  }
  return text + "/><string/><key>List of Albums</key><array><dict><key>AlbumName</key><string>After</string>"
                "</dict></array></dict></plist>";
}

// An index whose album name (or, passed over, an unknown entry) is one
// string of `bytes` bytes.
QByteArray oneLongString(qsizetype bytes, bool kept) {
  QByteArray text = kept ? "<plist><dict><key>List of Albums</key><array><dict><key>AlbumName</key><string>"
                         : "<plist><dict><key>Comments</key><string>";
  text.reserve(bytes + 200);
  text += QByteArray(bytes, 'n');
  return text + (kept ? "</string></dict></array></dict></plist>" : "</string></dict></plist>");
}

TEST(AlbumIndex, AnElementWithManyAttributesIsReadInTimeProportionalToItsSize) {
  const QByteArray small = manyAttributes(12500), large = manyAttributes(100000);  // 150 KB, 1.2 MB
  iPhotoClass model;
  EXPECT_EQ(loadText(large, model), "");
  ASSERT_EQ(model.Albums.size(), 1);
  EXPECT_EQ(model.Albums[0].Name, "After");
  // Eight times the attributes take about eight times as long; a reader
  // that compares each attribute with those before it takes sixty-four
  // times as long (and minutes for the larger one).
  const qint64 smallTime = leastProcessorTime([&] {
    iPhotoClass model;
    loadText(small, model);
  });
  const qint64 largeTime = leastProcessorTime([&] {
    iPhotoClass model;
    loadText(large, model);
  });
  EXPECT_LT(largeTime, 24 * smallTime) << largeTime << " against " << smallTime << " microseconds";
}

TEST(AlbumIndex, AStopIsAnsweredWithinAFewBlocksWhateverTheIndexHolds) {
  const qsizetype size = qsizetype(48) << 20;
  QByteArray comment = "<plist><!--";
  comment += QByteArray(size, '-').replace(0, 1, "x") + " --><dict/></plist>";
  const struct {
    const char* name;
    QByteArray text;
  } cases[] = {
      {"attributes", manyAttributes(int(size / 12))},
      {"one string", oneLongString(size, true)},
      {"a comment", comment},
  };
  for (const auto& hostile : cases) {
    QBuffer buffer;
    buffer.setData(hostile.text);
    buffer.open(QIODevice::ReadOnly);
    std::atomic<bool> stop{false}, underWay{false};
    qint64 readAtStop = -1;
    iPhotoClass model;
    std::thread loader([&] {
      AlbumIndex::Options options;
      options.stop = &stop;
      // The loader waits at its first report (one block read) for the stop,
      // which it then has to notice from inside the hostile element: a
      // fast machine that reads the whole file in a moment hides nothing.
      options.progress = [&](int) {
        if (underWay.exchange(true)) return;
        readAtStop = buffer.pos();
        underWay.notify_one();
        stop.wait(false);
      };
      AlbumIndex::load(buffer, hostile.text.size(), model, options);
    });
    underWay.wait(false);
    stop = true;
    stop.notify_one();
    loader.join();
    // The index is read in blocks of 64 KB and the flag is looked at after
    // each; what was read after the stop is a block or two of the 48 MB.
    EXPECT_LE(buffer.pos() - readAtStop, qint64(256) << 10) << hostile.name;
  }
}

// The most the process's memory grew (peak resident size) while loading
// text, measured in a child process so the tests before leave no trace.
qint64 peakGrowthOfLoading(const QByteArray& text) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    // The tests before may have freed large blocks, which raises malloc's
    // threshold for mapping a block of its own; a string then grows by
    // copying instead of by remapping. Pinned to its starting value, the
    // child allocates as a freshly started program does.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    iPhotoClass model;
    loadText(text, model);
    getrusage(RUSAGE_SELF, &after);
    const qint64 growth = qint64(after.ru_maxrss - before.ru_maxrss) * 1024;
    const bool written = write(pipeEnds[1], &growth, sizeof growth) == sizeof growth;
    _exit(written ? 0 : 1);
  }
  close(pipeEnds[1]);
  qint64 growth = -1;
  if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return growth;
}

TEST(AlbumIndex, ALongStringIsHeldOnceAndOnlyWhenKept) {
  if (TestSupport::kAddressSanitizer)
    GTEST_SKIP() << "under AddressSanitizer the peak memory is its allocator's, not the reader's";
  const qsizetype size = qsizetype(64) << 20;
  // Kept, the name is held once as UTF-16: twice the file's bytes; some
  // room for the reader's blocks and the allocator.
  const qint64 slack = qint64(16) << 20;
  const qint64 kept = peakGrowthOfLoading(oneLongString(size, true));
  ASSERT_GE(kept, 0);
  EXPECT_LT(kept, 2 * size + slack) << kept / (1 << 20) << " MB";
  const qint64 passedOver = peakGrowthOfLoading(oneLongString(size, false));
  ASSERT_GE(passedOver, 0);
  EXPECT_LT(passedOver, slack) << passedOver / (1 << 20) << " MB";
}

TEST(Thumbnails, OnlyAbsolutePathsOfRegularFilesAreOpened) {
  QTemporaryDir folder;
  EXPECT_EQ(Thumbnails::checkPath("pictures/one.jpg"), "\"pictures/one.jpg\" is not an absolute path.");
  EXPECT_EQ(Thumbnails::checkPath(folder.path()), QString("\"%1\" is not a file.").arg(folder.path()));
  EXPECT_EQ(Thumbnails::checkPath(folder.filePath("gone.jpg")),
            QString("\"%1\" does not exist.").arg(folder.filePath("gone.jpg")));
  EXPECT_EQ(Thumbnails::checkPath(""), "The album index gives no path for this picture.");

  QImage wide(300, 100, QImage::Format_RGB32);
  wide.fill(qRgb(200, 10, 10));
  ASSERT_TRUE(wide.save(folder.filePath("wide.jpg")));
  ASSERT_TRUE(wide.save(folder.filePath("wide.bmp")));
  for (const char* name : {"wide.jpg", "wide.bmp"}) {
    const Picture thumbnail = Thumbnails::make(folder.filePath(name));
    ASSERT_EQ(thumbnail.size(), QSize(128, 128)) << name;
    EXPECT_NEAR(qRed(thumbnail.row(64)[64]), 200, 6) << name;
  }
}

TEST(Thumbnails, APhotoStandsAsItsOrientationSays) {
  // As a phone held upright writes it: the rows stored turned a quarter
  // counter-clockwise, with EXIF orientation 6 (turn clockwise to stand).
  // Stored, the top half is red and the bottom half blue; standing, the
  // red is on the right.
  QTemporaryDir folder;
  QImage stored(200, 100, QImage::Format_RGB32);
  stored.fill(qRgb(220, 20, 20));
  for (int y = 50; y < 100; ++y)
    for (int x = 0; x < 200; ++x) stored.setPixel(x, y, qRgb(20, 20, 220));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && stored.save(&buffer, "JPEG", 95));
  // An APP1 segment after the start marker: "Exif\0\0", a little-endian
  // TIFF header and one directory entry, Orientation (274) = 6.
  const char exif[] = "\xff\xe1\x00\x22" "Exif\0\0" "II*\0\x08\0\0\0" "\x01\0"
                      "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0" "\0\0\0\0";
  jpeg.insert(2, QByteArray(exif, sizeof exif - 1));
  const QString phone = folder.filePath("phone.jpg");
  QFile file(phone);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
  file.close();

  const Picture thumbnail = Thumbnails::make(phone);
  ASSERT_EQ(thumbnail.size(), QSize(128, 128));
  EXPECT_GT(qRed(thumbnail.row(64)[100]), 180) << "the red half stands on the right";
  EXPECT_GT(qBlue(thumbnail.row(64)[28]), 180) << "the blue half stands on the left";
}

TEST(Thumbnails, AreMadeOnWorkersAndComeHomeToTheRowsStillAskedFor) {
  QTemporaryDir folder;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(qRgb(10, 150, 10));
  ASSERT_TRUE(picture.save(folder.filePath("leaf.jpg")));
  QFile text(folder.filePath("notes.jpg"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  const QStringList paths = {folder.filePath("leaf.jpg"), text.fileName(), "relative.jpg"};

  QList<int> ready;
  ThumbnailCache cache([&ready](int row) { ready << row; });
  for (int row = 0; row < paths.size(); ++row) {
    cache.append();
    EXPECT_EQ(cache.at(row, paths[row]).state, ThumbnailCache::State::Pending) << "never made on the asking thread";
  }
  ASSERT_TRUE(TestSupport::waitUntil([&] { return ready.size() == 3; }));
  EXPECT_EQ(cache.peek(0)->state, ThumbnailCache::State::Made);
  EXPECT_EQ(cache.peek(0)->thumbnail.size(), QSize(128, 128));
  EXPECT_EQ(cache.peek(1)->state, ThumbnailCache::State::Failed);
  EXPECT_FALSE(cache.peek(1)->why.isEmpty());
  EXPECT_EQ(cache.peek(2)->why, "\"relative.jpg\" is not an absolute path.");
  cache.at(1, paths[1]);
  EXPECT_EQ(cache.decodes, 3) << "a failure is remembered, not retried";
  EXPECT_EQ(cache.peek(3), nullptr);

  // Rows cleared while their thumbnails are on the way (two on workers, one
  // waiting its turn) get none of them, nor do the rows that take their
  // places; nor does a cache destroyed meanwhile. A result comes home only
  // through the event loop, so these are still out when the rows go.
  ready.clear();
  cache.clear();
  for (int row = 0; row < paths.size(); ++row) {
    cache.append();
    cache.at(row, paths[row]);
  }
  ASSERT_EQ(cache.making(), 2);
  cache.clear();
  for (int row = 0; row < paths.size(); ++row) cache.append();
  {
    ThumbnailCache gone;
    gone.append();
    gone.at(0, paths[0]);
  }
  ASSERT_TRUE(TestSupport::waitUntil([&] { return cache.making() == 0; }));
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(ready.isEmpty());
  for (int row = 0; row < paths.size(); ++row)
    EXPECT_EQ(cache.peek(row)->state, ThumbnailCache::State::NotTried) << row;
}

TEST(Thumbnails, AListOfManyRowsHasAtMostTwoInTheMakingAtATime) {
  QTemporaryDir folder;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(qRgb(10, 10, 150));
  ASSERT_TRUE(picture.save(folder.filePath("sea.jpg")));
  constexpr int kRows = 12;
  // Each worker notes the number in the making as it begins; the first are
  // held until every row has been asked for, so none of them has come home
  // to make room when the others are asked.
  std::mutex mutex;
  std::vector<int> makingAtStart;
  const auto unhook = qScopeGuard([] { ThumbnailCache::workerStarts = nullptr; });
  WorkerHold hold;
  ThumbnailCache::workerStarts = [&](int making) {
    {
      std::lock_guard lock(mutex);
      makingAtStart.push_back(making);
    }
    hold.enter();
  };
  QList<int> ready;
  ThumbnailCache cache([&ready](int row) { ready << row; });
  for (int row = 0; row < kRows; ++row) {
    cache.append();
    cache.at(row, folder.filePath("sea.jpg"));
  }
  EXPECT_EQ(cache.making(), 2) << "the other rows wait their turn";
  const bool held = hold.waitUntilEntered(2);
  ASSERT_EQ(hold.enteredOnInterfaceThread(), 0) << "thumbnails are made on workers";
  ASSERT_TRUE(held);
  hold.release();
  ASSERT_TRUE(TestSupport::waitUntil([&] { return ready.size() == kRows; }));
  EXPECT_EQ(cache.making(), 0);
  for (int row = 0; row < kRows; ++row) EXPECT_EQ(cache.peek(row)->state, ThumbnailCache::State::Made) << row;
  std::lock_guard lock(mutex);
  ASSERT_EQ(makingAtStart.size(), size_t(kRows));
  EXPECT_EQ(*std::max_element(makingAtStart.begin(), makingAtStart.end()), 2)
      << testing::PrintToString(makingAtStart);
}

// Another album chosen while the last one's thumbnails are still to be
// made: the rows of the last one are not decoded once cleared, or the new
// album's thumbnails would wait behind them. Their workers are held where
// they begin until the rows have gone; the kernel says whether the
// picture of the cleared rows was opened at all.
TEST(Thumbnails, RowsClearedBeforeTheirWorkersBeginAreNeverDecoded) {
  QTemporaryDir folder;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(qRgb(150, 10, 10));
  const QString old = folder.filePath("old.jpg"), chosen = folder.filePath("chosen.jpg");
  ASSERT_TRUE(picture.save(old));
  ASSERT_TRUE(picture.save(chosen));
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
  ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(old).constData(), IN_OPEN), 0);

  const auto unhook = qScopeGuard([] { ThumbnailCache::workerStarts = nullptr; });
  WorkerHold hold;
  ThumbnailCache::workerStarts = [&hold](int) { hold.enter(); };
  QList<int> ready;
  ThumbnailCache cache([&ready](int row) { ready << row; });
  // Two rows on workers, one waiting its turn.
  for (int row = 0; row < 3; ++row) {
    cache.append();
    cache.at(row, old);
  }
  const bool held = hold.waitUntilEntered(ThumbnailCache::kWorkers);
  ASSERT_EQ(hold.enteredOnInterfaceThread(), 0) << "thumbnails are made on workers";
  ASSERT_TRUE(held);
  cache.clear();
  for (int row = 0; row < 2; ++row) {
    cache.append();
    cache.at(row, chosen);
  }
  hold.release();
  ASSERT_TRUE(TestSupport::waitUntil([&] { return ready.size() == 2; }));
  for (int row = 0; row < 2; ++row) EXPECT_EQ(cache.peek(row)->state, ThumbnailCache::State::Made) << row;
  QThreadPool::globalInstance()->waitForDone();
  // Opens one after another come as one event.
  bool opened = false;
  alignas(inotify_event) char events[4096];
  for (ssize_t length; (length = ::read(watch, events, sizeof events)) > 0;)
    for (const char* at = events; at < events + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      opened = opened || (event->mask & IN_OPEN);
      at += sizeof(inotify_event) + event->len;
    }
  EXPECT_FALSE(opened) << "the picture of the cleared rows was opened";
}

// A small JPEG whose header claims size: what a hostile file looks like to
// a reader that trusts the header.
QByteArray jpegClaiming(QSize size, bool progressive) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(qRgb(90, 90, 90));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(image));
  QByteArray bytes = buffer.data();
  const qsizetype frame = bytes.indexOf(progressive ? "\xff\xc2" : "\xff\xc0");
  EXPECT_GT(frame, 0);
  bytes[frame + 5] = char(size.height() >> 8);
  bytes[frame + 6] = char(size.height());
  bytes[frame + 7] = char(size.width() >> 8);
  bytes[frame + 8] = char(size.width());
  return bytes;
}

TEST(Thumbnails, FollowOpensSizeBudget) {
  QTemporaryDir folder;
  struct Case {
    QSize size;
    bool progressive;
  };
  for (const Case& claim : {Case{{16000, 16000}, true}, Case{{5001, 5000}, false}, Case{{25000, 1001}, true}}) {
    const QString path = folder.filePath("claim.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpegClaiming(claim.size, claim.progressive));
    file.close();
    QString openError;
    EXPECT_TRUE(PictureFiles::open(path, &openError).isNull()) << "File > Open refuses it";

    QString why;
    EXPECT_TRUE(Thumbnails::make(path, &why).isNull()) << claim.size.width();
    EXPECT_EQ(why.toStdString(), QString("The picture's size (%1 x %2) is more than the program opens.")
                                     .arg(claim.size.width())
                                     .arg(claim.size.height())
                                     .toStdString());

    // Refused before anything is decoded: no dearer than the thumbnail of
    // the same bytes with their true size (16 x 16) in the header, where a
    // decode of the size claimed takes seconds.
    const QString truthful = folder.filePath("truthful.jpg");
    QFile truthfulFile(truthful);
    ASSERT_TRUE(truthfulFile.open(QIODevice::WriteOnly));
    truthfulFile.write(jpegClaiming({16, 16}, claim.progressive));
    truthfulFile.close();
    ASSERT_FALSE(Thumbnails::make(truthful).isNull());
    const qint64 refusing = leastProcessorTime([&] { Thumbnails::make(path); });
    const qint64 making = leastProcessorTime([&] { Thumbnails::make(truthful); });
    EXPECT_LT(refusing, 4 * making) << claim.size.width() << ": " << refusing << " against " << making
                                    << " microseconds";
  }
}

}  // namespace
