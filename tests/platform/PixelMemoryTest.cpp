#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/Picture.h"
#include "platform/PixelMemory.h"

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

// What the kernel says of the mapping holding address: its "Name: value"
// lines in /proc/self/smaps, by name.
QMap<QByteArray, QByteArray> mappingFields(const void* address) {
  QMap<QByteArray, QByteArray> fields;
  QFile smaps("/proc/self/smaps");
  if (!smaps.open(QIODevice::ReadOnly)) return fields;
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  for (const QByteArray& line : smaps.readAll().split('\n')) {
    // A mapping's first line is "start-end perms ...".
    const QByteArray first = line.left(line.indexOf(' '));
    const int dash = first.indexOf('-');
    bool ok1 = false, ok2 = false;
    const auto start = dash > 0 ? first.left(dash).toULongLong(&ok1, 16) : 0;
    const auto end = dash > 0 ? first.mid(dash + 1).toULongLong(&ok2, 16) : 0;
    if (ok1 && ok2) {
      if (inside) break;
      inside = where >= start && where < end;
    } else if (inside && line.contains(':')) {
      fields.insert(line.left(line.indexOf(':')), line.mid(line.indexOf(':') + 1).trimmed());
    }
  }
  return fields;
}

// The kernel's setting for 2 MB transparent huge pages: "always", "madvise"
// or "never" (the word in brackets); empty when it has none.
QByteArray hugePageSetting() {
  auto chosen = [](const char* path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    const QByteArray text = file.readAll();
    const qsizetype open = text.indexOf('['), close = text.indexOf(']');
    return open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : QByteArray();
  };
  const QByteArray ofThisSize = chosen("/sys/kernel/mm/transparent_hugepage/hugepages-2048kB/enabled");
  if (!ofThisSize.isEmpty() && ofThisSize != "inherit") return ofThisSize;
  return chosen("/sys/kernel/mm/transparent_hugepage/enabled");
}

// The buffer asked for huge pages (madvise, the "hg" flag) unless refused;
// whether the kernel may back it with them is its own setting's call.
void expectHugePageAdvice(const void* buffer, bool refused) {
  const QByteArray setting = hugePageSetting();
  // The test's other checks still run, and still fail it.
  if (setting.isEmpty()) GTEST_SKIP() << "the kernel has no transparent huge pages: the advice is not checked";
  const QMap<QByteArray, QByteArray> fields = mappingFields(buffer);
  ASSERT_TRUE(fields.contains("VmFlags")) << "no mapping holds the buffer";
  EXPECT_EQ(fields["VmFlags"].split(' ').contains("hg"), !refused) << fields["VmFlags"].toStdString();
  const bool eligible = setting == "always" || (setting == "madvise" && !refused);
  EXPECT_EQ(fields.value("THPeligible").toInt(), eligible ? 1 : 0) << "huge pages are set to " << setting.toStdString();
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
    expectHugePageAdvice(image.constBits(), refused);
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

TEST_F(PixelMemoryTest, PeakIsTheMostInUseAtOnceSinceItWasLastTaken) {
  PixelMemory::setHugePagesRefused(false);  // starts with nothing kept
  // The first buffer is mapped afresh, the second is the first one, freed
  // and kept: each counts while it is in use.
  for (const char* source : {"fresh", "kept for reuse"}) {
    PixelMemory::takePeakBytesInUse();
    const std::size_t before = PixelMemory::bytesInUseNow();
    {
      const QImage picture = PixelMemory::newImage(QSize(2000, 1500), QImage::Format_RGB32);  // 12 MB
      EXPECT_EQ(PixelMemory::keptBytes(), 0u) << source;
    }
    EXPECT_EQ(PixelMemory::bytesInUseNow(), before) << source;
    EXPECT_EQ(PixelMemory::takePeakBytesInUse(), before + (std::size_t(12) << 20)) << source;
    // The next count starts from what is in use now.
    EXPECT_EQ(PixelMemory::takePeakBytesInUse(), before) << source;
    EXPECT_EQ(PixelMemory::keptBytes(), std::size_t(12) << 20) << source;
  }
}

TEST_F(PixelMemoryTest, ThreadsTakingAndFreeingBuffersAtOnceEachGetTheirOwn) {
  // Sizes on both sides of the large-buffer line and of one another, so
  // spares are taken, cut and dropped while other threads free theirs. Each
  // thread marks its buffer's first, middle and last pixels and reads them
  // back after the others had a chance to run: a buffer handed to two
  // threads shows another thread's mark.
  const QSize sizes[] = {{1000, 600}, {800, 700}, {2000, 1500}, {300, 300}, {1200, 1000}};
  constexpr int kThreads = 8, kRounds = 1500;
  std::atomic<int> wrong{0}, failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const quint32 mark = 0xff000000u | quint32(t << 16 | round);
        QImage image = PixelMemory::newImage(sizes[(t + round) % std::size(sizes)], QImage::Format_RGB32);
        PixelMemory::Buffer buffer(PixelMemory::kLargeBuffer + std::size_t(t) * 4096);
        if (image.isNull() || buffer.isNull()) {
          ++failed;
          continue;
        }
        auto* pixels = reinterpret_cast<quint32*>(image.bits());
        const qsizetype last = image.sizeInBytes() / 4 - 1;
        pixels[0] = pixels[last / 2] = pixels[last] = mark;
        buffer.data()[0] = buffer.data()[buffer.size() - 1] = char(t);
        std::this_thread::yield();
        if (pixels[0] != mark || pixels[last / 2] != mark || pixels[last] != mark) ++wrong;
        if (buffer.data()[0] != char(t) || buffer.data()[buffer.size() - 1] != char(t)) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(PixelMemory::keptBytes(), std::size_t(256) << 20);
  // What is kept is still whole: a buffer of the largest size is usable.
  QImage after = PixelMemory::newImage(QSize(2000, 1500), QImage::Format_RGB32);
  ASSERT_FALSE(after.isNull());
  after.fill(0xff123456u);
  EXPECT_EQ(after.pixel(1999, 1499), 0xff123456u);
}
