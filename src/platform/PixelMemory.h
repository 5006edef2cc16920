#pragma once
// PixelMemory: where the program's large pixel buffers live.
//
// A 4000 x 3000 picture is 48 MB. Touching that much fresh memory in 4 KB
// pages costs 130-150 ms on a virtual machine, thirty times a pass over the
// pixels; in 2 MB pages it costs a few milliseconds. Every large buffer
// (pictures, masks, work pictures, decode targets, files read whole) comes
// from here: mapped on its own, 2 MB-aligned and advised for huge pages. A
// few freed buffers (at most 256 MB) are kept for the next ones, which then
// need no fresh memory; the rest go back to the system. Small buffers and
// kernels that give no huge pages get ordinary memory; nothing else changes.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstddef>
#include <memory>

namespace PixelMemory {

// Buffers from this size on are mapped on their own and advised for huge
// pages; smaller ones come from the ordinary heap.
constexpr std::size_t kLargeBuffer = std::size_t(2) << 20;

// A new image of size and format with uninitialised pixels; a large one in
// memory the kernel may back with huge pages. Null when it cannot be
// allocated (never an exception).
QImage newImage(QSize size, QImage::Format format);

// A deep copy of image (pixels, colour table, resolution) in memory from
// newImage; null when it cannot be allocated.
QImage copy(const QImage& image);

// A byte buffer of a fixed size for reading a file whole, in memory from the
// same source. bytes() views it without copying; it lives as long as the
// buffer does.
class Buffer {
public:
  Buffer() = default;
  explicit Buffer(std::size_t size);  // check isNull(): null when it cannot be allocated
  bool isNull() const { return !data_; }
  char* data() { return static_cast<char*>(data_.get()); }
  std::size_t size() const { return size_; }
  // A QByteArray over the first length bytes; no copy is made.
  QByteArray bytes(std::size_t length) const;

private:
  std::shared_ptr<void> data_;
  std::size_t size_ = 0;
};

// For tests: behave as on a kernel that refuses huge pages (every buffer
// in ordinary pages), or go back to asking for them.
void setHugePagesRefused(bool refused);
// For tests: the bytes of freed buffers kept for reuse.
std::size_t keptBytes();
// For tests and measurements: the bytes of large buffers in use now (each
// rounded up to whole 2 MB pages; the ones kept for reuse not counted).
std::size_t bytesInUseNow();
// For tests: the most bytes of large buffers that were in use at once since
// the last call (or since the start); the next count starts from now.
std::size_t takePeakBytesInUse();

}  // namespace PixelMemory
