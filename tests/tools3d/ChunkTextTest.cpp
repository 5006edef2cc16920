// The plain side of the 3DMF tools: where chunks stand, the colour list,
// the texture reader and the replacements, driven without a window.
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "model3d/TextureText.h"
#include "tools3d/ChunkLocator.h"
#include "tools3d/ColorList.h"
#include "tools3d/SwapModel.h"
#include "tools3d/TextureReader.h"

using namespace ToolsTest;

namespace {

std::string_view sv(const char* text) { return text; }

QRgb pixel(const Picture& picture, int x, int y) { return picture.row(y)[x] | 0xff000000u; }

}  // namespace

TEST(ChunkLocator, ChunksRunFromTheWordToTheFirstBracketAndCountInOrder) {
  const std::string_view text = "a DiffuseColor ( 1 0 0 ) b diffusecolor ( 0 ) DIFFUSECOLOR ( 1 ) DiffuseColor (0.5) c";
  const QVector<ChunkLocator::Chunk> chunks = ChunkLocator::Locate(text, ChunkLocator::kColorWord);
  ASSERT_EQ(chunks.size(), 2) << "other letter cases are no chunks";
  EXPECT_EQ(chunks[0].in(text), "DiffuseColor ( 1 0 0 ");
  EXPECT_EQ(chunks[1].in(text), "DiffuseColor (0.5");
  ChunkLocator::Chunk second;
  ASSERT_TRUE(ChunkLocator::LocateOne(text, ChunkLocator::kColorWord, 1, &second));
  EXPECT_EQ(second.start, chunks[1].start);
  EXPECT_FALSE(ChunkLocator::LocateOne(text, ChunkLocator::kColorWord, 2, &second));
}

TEST(ChunkLocator, AWordWithoutClosingBracketEndsTheScan) {
  const std::string_view text = "DiffuseColor ( 1 1 1 ) DiffuseColor ( 0.5 0.5 0.5 DiffuseColor ( 0 0 0";
  const QVector<ChunkLocator::Chunk> chunks = ChunkLocator::Locate(text, ChunkLocator::kColorWord);
  ASSERT_EQ(chunks.size(), 1);
  EXPECT_EQ(ColorList::FindColors(text), QVector<QRgb>{qRgb(255, 255, 255)});
}

TEST(ColorList, ReadsChannelsAndCaptions) {
  const struct {
    const char* chunk;
    QRgb colour;
    const char* caption;
  } cases[] = {
      {"DiffuseColor ( 0.8 0.4 0.2 ", qRgb(204, 102, 51), "R: 204  -  G:102  -  B:51"},
      {"DiffuseColor (   0.8    0.4\t\t0.2 ", qRgb(204, 102, 51), "R: 204  -  G:102  -  B:51"},
      {"DiffuseColor ( 0.4", qRgb(102, 102, 102), "R: 102  -  G:102  -  B:102"},
      {"DiffuseColor ( 0 0 0 ", qRgb(0, 0, 0), "R: 0  -  G:0  -  B:0"},
      {"DiffuseColor ( 1 0.5019608 0", qRgb(255, 128, 0), "R: 255  -  G:128  -  B:0"},
      {"DiffuseColor ( 2 -1 1e-1 ", qRgb(255, 0, 26), "R: 255  -  G:0  -  B:26"},
      {"DiffuseColor ( red green blue", qRgb(0, 0, 0), "R: 0  -  G:0  -  B:0"},
  };
  for (const auto& c : cases) {
    const QRgb colour = ColorList::UnpackColor(c.chunk);
    EXPECT_EQ(colour, c.colour) << c.chunk;
    EXPECT_EQ(ColorList::ChannelCaption(colour), c.caption) << c.chunk;
  }
}

