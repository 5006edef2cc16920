#pragma once
// Bands: a picture's rows split over the cores, for the shared steps of Open
// (colour, orientation) that touch every pixel once.
//
// Plain threads, not a pool: Open itself runs on the global pool, and a
// band must never wait behind the work that waits for it.

#include <QtGlobal>
#include <functional>

namespace Bands {

// The cores this process may run on: its CPU affinity (one under
// taskset -c N), not the machine's count. Every reader's threads follow it.
int cores();

// Calls work(first, end) on bands that together cover rows [0, rows), each
// band's first row a multiple of `multiple`; in parallel when the picture
// has enough pixels to pay for the threads (the calling thread takes a band
// too), otherwise once on the calling thread. Returns when all are done.
void overRows(int rows, qint64 pixels, int multiple, const std::function<void(int first, int end)>& work);

}  // namespace Bands
