#pragma once
// Stereo: the single-image stereogram of effect code 3.
//
// The current picture is read as depth (the product of its three channels:
// brighter is nearer, any colour with a zero channel is the far end). A
// background (random dots of two colours, or a tile repeated) fills the
// region, and then every row is rebuilt so that pixel x - s\2 repeats the
// colour of pixel x - s\2 + s, s being the separation the depth at x asks
// for:
//
//   z = max3DDepth - d * ((max3DDepth - min3DDepth) \ 256)
//   s = int(eyeSep * z) \ (obsDist + z),   eyeSep = 180, obsDist = 1008
//   d = int(r * g * b * 256.0 / 16777215.0)              (0 .. 253)
//
// A link is made only when both ends lie in the region and the left end is
// still free (the pixel further left wins); the row is then filled from the
// right, so chains of links carry one background colour along.
//
// The generator runs on the conversion thread from a snapshot of the
// stereogram page and touches no widget. The region is x1..x2, y1..y2, both
// ends included, in picture coordinates. Column x2 and row y2 may lie one
// past the picture (a selection touching its right or bottom edge): depth is
// then read from the nearest edge pixel and nothing is written outside the
// picture.

#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "convert/RowDriver.h"
#include "platform/Picture.h"

// The stereogram page as the run sees it.
struct StereogramSettings {
  int minDistance = 8;                    // Slider27 "Min", inches
  int maxDistance = 14;                   // Slider28 "Max", inches
  bool randomStatic = true;               // BevelButtonRS down: random dots, else the tile
  QRgb dotColour1 = 0x000000;             // Rectangle2
  QRgb dotColour2 = 0xffffff;             // Rectangle3
  Picture tile;                           // Window1.tileCanvas, at most 72 x 72
  std::optional<std::uint64_t> seed;      // tests and benchmarks; none: a new seed each run
};

class Stereo {
public:
  explicit Stereo(const StereogramSettings& settings);

  // The depth range, the geometry and the background buffer of the region.
  // False when the buffer cannot be made ("Error creating buffers!" is the
  // caller's to show). The depth picture is kept shared, never copied.
  bool InitializeStereo(const Picture& depthPicture, int x1, int x2, int y1, int y2);
  void MakeSepTable();
  // Fill the background over the region: random dots of the two colours, or
  // the tile repeated. Each tests the run's stop flag after every row and
  // answers false when stopped.
  bool genRandomDot(const EffectRun& run);
  bool TilePattern(const EffectRun& run);
  // Rebuilds the region's rows from the background and writes them into
  // destination (same size as the depth picture). Consumes the background.
  bool GenStereogram(Picture& destination, const EffectRun& run);

  // Depth index 0 (far) .. 253 (white) of a colour; bits above 23 ignored.
  static int GetColorDepth(QRgb colour);

  // Where a copy of a tile side starts and how much of it shows: copies
  // are drawn side - 5 wide every side - 6 pixels, so neighbours overlap by
  // one pixel. A side of 6 or less (which would step by 0 or backwards) is
  // repeated at its own size instead, side by side.
  struct TileAxis {
    int drawn;  // a copy's size
    int step;   // distance between copies (>= 1)
  };
  static TileAxis tileAxis(int side);

  // Progress of a run: 10 for the set-up, 10 for the table, one per row for
  // the background and one per row for the stereogram.
  int progressMaximum() const { return 2 * rows() + 20; }

  // Module state (read by tests).
  int max3DDepth = 0;
  int min3DDepth = 0;
  double eyeSep = 0.0;
  int obsDist = 0;
  std::array<int, 256> sepTable{};
  // Links of the row being built: same[x] is the column whose colour column
  // x takes, or x itself. Indexed 0..x2; holds the last row after a run.
  std::vector<int> same;
  // The background of the region: pixel (0, 0) is (x1, y1).
  Picture picHiddenBG;

  // Tests: when set, makes the background buffer instead of allocating it;
  // a null picture stands for an allocation that failed.
  static inline std::function<Picture(QSize size)> bufferMaker;

private:
  int rows() const { return y2_ - y1_ + 1; }
  int columns() const { return x2_ - x1_ + 1; }
  // Reports progress about a hundred times a stage.
  void rowDone(const EffectRun& run, int stageStart, int row) const;

  StereogramSettings settings_;
  Picture depth_;
  int x1_ = 0, x2_ = -1, y1_ = 0, y2_ = -1;
};

// The branch of the conversion run: the stages in their order, with the
// stop flag tested between them (and after every row inside them).
enum class StereogramEnding {
  Finished,
  Stopped,        // the run's stop flag was raised
  BuffersFailed,  // the work buffer could not be made; nothing was drawn
};
StereogramEnding makeStereogram(const StereogramSettings& settings, const Picture& depthPicture,
                                Picture& destination, const QRect& box, const EffectRun& run);