TEST(ColorList, SeveralColoursInTextOrderAndOneRewriteChangesOnlyItsChunk) {
  const QByteArray text = threeTextureModel();
  EXPECT_EQ(ColorList::FindColors(ChunkLocator::view(text)),
            (QVector<QRgb>{qRgb(204, 102, 51), qRgb(0, 0, 0), qRgb(255, 255, 255)}));

  const QByteArray packed = TextureText::PackColor(qRgb(255, 128, 0)).toLatin1();
  const std::optional<QByteArray> changed = SwapModel::ReplaceChunk(text, ChunkLocator::kColorWord, 1, packed);
  ASSERT_TRUE(changed);
  const qsizetype at = text.indexOf("DiffuseColor ( 0 0 0 )");
  const qsizetype oldLength = qsizetype(sizeof("DiffuseColor ( 0 0 0 )") - 1);
  EXPECT_EQ(changed->left(at), text.left(at));
  EXPECT_EQ(changed->mid(at, packed.size()), packed);
  EXPECT_EQ(changed->mid(at + packed.size()), text.mid(at + oldLength));
  EXPECT_EQ(ColorList::FindColors(ChunkLocator::view(*changed)),
            (QVector<QRgb>{qRgb(204, 102, 51), qRgb(255, 128, 0), qRgb(255, 255, 255)}));
  // Changing it again finds the text the first change wrote.
  const std::optional<QByteArray> again =
      SwapModel::ReplaceChunk(*changed, ChunkLocator::kColorWord, 1, TextureText::PackColor(qRgb(0, 0, 255)).toLatin1());
  ASSERT_TRUE(again);
  EXPECT_EQ(ColorList::FindColors(ChunkLocator::view(*again))[1], qRgb(0, 0, 255));
  EXPECT_FALSE(SwapModel::ReplaceChunk(text, ChunkLocator::kColorWord, 3, packed));
}

TEST(TextureReader, SixteenBitPixels) {
  const struct {
    const char* digits;
    QRgb colour;
  } cases[] = {
      {"7C00", qRgb(248, 0, 0)},   {"03E0", qRgb(0, 248, 0)},     {"001F", qRgb(0, 0, 248)},
      {"7FFF", qRgb(248, 248, 248)}, {"4210", qRgb(128, 128, 128)}, {"0000", qRgb(0, 0, 0)},
      {"7c00", qRgb(248, 0, 0)},   {"FC00", qRgb(248, 0, 0)},     {"8000", qRgb(0, 0, 0)},
  };
  for (const auto& c : cases) {
    const QByteArray chunk = QByteArray("PixmapTexture (\r1 1 2 16 RGB16 BigEndian BigEndian\r0x") + c.digits + "\r";
    QString error;
    const Picture picture = TextureReader::UnpackTexture(ChunkLocator::view(chunk), &error);
    ASSERT_FALSE(picture.isNull()) << c.digits << " " << error.toStdString();
    EXPECT_EQ(pixel(picture, 0, 0), c.colour) << c.digits << " (bit 15 ignored)";
  }
}

TEST(TextureReader, ThirtyTwoBitPixelsSkipTheirAlpha) {
  for (const char* digits : {"FF123456", "00123456"}) {
    const QByteArray chunk = QByteArray("PixmapTexture (\r1 1 4 32 ARGB32 BigEndian BigEndian\r0x") + digits + "\r";
    QString error;
    const Picture picture = TextureReader::UnpackTexture(ChunkLocator::view(chunk), &error);
    ASSERT_FALSE(picture.isNull()) << error.toStdString();
    EXPECT_EQ(pixel(picture, 0, 0), qRgb(18, 52, 86)) << digits;
  }
}

TEST(TextureReader, LineBreaksAndLineLengthsDoNotMatter) {
  // 16 x 2 pixels, pixel i of row y = 0x0400 * (y + 1) + i.
  auto digits = [](int y, int x) { return QByteArray::number(0x400 * (y + 1) + x, 16).rightJustified(4, '0'); };
  auto chunkWith = [&](int perLine, const QByteArray& lineEnd) {
    QByteArray text = "PixmapTexture (\r16 2 32 16 RGB16 BigEndian BigEndian\r";
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 16; x += perLine) {
        text += "0x";
        for (int i = x; i < x + perLine; ++i) text += digits(y, i);
        text += lineEnd;
      }
    return text;
  };
  QString error;
  const Picture expected = TextureReader::UnpackTexture(ChunkLocator::view(chunkWith(8, "\r")), &error);
  ASSERT_FALSE(expected.isNull()) << error.toStdString();
  EXPECT_EQ(pixel(expected, 3, 1), qRgb(16, 0, 24));
  QByteArray oneRun = "PixmapTexture (\r16 2 32 16 RGB16 BigEndian BigEndian\r0x";
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 16; ++x) oneRun += digits(y, x);
  for (const QByteArray& chunk : {chunkWith(8, "\n"), chunkWith(8, "\r\n"), chunkWith(4, "\r"), chunkWith(16, " "), oneRun}) {
    const Picture picture = TextureReader::UnpackTexture(ChunkLocator::view(chunk), &error);
    EXPECT_EQ(picture, expected) << chunk.left(80).toStdString();
  }
}

