#include "platform/PixelMemory.h"

#include <QColorSpace>

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace PixelMemory {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::atomic<bool> hugePagesRefused{false};
// Bytes of large buffers handed out and not yet given back.
std::atomic<std::size_t> bytesInUse{0};
// The most bytesInUse has been since takePeakBytesInUse last started a count.
std::atomic<std::size_t> peakBytesInUse{0};

void addInUse(std::size_t bytes) {
  const std::size_t now = bytesInUse += bytes;
  std::size_t peak = peakBytesInUse.load(std::memory_order_relaxed);
  while (now > peak && !peakBytesInUse.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

std::size_t roundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

// Freed buffers kept for the next ones. Memory the process has not touched
// yet is the costly kind: the kernel must clear it, and a virtual machine
// whose host takes back the guest's free pages must fault them in again
// (300 ms for 48 MB at worst, against 3 ms for a pass over memory in use).
// The picture an effect replaces is about the size of the next one, so a
// few are kept; the oldest go first.
struct Spare {
  void* start;
  std::size_t length;
};
struct SparePool {
  std::mutex lock;
  std::vector<Spare> spares;  // oldest first
  std::size_t bytes = 0;
};
// Never destroyed: pictures held by globals (the undo and revert copies)
// are released while the program's statics are torn down, possibly after
// this file's own would be gone.
SparePool& sparePool() {
  static SparePool* const pool = new SparePool;
  return *pool;
}
constexpr std::size_t kSpareLimit = std::size_t(256) << 20;
constexpr std::size_t kSpareCount = 4;

// The smallest spare that holds wanted bytes, cut to that length; null
// when none does.
void* takeSpare(std::size_t wanted) {
  Spare found{nullptr, 0};
  {
    SparePool& pool = sparePool();
    std::lock_guard<std::mutex> lock(pool.lock);
    auto best = pool.spares.end();
    for (auto it = pool.spares.begin(); it != pool.spares.end(); ++it)
      if (it->length >= wanted && (best == pool.spares.end() || it->length < best->length)) best = it;
    if (best == pool.spares.end()) return nullptr;
    found = *best;
    pool.spares.erase(best);
    pool.bytes -= found.length;
  }
  if (found.length > wanted) ::munmap(static_cast<char*>(found.start) + wanted, found.length - wanted);
  return found.start;
}

// A mapping of at least bytes, starting on a 2 MB boundary and a whole number
// of 2 MB pages long, so the kernel can back all of it with huge pages.
void* mapLarge(std::size_t bytes, std::size_t* length) {
  const std::size_t wanted = roundUp(bytes, kHugePage);
  if (void* reused = takeSpare(wanted)) {
    *length = wanted;
    addInUse(wanted);
    return reused;
  }
  const std::size_t spare = wanted + kHugePage;
  void* mapped = ::mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = roundUp(start, kHugePage);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = aligned + wanted;
  if (start + spare > end) ::munmap(reinterpret_cast<void*>(end), start + spare - end);
  void* buffer = reinterpret_cast<void*>(aligned);
  // Where the kernel refuses (no transparent huge pages) the buffer stays in
  // ordinary pages.
  if (!hugePagesRefused.load(std::memory_order_relaxed)) ::madvise(buffer, wanted, MADV_HUGEPAGE);
  *length = wanted;
  addInUse(wanted);
  return buffer;
}

void unmapLarge(void* buffer, std::size_t length) {
  bytesInUse -= length;
  if (length > kSpareLimit) {
    ::munmap(buffer, length);
    return;
  }
  std::vector<Spare> dropped;
  {
    SparePool& pool = sparePool();
    std::lock_guard<std::mutex> lock(pool.lock);
    pool.spares.push_back({buffer, length});
    pool.bytes += length;
    while (pool.bytes > kSpareLimit || pool.spares.size() > kSpareCount) {
      dropped.push_back(pool.spares.front());
      pool.bytes -= pool.spares.front().length;
      pool.spares.erase(pool.spares.begin());
    }
  }
  for (const Spare& old : dropped) ::munmap(old.start, old.length);
}

void dropSpares() {
  std::vector<Spare> dropped;
  {
    SparePool& pool = sparePool();
    std::lock_guard<std::mutex> lock(pool.lock);
    dropped.swap(pool.spares);
    pool.bytes = 0;
  }
  for (const Spare& old : dropped) ::munmap(old.start, old.length);
}

// The images' cleanup function is told the mapping's length through its
// info pointer; the start is the image's own data pointer.
struct Mapping {
  void* start;
  std::size_t length;
};

void releaseMapping(void* info) {
  auto* mapping = static_cast<Mapping*>(info);
  unmapLarge(mapping->start, mapping->length);
  delete mapping;
}

int bytesPerLineOf(int width, QImage::Format format) {
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  return int(roundUp(std::size_t(width) * std::size_t(depth), 32) / 8);
}

}  // namespace

QImage newImage(QSize size, QImage::Format format) {
  if (size.isEmpty() || format == QImage::Format_Invalid) return QImage();
  const int bytesPerLine = bytesPerLineOf(size.width(), format);
  const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
  if (bytes < kLargeBuffer) return QImage(size, format);  // null when it cannot be allocated
  std::size_t length = 0;
  void* buffer = mapLarge(bytes, &length);
  if (!buffer) return QImage();
  auto* mapping = new (std::nothrow) Mapping{buffer, length};
  if (!mapping) {
    unmapLarge(buffer, length);
    return QImage();
  }
  QImage image(static_cast<uchar*>(buffer), size.width(), size.height(), bytesPerLine, format, releaseMapping,
               mapping);
  if (image.isNull()) releaseMapping(mapping);
  return image;
}

QImage copy(const QImage& image) {
  if (image.isNull()) return QImage();
  QImage result = newImage(image.size(), image.format());
  if (result.isNull()) return result;
  const std::size_t rowBytes = std::size_t(std::min(image.bytesPerLine(), result.bytesPerLine()));
  if (image.bytesPerLine() == result.bytesPerLine()) {
    std::memcpy(result.bits(), image.constBits(), std::size_t(image.sizeInBytes()));
  } else {
    for (int y = 0; y < image.height(); ++y) std::memcpy(result.scanLine(y), image.constScanLine(y), rowBytes);
  }
  if (!image.colorTable().isEmpty()) result.setColorTable(image.colorTable());
  result.setDotsPerMeterX(image.dotsPerMeterX());
  result.setDotsPerMeterY(image.dotsPerMeterY());
  result.setDevicePixelRatio(image.devicePixelRatio());
  if (image.colorSpace().isValid()) result.setColorSpace(image.colorSpace());
  return result;
}

Buffer::Buffer(std::size_t size) {
  if (size < kLargeBuffer) {
    void* memory = std::malloc(size ? size : 1);
    if (!memory) return;
    data_ = std::shared_ptr<void>(memory, std::free);
  } else {
    std::size_t length = 0;
    void* memory = mapLarge(size, &length);
    if (!memory) return;
    data_ = std::shared_ptr<void>(memory, [length](void* start) { unmapLarge(start, length); });
  }
  size_ = size;
}

QByteArray Buffer::bytes(std::size_t length) const {
  return QByteArray::fromRawData(static_cast<const char*>(data_.get()), qsizetype(std::min(length, size_)));
}

void setHugePagesRefused(bool refused) {
  hugePagesRefused = refused;
  // Kept buffers carry the advice they were mapped with.
  dropSpares();
}

std::size_t bytesInUseNow() { return bytesInUse.load(); }

std::size_t takePeakBytesInUse() { return peakBytesInUse.exchange(bytesInUse.load()); }

std::size_t keptBytes() {
  SparePool& pool = sparePool();
  std::lock_guard<std::mutex> lock(pool.lock);
  return pool.bytes;
}

}  // namespace PixelMemory
