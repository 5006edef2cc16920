// The accessors' caching and failure rules, and the bundled resources they
// hand out. Each test uses accessors no other test of this file touches, so
// the file also passes when all its tests share one process.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ResourceFile.h"
#include "app/Resources.h"

namespace {

// A resource file that counts how often each kind is asked for.
class CountingFile : public ResourceFile {
public:
  // The folder is handed to ResourceFile unchanged, so the overrides differ from the real reads
  // only by their counting.
  explicit CountingFile(QString folder) : ResourceFile(std::move(folder)) {}
  // Counts before it passes the call on, so a read that finds nothing is counted too. The
  // missing-resource test depends on that.
  PictureRef readPicture(int id) const override {
    ++pictureReads;
    return ResourceFile::readPicture(id);
  }
  QString readText(int id) const override {
    ++textReads;
    return ResourceFile::readText(id);
  }
  std::optional<QCursor> readCursor(int id) const override {
    ++cursorReads;
    return ResourceFile::readCursor(id);
  }
  // Mutable because the read functions that raise the counts are const.
  mutable int pictureReads = 0;
  mutable int textReads = 0;
  mutable int cursorReads = 0;
};

// Creates the parent folders first, since opening a file for writing does not make them. The file
// is flushed and closed when the function returns, so a reader called next sees all the bytes. A
// failed ASSERT leaves this helper only; the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value. A
// file that cannot be opened marks the test failed and gives an empty array.
QByteArray readSourceFile(const QString& relativePath) {
  QFile file(QStringLiteral(VOX_RESOURCES_SOURCE "/") + relativePath);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relativePath.toStdString();
  return file.readAll();
}

}  // namespace

TEST(Resources, APictureIsOneSharedObject) {
  PictureRef first = Resources::aboutLogo();
  ASSERT_TRUE(first);
  // Compares addresses, not pixels: an equal copy would not pass.
  EXPECT_EQ(first.get(), Resources::aboutLogo().get());
  // A change made through one reference must show in the next call's result. It also outlasts this
  // test within the process, as the object is shared.
  first->Transparent = 1;
  EXPECT_EQ(Resources::aboutLogo()->Transparent, 1);
  // Same id, other kinds: three unrelated resources.
  EXPECT_NE(Resources::bluepic().get(), first.get());
  EXPECT_TRUE(Resources::crosshairw().has_value());

  // A text is a value: the caller's edits stay in the caller's copy.
  QString mine = Resources::cube();
  ASSERT_TRUE(mine.contains(QStringLiteral("<PixMap>")));
  mine.replace(QStringLiteral("<PixMap>"), QStringLiteral("1 1 4 32 RGB32 BigEndian BigEndian\r0x00FF0000\r"));
  EXPECT_TRUE(Resources::cube().contains(QStringLiteral("<PixMap>")));
}

TEST(Resources, MissingResourcesFollowTheirKindsRules) {
  QTemporaryDir emptyFolder;
  CountingFile file(emptyFolder.path());
  ResourceFileStandIn standIn(&file);

  // A missing picture comes back null, and every call asks again.
  EXPECT_EQ(Resources::embosspic(), nullptr);
  EXPECT_EQ(Resources::embosspic(), nullptr);
  EXPECT_EQ(file.pictureReads, 2);

  // A missing text is the empty string from the first call on, read once.
  EXPECT_EQ(Resources::tube(), QString());
  EXPECT_EQ(Resources::tube(), QString());
  EXPECT_EQ(file.textReads, 1);

  // Cursors are never cached.
  EXPECT_FALSE(Resources::crosshair().has_value());
  EXPECT_FALSE(Resources::crosshair().has_value());
  EXPECT_EQ(file.cursorReads, 2);
}

TEST(Resources, WhatAStandInGaveIsDroppedWhenItEnds) {
  {
    QTemporaryDir emptyFolder;
    CountingFile file(emptyFolder.path());
    ResourceFileStandIn standIn(&file);
    EXPECT_EQ(Resources::ball2(), QString());
  }
  EXPECT_EQ(Resources::ball2().toLatin1(), readSourceFile(QStringLiteral("templates/ball2.3dmf")));
}

TEST(Resources, CursorsAreReadAnewEachTime) {
  CountingFile file(QStringLiteral(":/voxtrope"));
  ASSERT_NE(ResourceFile::application(), nullptr);  // registers the built-in data
  ResourceFileStandIn standIn(&file);
  std::optional<QCursor> first = Resources::crosshairw();
  std::optional<QCursor> second = Resources::crosshairw();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(file.cursorReads, 2);
}

TEST(Resources, CrosshairsAreBlackAndWhiteWithTheHotSpotInTheMiddle) {
  // Both cursors must exist before the loop below dereferences them.
  const std::optional<QCursor> black = Resources::crosshair(), white = Resources::crosshairw();
  ASSERT_TRUE(black && white);
  for (const auto& [cursor, colour] : {std::pair{*black, QColor(Qt::black)}, std::pair{*white, QColor(Qt::white)}}) {
    const QImage image = cursor.pixmap().toImage();
    // With 17 pixels a side the middle index is 8, leaving 8 pixels on either side. The samples
    // below are that centre, the top end of the vertical arm at (8, 0), the right end of the
    // horizontal one at (16, 8), and a corner, which must be transparent.
    ASSERT_EQ(image.size(), QSize(17, 17));
    EXPECT_EQ(cursor.hotSpot(), QPoint(8, 8));
    EXPECT_EQ(image.pixelColor(8, 8), colour);  // the hot spot itself shows
    EXPECT_EQ(image.pixelColor(8, 0), colour);
    EXPECT_EQ(image.pixelColor(16, 8), colour);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  }
}