TEST(TextureReader, HeadersAreCheckedAgainstTheirData) {
  const struct {
    const char* chunk;
    bool unsupported;
  } cases[] = {
      {"PixmapTexture (\r2 1 4 8 RGB16 BigEndian BigEndian\r0x0000\r", true},
      {"PixmapTexture (\r0 1 0 16 RGB16 BigEndian BigEndian\r0x\r", false},
      {"PixmapTexture (\r2 -1 4 16 RGB16 BigEndian BigEndian\r0x00000000\r", false},
      {"PixmapTexture (\r2 1 2 16 RGB16 BigEndian BigEndian\r0x00000000\r", false},      // row bytes too small
      {"PixmapTexture (\r4 1 8 16 RGB16 BigEndian BigEndian\r0x000000000000\r", false},  // three of four pixels
      {"PixmapTexture (\r100000 100000 200000 16 RGB16 BigEndian BigEndian\r0x0000\r", false},
      {"PixmapTexture (\r2 1 4 16 RGB16 BigEndian BigEndian\r", false},  // no data
      {"PixmapTexture (\r2 1 4\r0x00000000\r", false},                   // no pixel size
  };
  for (const auto& c : cases) {
    QString error;
    int lastProgress = -1;
    const Picture picture =
        TextureReader::UnpackTexture(sv(c.chunk), &error, [&](int value, int) { lastProgress = value; });
    EXPECT_TRUE(picture.isNull()) << c.chunk;
    EXPECT_FALSE(error.isEmpty()) << c.chunk;
    EXPECT_EQ(error == TextureReader::kUnsupported, c.unsupported) << c.chunk;
    EXPECT_TRUE(lastProgress <= 0) << "the progress ends at 0";
  }
}

TEST(TextureReader, ListsRgb32Argb32AndRgb16TexturesInTextOrder) {
  const QByteArray text = threeTextureModel();
  QString error;
  const Object3DRef model = SwapModel::BuildModel(text, &error);
  ASSERT_TRUE(model) << error.toStdString();
  const TextureReader::Listing listing = TextureReader::FindTextures(ChunkLocator::view(text), model.get());
  EXPECT_TRUE(listing.messages.isEmpty());
  ASSERT_EQ(listing.rows.size(), 3);
  const struct {
    QSize size;
    QRgb colour;
  } expected[] = {{{8, 8}, qRgb(255, 0, 0)}, {{8, 4}, qRgb(0, 255, 0)}, {{16, 8}, qRgb(0, 0, 248)}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(listing.rows[k].chunk, k);
    EXPECT_EQ(listing.rows[k].picture.size(), expected[k].size) << k;
    EXPECT_EQ(pixel(listing.rows[k].picture, 1, 1), expected[k].colour) << k;
  }
}

TEST(TextureReader, AnUnreadableChunkGivesNoRowButKeepsTheOthersInStep) {
  const QByteArray bad = "PixmapTexture (\r8 1 16 8 RGB16 BigEndian BigEndian\r0x0000000000000000\r)";
  const QByteArray text = model({bad, cubeBody(TextureText::PackTexture(filled(8, 8, 0x0000ff), 16, -1))});
  const TextureReader::Listing listing = TextureReader::FindTextures(ChunkLocator::view(text), nullptr);
  EXPECT_EQ(listing.messages, QStringList{TextureReader::kUnsupported});
  ASSERT_EQ(listing.rows.size(), 1);
  EXPECT_EQ(listing.rows[0].chunk, 1) << "the row still names the second chunk";
}

