#pragma once
// Movie capture of the animated flag: "Start Capture" asks for a movie file
// and starts a QuickTime movie of the flag view's size at 15 frames a
// second; from then on every tick of the flag window appends the frame it
// just rendered, and the title counts the movie's seconds. "Stop Capture",
// closing the flag window (Apply, Cancel) and an error while appending all
// finish the movie, so the file is always complete and playable.

#include <QString>
#include <functional>
#include <memory>

class MovieWriter;
class frmFlag;
class Picture;

// The holder of one capture: the chosen file and the movie being written.
// It lives from a start of a capture until the capture ends.
class qtFlagForm {
public:
  static qtFlagForm* instance();
  static qtFlagForm* existing();
  ~qtFlagForm();

  QString f;                       // the movie file chosen; empty after a cancelled dialog
  std::unique_ptr<MovieWriter> m;  // the movie and its one video track

  // Finishes the movie and drops the holder; false (the reason in
  // errorString) when the movie could not be completed.
  bool Close(QString* errorString = nullptr);

private:
  qtFlagForm();
};

namespace FlagCapture {

constexpr int kFramesPerSecond = 15;

// PushButton26: starts or stops a capture.
void StartOrStop();
// Ends a running capture: no more frames, the movie finished, the page's
// buttons and the title back. Shows a message when the movie could not be
// completed.
void StopCapture(frmFlag& window);
// The capture step of a flag tick.
void CaptureFrame(frmFlag& window, const Picture& frame);
// The flag window's title while capturing, after framecount frames.
QString CapturingTitle(int framecount);

// Tests answer here instead of the save dialog (proposed path in, path
// out, empty for Cancel) and the encoder test.
inline std::function<QString(const QString& proposedPath)> chooseMovieFile;
inline std::function<bool()> movieEncoderAvailable;

}  // namespace FlagCapture
