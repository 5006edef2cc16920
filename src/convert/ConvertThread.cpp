#include "convert/ConvertThread.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/App.h"
#include "app/Module1.h"
#include "effects/EffectChooser.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/PictureWindowLayout.h"

namespace {

constexpr int kBlackAndWhiteCutout = 12;
constexpr int kGelButton = 13;
constexpr int kStereogram = 3;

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
  connect(this, &QThread::finished, this, &ConvertThread::Event_End, Qt::QueuedConnection);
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
    App::UnhandledException(std::current_exception());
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

  EffectRun run;
  run.ExitNow = &ExitNow;
  run.progress = [this](int value, int maximum) { emit progress(value, maximum); };

  ConvertOutcome outcome;
  if (inputs_.effectCode == kGelButton) {
    // The button is drawn whole, also where a selection lies over it: the
    // user placed it with the offsets, not with the selection.
    const Picture button = GelButton::Render(inputs_.gelButton);
    if (button.isNull()) {
      ending_ = Ending::OutOfMemory;
      return;
    }
    GelButton::DrawOnto(work.B, button, inputs_.gelButton.offsetX, inputs_.gelButton.offsetY);
    outcome.writeBack = WriteBack::Whole;
  } else if (inputs_.effectCode == kStereogram) {
    // The document itself is the depth picture. Without its buffer the run
    // ends as a cancelled one: the document stays as it was.
    if (makeStereogram(inputs_.stereogram, document, work.B, settings.box, run) == StereogramEnding::BuffersFailed) {
      Module1::ShowMessageBox("Error creating buffers!", 2);
      ExitNow = true;
    }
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

// ---- The end, on the event loop ----------------------------------------------

void ConvertThread::Event_End() {
  if (endRan_) return;
  endRan_ = true;
  Window1* palette = Window1::existing();
  if (!palette) return;
  const bool cancelled = ExitNow.load();

  if (ending_ == Ending::OutOfMemory)
    Module1::ShowMessageBox("Unable to allocate the required memory.", 2);
  else if (ending_ == Ending::Finished && !cancelled)
    writeBack();

  palette->PBar->setValue(0);
  palette->PBar->Refresh();
  palette->PushButton1->setText("Convert");
  palette->CanApply = false;
  if (cancelled)
    restoreBefore();
  else if (ending_ == Ending::Finished && inputs_.effectCode == kBlackAndWhiteCutout &&
           palette->CheckBox5->isChecked())
    handOverToStereogram();
  palette->ThreadIsRunning = false;
  palette->EnableInterface();
  emit ended();
}

void ConvertThread::writeBack() {
  Window1* palette = Window1::existing();
  // The document was closed under the run: nothing to write into.
  if (!palette->OpenedPict || result_.isNull()) return;
  const QSize sizeBefore = palette->OPict.size();
  palette->OPict = result_;
  result_ = Picture();
  palette->CanSave = true;
  Dialog1* view = Dialog1::existing();
  if (!view) return;
  view->setModified(true);
  if (palette->OPict.size() != sizeBefore) {
    // A turned picture: the window is fitted to the new size (within the
    // screen) and the mask rebuilt at that size from the selection, which
    // is in picture coordinates since Convert.
    const QSize fitted = palette->OPict.size() + QSize(kScrollBand, kScrollBand);
    QSize shown = fitted;
    if (const QScreen* screen = view->screen() ? view->screen() : QGuiApplication::primaryScreen())
      shown = shown.boundedTo(screen->availableGeometry().size());
    view->setMaximumSize(fitted);
    view->resize(shown);
    view->CreateBigLassoPict();
    view->FitToPicture();
  }
  view->Refresh();
}

// A cancelled run ends with the document as it was before the run: the
// run's own copy, so that this holds also when undo copies are switched off
// and whatever the undo store holds. The modified flag goes back to its
// state before the run, so a cancel never hides earlier changes.
void ConvertThread::restoreBefore() {
  Window1* palette = Window1::existing();
  if (!palette->OpenedPict) return;
  const QSize sizeBefore = palette->OPict.size();
  palette->OPict = inputs_.document;
  palette->CanSave = true;
  Dialog1* view = Dialog1::existing();
  if (!view) return;
  view->setModified(inputs_.documentWasModified);
  if (palette->OPict.size() != sizeBefore || view->LassoPict.size() != palette->OPict.size()) {
    view->CreateBigLassoPict();
    view->FitToPicture();
  }
  view->Refresh();
}

// The cutout's "Send Results To The Stereogram Filter": the next Convert
// runs the stereogram over the whole cutout.
void ConvertThread::handOverToStereogram() {
  Window1* palette = Window1::existing();
  if (const std::optional<int> row = EffectChooser::rowForCode(kStereogram))
    palette->BevelButton1->setMenuValue(*row);
  palette->DoBevelButtonChange();
  palette->mSelectAll();
}