TEST(SwapModel, ReplacementPictureSidesAreWholeGroups) {
  const struct {
    QSize clipboard, replacement;
  } cases[] = {{{97, 65}, {96, 64}}, {{128, 128}, {128, 128}}, {{8, 8}, {8, 8}}, {{7, 100}, {0, 0}}, {{100, 5}, {0, 0}}};
  for (const auto& c : cases) {
    const Picture replacement = SwapModel::ReplacementPicture(filled(c.clipboard.width(), c.clipboard.height(), 0x336699));
    if (c.replacement.isEmpty()) {
      EXPECT_TRUE(replacement.isNull()) << c.clipboard.width() << "x" << c.clipboard.height();
    } else {
      EXPECT_EQ(replacement.size(), c.replacement);
      EXPECT_EQ(pixel(replacement, 5, 5), qRgb(0x33, 0x66, 0x99));
    }
  }
}

TEST(SwapModel, ClipboardPictureAsThirtyTwoBitTextureWithTransparency) {
  const Picture clipboard = TestSupport::makePicture(97, 65, [](int x, int y) {
    return x < 20 && y < 20 ? qRgb(0, 0, 7) : qRgb(x * 2, y * 3, 7);
  });
  const Picture replacement = SwapModel::ReplacementPicture(clipboard);
  const QByteArray text = TextureText::PackTexture(replacement, 32, 128);
  const QList<QByteArray> lines = text.split('\r');
  EXPECT_EQ(lines[0], "PixmapTexture (");
  EXPECT_EQ(lines[1], "96 64 384 32 ARGB32 BigEndian BigEndian");
  ASSERT_EQ(lines.size(), 2 + 64 * 24 + 1);
  EXPECT_EQ(lines.last(), ")");
  for (int i = 2; i < lines.size() - 1; ++i) {
    ASSERT_EQ(lines[i].size(), 2 + 4 * 8) << i;
    for (int p = 0; p < 4; ++p) ASSERT_EQ(lines[i].mid(2 + p * 8, 2), "80") << i;
  }
  EXPECT_EQ(lines[2].left(10), "0x80000007");
}

TEST(SwapModel, SwapperKeys) {
  const struct {
    const char* key;
    Vector3D position;
    double scale;
  } moves[] = {
      {"\x1c", {-0.3, 0, 0}, 1}, {"\x1d", {0.3, 0, 0}, 1}, {"\x1e", {0, 0.3, 0}, 1}, {"\x1f", {0, -0.3, 0}, 1},
      {",", {0, 0, 0}, 0.9775}, {"<", {0, 0, 0}, 0.9775}, {".", {0, 0, 0}, 1.0225}, {">", {0, 0, 0}, 1.0225},
  };
  for (const auto& m : moves) {
    Element3D model;
    EXPECT_TRUE(SwapModel::ApplySwapperKey(model, m.key)) << m.key;
    EXPECT_NEAR(model.Position.X, m.position.X, 1e-6) << m.key;
    EXPECT_NEAR(model.Position.Y, m.position.Y, 1e-6) << m.key;
    EXPECT_NEAR(model.signedScale(), m.scale, 1e-6) << m.key;
  }
  for (const char* pair : {"qQ", "wW", "aA", "sS", "zZ", "xX"}) {
    Element3D lower, upper;
    EXPECT_TRUE(SwapModel::ApplySwapperKey(lower, QString(QChar(pair[0]))));
    EXPECT_TRUE(SwapModel::ApplySwapperKey(upper, QString(QChar(pair[1]))));
    EXPECT_EQ(lower.Orientation.X, upper.Orientation.X) << pair;
    EXPECT_EQ(lower.Orientation.Y, upper.Orientation.Y) << pair;
    EXPECT_EQ(lower.Orientation.Z, upper.Orientation.Z) << pair;
    EXPECT_NE(lower.Orientation.W, 1.0f) << pair;
  }
  Element3D model;
  EXPECT_FALSE(SwapModel::ApplySwapperKey(model, "k"));
  for (int i = 0; i < 100; ++i) SwapModel::ApplySwapperKey(model, ",");
  EXPECT_GT(model.signedScale(), 0.0f) << "shrinking stops short of nothing";
}
