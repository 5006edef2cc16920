#include "convert/ConvertThread.h"

#include <algorithm>

#include "platform/PixelMemory.h"

namespace {

constexpr int kStereogram = 3;
constexpr int kGelButton = 13;
constexpr int kRotateCanvas = 8;

// A copy of document in a picture of its own, or (with copy false, for a
// branch that writes every pixel) a picture of its size whose pixels are
// not set; null when it cannot be made.
Picture newWorkPicture(const Picture& document, bool copy) {
  const QSize size = document.size();
  if (!ConvertThread::workPictureMaker) {
    return copy ? Picture(PixelMemory::copy(document.image())) : Picture::unfilled(size.width(), size.height());
  }
  Picture made = ConvertThread::workPictureMaker(size);
  if (made.isNull() || made.size() != size) return Picture();
  if (copy) {
    const int width = document.Width();
    for (int y = 0; y < document.Height(); ++y) {
      const quint32* from = document.row(y);
      std::copy(from, from + width, made.row(y));
    }
  }
  return made;
}

}  // namespace

ConvertThread::ConvertThread(ConvertInputs inputs, QObject* parent)
    : QThread(parent), inputs_(std::move(inputs)) {
  const QRect& box = inputs_.settings.box;
  myX1 = box.left();
  myY1 = box.top();
  myX2 = box.right();
  myY2 = box.bottom();
}

ConvertThread::~ConvertThread() {
  // The owner deletes a thread only after its run; a cancel plus a wait
  // keeps a stray deletion from tearing down a running thread.
  ExitNow = true;
  wait();
}

void ConvertThread::run() {
  try {
    runBranch();
  } catch (...) {
    ending_ = Ending::Failed;
    result_ = Picture();
    if (inputs_.reportFailure) inputs_.reportFailure(std::current_exception());
  }
}

void ConvertThread::runBranch() {
  const Picture& document = inputs_.document;
  const ConvertSettings& settings = inputs_.settings;

  emit progress(1, 5);
  // A branch only reads A: it is the document's own pixels, shared. B is
  // the branch's to write; a turn of the canvas writes all of it.
  WorkPictures work;
  work.A = document;
  emit progress(2, 5);
  work.B = newWorkPicture(document, inputs_.effectCode != kRotateCanvas);
  emit progress(3, 5);
  if (work.A.isNull() || work.B.isNull()) {
    ending_ = Ending::OutOfMemory;
    return;
  }
  emit progress(4, 5);
  emit progress(5, 5);
  emit progress(0, 5);

  emit working();
  EffectRun run;
  run.ExitNow = &ExitNow;
  run.progress = [this](int value, int maximum) { emit progress(value, maximum); };

  ConvertOutcome outcome;
  if (inputs_.effectCode == kGelButton) {
    // The button is drawn whole, also where a selection lies over it: the
    // user placed it with the offsets, not with the selection.
    if (inputs_.drawGelButton && !inputs_.drawGelButton(work.B)) {
      ending_ = Ending::OutOfMemory;
      return;
    }
    outcome.writeBack = WriteBack::Whole;
  } else if (inputs_.effectCode == kStereogram) {
    if (inputs_.drawStereogram && !inputs_.drawStereogram(document, work.B, settings.box, run)) ExitNow = true;
  } else {
    outcome = runEffect(inputs_.effectCode, settings, work, run);
  }
  if (outcome.outOfMemory) {
    ending_ = Ending::OutOfMemory;
    return;
  }
  // A stopped branch leaves B incomplete; the end puts the document back.
  if (run.stopped()) {
    ending_ = Ending::Finished;
    return;
  }

  const auto turn = CanvasTurn(settings.turnRow);
  newCanvas_ = inputs_.effectCode == kRotateCanvas && turn != CanvasTurn::FlipHorizontally &&
               turn != CanvasTurn::FlipVertically;
  if (outcome.writeBack == WriteBack::Whole || settings.selectsWholePicture) {
    result_ = work.B;
  } else {
    // The result is composed on A, which is still the document: its first
    // write gives it pixels of its own, so the document the run started
    // from stays as it was (a cancel or an undo finds it whole).
    result_ = std::move(work.A);
    ::writeBack(result_, work.B, settings.selectionMask, outcome.writeBack);
  }
  ending_ = Ending::Finished;
}
