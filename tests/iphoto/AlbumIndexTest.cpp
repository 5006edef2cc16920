#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "iphoto/AlbumIndex.h"
#include "iphoto/Thumbnails.h"
#include "iphoto/iPhotoModel.h"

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

TEST(Thumbnails, AFailedThumbnailIsRememberedNotRetried) {
  QTemporaryDir folder;
  QFile text(folder.filePath("notes.jpg"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  ThumbnailCache cache;
  cache.append();
  cache.append();
  EXPECT_EQ(cache.at(0, text.fileName()).state, ThumbnailCache::State::Failed);
  EXPECT_FALSE(cache.at(0, text.fileName()).why.isEmpty());
  EXPECT_EQ(cache.at(1, "relative.jpg").why, "\"relative.jpg\" is not an absolute path.");
  cache.at(0, text.fileName());
  EXPECT_EQ(cache.decodes, 2);
  EXPECT_EQ(cache.peek(2), nullptr);
}

}  // namespace
