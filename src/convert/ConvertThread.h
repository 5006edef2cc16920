#pragma once
// ConvertThread: one conversion run of a 2D effect on a worker thread.
//
// Window1::Convert fills ConvertInputs on the event loop (the document as it
// stands, the selection box, mask and polygons in picture coordinates, and a
// snapshot of every palette value the branch reads) and starts the thread.
// run() owns those inputs: it makes the two work copies, runs the effect's
// branch, composes the new document through the selection mask and keeps it
// aside. It never touches a widget or the document; it reports progress
// through the progress signal and stops early once ExitNow is raised.
//
// When run() returns, Event_End runs on the event loop (QThread::finished)
// and does everything that touches windows: the new document replaces
// Window1::OPict (or the failure is reported), then the end sequence resets
// the palette. The end sequence runs on every way out of run(), an
// exception included, so the palette is never left disabled.

#include <QThread>
#include <atomic>
#include <functional>

#include "convert/ConvertSettings.h"
#include "effects/GelButton.h"
#include "stereo/StereogramGenerator.h"

struct ConvertInputs {
  int effectCode = 0;                 // Window1::RadioIndex when Convert ran
  Picture document;                   // Window1::OPict as it was before the run
  bool documentWasModified = false;   // Dialog1's modified flag before the run
  ConvertSettings settings;           // box, mask, polygons and palette values
  GelButtonSettings gelButton;        // the Gel Button page (effect code 13)
  StereogramSettings stereogram;      // the Stereogram page (effect code 3)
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
  Ending ending() const { return ending_; }

  // The end of a run, on the event loop: write-back or failure message, then
  // the end sequence. Connected to QThread::finished; runs once.
  void Event_End();

  // Tests: when set, makes the work pictures instead of allocating them; a
  // null picture stands for an allocation that failed.
  static inline std::function<Picture(QSize size)> workPictureMaker;

signals:
  // Progress of the run (value of maximum), posted to the event loop.
  void progress(int value, int maximum);
  // The end sequence has run: the palette is idle again.
  void ended();

protected:
  void run() override;

private:
  void runBranch();
  void writeBack();
  void restoreBefore();
  void handOverToStereogram();

  const ConvertInputs inputs_;
  Ending ending_ = Ending::NotRun;
  Picture result_;  // the new document, composed by run()
  bool endRan_ = false;
};