TEST(Resources, WithoutAResourceFileTheAccessorsRaiseAndStoreNothing) {
  {
    ResourceFileStandIn none(nullptr);
    EXPECT_THROW(Resources::greenpic(), ResourceFileMissing);
    EXPECT_THROW(Resources::ball(), ResourceFileMissing);
    EXPECT_THROW(Resources::crosshair(), ResourceFileMissing);
  }
  // Nothing was stored, so the next calls load the real resources.
  EXPECT_NE(Resources::greenpic(), nullptr);
  EXPECT_FALSE(Resources::ball().isEmpty());
}

TEST(Resources, TextsComeBackByteForByte) {
  static constexpr char kText[] = "CR\rLF\nCRLF\r\nbytes \xe9\xff\x80 and a NUL \0 too";
  // The length is passed explicitly because a QByteArray built from the bare pointer would stop at
  // the inner NUL, after 32 of the 37 bytes. The 1 taken off is the literal's own terminator.
  const QByteArray bytes(kText, sizeof(kText) - 1);  // the whole literal, its NUL inside too
  QTemporaryDir folder;
  // The path is the kind's folder and then the resource's id: kelstop is text 176. A different
  // name here would leave the accessor with a missing text.
  writeFile(folder.filePath(QStringLiteral("text/176")), bytes);
  CountingFile file(folder.path());
  ResourceFileStandIn standIn(&file);
  const QString text = Resources::kelstop();
  // One character per byte: CR LF must stay two characters, and 0xE9 must become the single
  // character U+00E9. Decoding as UTF-8 or translating line ends would break this or the
  // comparison below.
  EXPECT_EQ(text.size(), bytes.size());
  EXPECT_EQ(text.toLatin1(), bytes);
}

TEST(Resources, EveryBundledTextIsItsSourceFile) {
  // Pairs each accessor with its file below the resource source folder. A text added to the bundle
  // is checked only once it has a row here.
  const std::vector<std::pair<QString (*)(), const char*>> texts = {
      {Resources::conemesh, "templates/conemesh.3dmf"},
      {Resources::tiler2, "templates/tiler2.3dmf"},
      {Resources::bot, "templates/bot.3dmf"},
      {Resources::tiler, "templates/tiler.3dmf"},
      {Resources::tileb, "templates/tileb.3dmf"},
      {Resources::sky, "templates/sky.3dmf"},
      {Resources::ruvbox, "templates/ruvbox.3dmf"},
      {Resources::ball2, "templates/ball2.3dmf"},
      {Resources::FlagBottom, "templates/FlagBottom.3dmf"},
      {Resources::FlagTop, "templates/FlagTop.3dmf"},
      {Resources::Flagpole, "templates/Flagpole.3dmf"},
      {Resources::Font1, "templates/Font1.txt"},
      {Resources::side6square, "templates/side6square.3dmf"},
      {Resources::DXFAC2013CivilFeet, "templates/DXFAC2013CivilFeet.dxf"},
  };
  for (const auto& [accessor, path] : texts) {
    const QByteArray expected = readSourceFile(QLatin1String(path));
    // A missing text is also empty, so without this check an empty source file would match a
    // resource that was never bundled.
    EXPECT_FALSE(expected.isEmpty()) << path;
    EXPECT_EQ(accessor().toLatin1(), expected) << path;
  }
}

TEST(Resources, EveryBundledPictureLoadsAtItsSize) {
  struct Case {
    PictureRef (*accessor)();
    const char* name;
    QSize size;
  };
  // The two sizes most rows share; pictures of another size state theirs in the row.
  const QSize chooser(32, 32), tool(16, 16);
  const std::vector<Case> cases = {
      {Resources::stereopic, "stereopic", chooser},
      {Resources::RectPict, "RectPict", tool},
      {Resources::LassoPict, "LassoPict", tool},
      {Resources::SmallTileTexture, "SmallTileTexture", tool},
      {Resources::SmallStereo, "SmallStereo", tool},
      {Resources::dropshadowpic, "dropshadowpic", chooser},
      {Resources::twoframe, "twoframe", chooser},
      {Resources::DCube, "DCube", chooser},
      {Resources::LineToolPict, "LineToolPict", tool},
      {Resources::LineToolDownPict, "LineToolDownPict", tool},
      {Resources::Misc, "Misc", chooser},
      {Resources::Rotate, "Rotate", chooser},
      {Resources::helppic, "helppic", QSize(20, 20)},
      {Resources::deform, "deform", chooser},
      {Resources::aniflag, "aniflag", chooser},
      {Resources::dtext, "dtext", chooser},
      {Resources::SmallColorStereo, "SmallColorStereo", tool},
      {Resources::bwcutpic, "bwcutpic", chooser},
      {Resources::DGelButton, "DGelButton", chooser},
      {Resources::aboutLogosmall, "aboutLogosmall", QSize(150, 48)},
      {Resources::DCube6, "DCube6", chooser},
      {Resources::dDepthGlasses, "dDepthGlasses", chooser},
      {Resources::RuvLogo2x1, "RuvLogo2x1", QSize(142, 44)},
  };
  // A null picture ends the whole test at the ASSERT, before it is dereferenced, so the rows after
  // it go unchecked. A wrong size or format is reported and the loop goes on.
  for (const Case& c : cases) {
    PictureRef picture = c.accessor();
    ASSERT_TRUE(picture) << c.name;
    EXPECT_EQ(picture->size(), c.size) << c.name;
    EXPECT_EQ(picture->image().format(), QImage::Format_RGB32) << c.name;
  }
}
