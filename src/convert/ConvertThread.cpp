#include "convert/ConvertThread.h"

#include <algorithm>

namespace {

constexpr int kStereogram = 3;
constexpr int kGelButton = 13;
constexpr int kRotateCanvas = 8;

Picture newWorkPicture(QSize size) {
  if (ConvertThread::workPictureMaker) return ConvertThread::workPictureMaker(size);
  return Picture(size.width(), size.height());
}

// A copy of document in a freshly made picture; null when it cannot be made.
Picture workCopy(const Picture& document) {
  Picture copy = newWorkPicture(document.size());
  if (copy.isNull() || copy.size() != document.size()) return Picture();
  const int width = document.Width();
  for (int y = 0; y < document.Height(); ++y) {
    const quint32* from = document.row(y);
    std::copy(from, from + width, copy.row(y));
  }
  return copy;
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
  WorkPictures work;
  work.A = workCopy(document);
  emit progress(2, 5);
  if (!work.A.isNull()) {
    work.B = workCopy(document);
    emit progress(3, 5);
  }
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
  if (outcome.writeBack == WriteBack::Whole) {
    result_ = work.B;
  } else {
    // A branch only reads A, so A is still the document: the result is
    // composed on it rather than on a third copy.
    result_ = std::move(work.A);
    ::writeBack(result_, work.B, settings.selectionMask, outcome.writeBack);
  }
  ending_ = Ending::Finished;
}
