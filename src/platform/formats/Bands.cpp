#include "platform/formats/Bands.h"

#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

namespace Bands {
namespace {

// Below this many pixels a band's thread costs more than it saves.
constexpr qint64 kPixelsPerThread = qint64(1) << 19;

}  // namespace

int cores() { return std::max(1, QThread::idealThreadCount()); }

void overRows(int rows, qint64 pixels, int multiple, const std::function<void(int first, int end)>& work) {
  if (rows <= 0) return;
  const int bands = int(std::clamp<qint64>(pixels / kPixelsPerThread, 1, cores()));
  const int units = (rows + multiple - 1) / multiple;
  if (bands <= 1 || units <= 1) {
    work(0, rows);
    return;
  }
  const int used = std::min(bands, units);
  auto bandStart = [&](int band) { return std::min(rows, int(qint64(units) * band / used) * multiple); };
  std::vector<std::thread> threads;
  threads.reserve(std::size_t(used - 1));
  for (int band = 1; band < used; ++band) {
    const int first = bandStart(band), end = bandStart(band + 1);
    try {
      threads.emplace_back([&work, first, end] { work(first, end); });
    } catch (const std::system_error&) {
      work(first, end);  // no thread to be had (a limit on the process): this one does the band
    }
  }
  work(0, bandStart(1));
  for (std::thread& thread : threads) thread.join();
}

}  // namespace Bands
