#include "platform/PixelMemory.h"

#include <QColorSpace>

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace PixelMemory {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::atomic<bool> hugePagesRefused{false};

std::size_t roundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

// A mapping of at least bytes, starting on a 2 MB boundary and a whole number
// of 2 MB pages long, so the kernel can back all of it with huge pages.
// Mapped anew every time and unmapped when freed, so no freed picture keeps
// memory.
void* mapLarge(std::size_t bytes, std::size_t* length) {
  const std::size_t wanted = roundUp(bytes, kHugePage);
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
  return buffer;
}

void unmapLarge(void* buffer, std::size_t length) { ::munmap(buffer, length); }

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

void setHugePagesRefused(bool refused) { hugePagesRefused = refused; }

}  // namespace PixelMemory
