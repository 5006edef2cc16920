#pragma once
// ConvertThread: one conversion run of a 2D effect on a worker thread.
//
// The palette fills ConvertInputs on the event loop (the document as it
// stands, the selection box, mask and polygons in picture coordinates, and a
// snapshot of every palette value the branch reads) and starts the thread.
// run() owns those inputs: it makes the two work copies, runs the effect's
// branch, composes the new document through the selection mask and keeps it
// aside for the palette. It never touches a widget or the document; it
// reports progress through the progress signal and stops early once ExitNow
// is raised.
//
// Everything that touches windows (writing the result into the document,
// refitting the picture window, resetting the palette) is the palette's end
// of the run, connected to QThread::finished, which fires on every way out
// of run(), an exception included.

#include <QThread>
#include <atomic>
#include <exception>
#include <functional>
#include <utility>

#include "convert/ConvertSettings.h"

struct ConvertInputs {
  int effectCode = 0;                 // Window1::RadioIndex when Convert ran
  Picture document;                   // Window1::OPict as it was before the run
  bool documentWasModified = false;   // the picture window's modified flag before the run
  ConvertSettings settings;           // box, mask, polygons and palette values
  // The gel button pass (effect code 13): its renderer belongs to the
  // palette's side, which hands it in. Draws onto the work picture; false
  // when a picture it needed could not be made.
  std::function<bool(Picture& work)> drawGelButton;
  // The stereogram (effect code 3): its generator belongs to the stereo
  // pictures, which hand it in. Reads the document as depth and draws into
  // the work picture over the box; false when its buffers could not be
  // made (it has said so), which ends the run as a cancelled one.
  std::function<bool(const Picture& depth, Picture& work, const QRect& box, const EffectRun& run)> drawStereogram;
  // Called on the worker thread with an exception that left the branch, so
  // the report can read the throw's record on that thread.
  std::function<void(const std::exception_ptr& error)> reportFailure;
};

class ConvertThread : public QThread {
  Q_OBJECT
public:
  explicit ConvertThread(ConvertInputs inputs, QObject* parent = nullptr);
  ~ConvertThread() override;

  // Cancel request: raised by Cancel, the palette's close and the picture
  // window's close; never lowered during a run.
  std::atomic<bool> ExitNow{false};

  // The box of the run in picture coordinates, both ends included.
  int myX1 = 0, myY1 = 0, myX2 = -1, myY2 = -1;

  // How run() ended.
  enum class Ending {
    NotRun,       // run() has not finished
    Finished,     // the branch ran to its end (ExitNow may still be raised)
    OutOfMemory,  // a work picture could not be made
    Failed,       // an exception left the branch (reported already)
  };
  // Read these once the thread has finished.
  Ending ending() const { return ending_; }
  const ConvertInputs& inputs() const { return inputs_; }
  // The document of the new size: the picture window must be refit to it
  // (every turn of the canvas, the half turn too).
  bool newCanvas() const { return newCanvas_; }
  // The new document composed by a finished run; null otherwise. Hands it
  // over: a second call answers null.
  Picture takeResult() { return std::exchange(result_, Picture()); }

  // Tests: when set, makes the work pictures instead of allocating them; a
  // null picture stands for an allocation that failed.
  static inline std::function<Picture(QSize size)> workPictureMaker;

signals:
  // Progress of the run (value of maximum), posted to the event loop.
  void progress(int value, int maximum);
  // The set-up is done: the progress that follows counts the effect's work.
  void working();

protected:
  void run() override;

private:
  void runBranch();

  const ConvertInputs inputs_;
  Ending ending_ = Ending::NotRun;
  bool newCanvas_ = false;
  Picture result_;  // the new document, composed by run()
};
