#include <gtest/gtest.h>

#include <QFile>
#include <cstdint>

#include "platform/Picture.h"
#include "platform/PixelMemory.h"

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

// What the kernel says of the mapping holding address: whether it may be
// backed by huge pages ("THPeligible" in /proc/self/smaps).
int hugePageEligible(const void* address) {
  QFile smaps("/proc/self/smaps");
  if (!smaps.open(QIODevice::ReadOnly)) return -1;
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  for (const QByteArray& line : smaps.readAll().split('\n')) {
    // A mapping's first line is "start-end perms ...", its fields "Name: value".
    const QByteArray first = line.left(line.indexOf(' '));
    const int dash = first.indexOf('-');
    bool ok1 = false, ok2 = false;
    const auto start = dash > 0 ? first.left(dash).toULongLong(&ok1, 16) : 0;
    const auto end = dash > 0 ? first.mid(dash + 1).toULongLong(&ok2, 16) : 0;
    if (ok1 && ok2) {
      inside = where >= start && where < end;
    } else if (inside && line.startsWith("THPeligible:")) {
      return line.mid(12).trimmed().toInt();
    }
  }
  return -1;
}

class PixelMemoryTest : public testing::Test {
protected:
  void TearDown() override { PixelMemory::setHugePagesRefused(false); }
};

}  // namespace

TEST_F(PixelMemoryTest, LargeBuffersAreAlignedForHugePagesUnlessRefused) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "asked for");
    PixelMemory::setHugePagesRefused(refused);
    QImage image = PixelMemory::newImage(QSize(1500, 1000), QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.constBits()) % kHugePage, 0u);
    EXPECT_EQ(image.bytesPerLine(), 6000);
    image.fill(0xff102030u);  // every byte of it is usable
    EXPECT_EQ(image.pixel(1499, 999), 0xff102030u);
    EXPECT_EQ(hugePageEligible(image.constBits()), refused ? 0 : 1);
  }
}

TEST_F(PixelMemoryTest, SmallBuffersComeFromTheHeap) {
  const QImage image = PixelMemory::newImage(QSize(100, 100), QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(100, 100));
  EXPECT_TRUE(PixelMemory::newImage(QSize(0, 5), QImage::Format_RGB32).isNull());
}

TEST_F(PixelMemoryTest, CopyKeepsEveryPixelAndPaddedRows) {
  // A grey mask 1001 wide has rows padded to 1004 bytes.
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
    QImage source(1001, 2200, format);
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.bytesPerLine(); ++x) source.scanLine(y)[x] = uchar(x * 3 + y);
    const QImage copy = PixelMemory::copy(source);
    ASSERT_EQ(copy.size(), source.size());
    ASSERT_EQ(copy.format(), format);
    EXPECT_EQ(copy, source);
    EXPECT_NE(copy.constBits(), source.constBits());
  }
}

TEST_F(PixelMemoryTest, AWriteDetachesASharedPictureIntoPixelsOfItsOwn) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "asked for");
    PixelMemory::setHugePagesRefused(refused);
    Picture document(1200, 1000);
    document.fill(0x336699);
    const Picture undo = document;  // shares the pixels
    EXPECT_EQ(undo.image().constBits(), document.image().constBits());

    document.row(500)[600] = 0xff000000u;
    EXPECT_NE(undo.image().constBits(), document.image().constBits());
    EXPECT_EQ(undo.row(500)[600], 0xff336699u);
    EXPECT_EQ(document.row(500)[600], 0xff000000u);
    EXPECT_EQ(document.row(999)[1199], 0xff336699u);
    // The detached copy is one of ours too.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(document.image().constBits()) % kHugePage, 0u);
  }
}

TEST_F(PixelMemoryTest, FileBuffersViewTheirBytesWithoutACopy) {
  for (const std::size_t size : {std::size_t(10), PixelMemory::kLargeBuffer + 5}) {
    PixelMemory::Buffer buffer(size);
    ASSERT_FALSE(buffer.isNull());
    buffer.data()[0] = 'P';
    buffer.data()[size - 1] = 'Z';
    const QByteArray bytes = buffer.bytes(size);
    EXPECT_EQ(bytes.size(), qsizetype(size));
    EXPECT_EQ(bytes.constData(), buffer.data());
    EXPECT_EQ(bytes.back(), 'Z');
  }
}

TEST_F(PixelMemoryTest, FreedBuffersAreReusedAndWhatIsKeptIsBounded) {
  PixelMemory::setHugePagesRefused(false);  // starts with nothing kept
  const uchar* first = nullptr;
  {
    const QImage picture = PixelMemory::newImage(QSize(2000, 1500), QImage::Format_RGB32);  // 12 MB
    first = picture.constBits();
  }
  EXPECT_EQ(PixelMemory::keptBytes(), std::size_t(12) << 20);
  // A smaller buffer takes the freed one, cut to its size.
  QImage mask = PixelMemory::newImage(QSize(2000, 1500), QImage::Format_Grayscale8);  // 3 MB, 4 MB mapped
  EXPECT_EQ(mask.constBits(), first);
  EXPECT_EQ(PixelMemory::keptBytes(), 0u);
  mask.fill(7);
  EXPECT_EQ(mask.pixelColor(1999, 1499).red(), 7);

  // Many freed buffers: only a few, and at most 256 MB, are kept.
  {
    std::vector<QImage> many;
    for (int i = 0; i < 8; ++i) many.push_back(PixelMemory::newImage(QSize(4000, 3000), QImage::Format_RGB32));
  }
  EXPECT_LE(PixelMemory::keptBytes(), std::size_t(256) << 20);
  EXPECT_GE(PixelMemory::keptBytes(), std::size_t(48) << 20);
}
