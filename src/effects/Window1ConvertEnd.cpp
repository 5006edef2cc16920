// The end of a conversion run, on the event loop: the run's result becomes
// the document (or, after a cancel, the document goes back to what it was),
// a turned canvas gets its picture window refit, and the palette is handed
// back to the user. It runs on every way out of the worker, an exception
// included, so the palette is never left disabled.
#include "app/Module1.h"
#include "convert/ConvertThread.h"
#include "effects/EffectChooser.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "stereo/FolderBatch.h"

namespace {

constexpr int kStereogram = 3;
constexpr int kBlackAndWhiteCutout = 12;

void writeBack(Window1& palette, ConvertThread& thread) {
  Picture result = thread.takeResult();
  // The document was closed under the run: nothing to write into.
  if (!palette.OpenedPict || result.isNull()) return;
  palette.OPict = std::move(result);
  palette.CanSave = true;
  Dialog1* view = Dialog1::existing();
  if (!view) return;
  view->setModified(true);
  // Every turn of the canvas (the half turn too) sizes the window to the
  // turned picture. (The next run makes its own mask at the new size.)
  if (thread.newCanvas()) view->SizeToPicture();
  view->Refresh();
}

// A cancelled run ends with the document as it was before the run: the
// run's own copy, so that this holds also when undo copies are switched off
// and whatever the undo store holds. The modified flag goes back to its
// state before the run, so a cancel never hides earlier changes.
void restoreBefore(Window1& palette, const ConvertInputs& inputs) {
  if (!palette.OpenedPict) return;
  const QSize sizeBefore = palette.OPict.size();
  palette.OPict = inputs.document;
  palette.CanSave = true;
  Dialog1* view = Dialog1::existing();
  if (!view) return;
  view->setModified(inputs.documentWasModified);
  if (palette.OPict.size() != sizeBefore) view->FitToPicture();
  view->Refresh();
}

// The cutout's "Send Results To The Stereogram Filter": the next Convert
// runs the stereogram over the whole cutout.
void handOverToStereogram(Window1& palette) {
  if (const std::optional<int> row = EffectChooser::rowForCode(kStereogram))
    palette.BevelButton1->setMenuValue(*row);
  palette.DoBevelButtonChange();
  palette.mSelectAll();
}

}  // namespace

void Window1::ConvertThread_Ended() {
  // Runs once per run: a late signal of an earlier thread finds the palette idle.
  ConvertThread* thread = myThread;
  if (!thread || !ThreadIsRunning || !thread->isFinished()) return;
  const bool cancelled = thread->ExitNow.load();
  const ConvertThread::Ending ending = thread->ending();

  if (ending == ConvertThread::Ending::OutOfMemory)
    Module1::ShowMessageBox("Unable to allocate the required memory.", 2);
  else if (ending == ConvertThread::Ending::Finished && !cancelled)
    writeBack(*this, *thread);

  PBar->endRun();
  PBar->setValue(0);
  PBar->Refresh();
  PushButton1->setText("Convert");
  CanApply = false;
  if (cancelled)
    restoreBefore(*this, thread->inputs());
  else if (ending == ConvertThread::Ending::Finished && thread->inputs().effectCode == kBlackAndWhiteCutout &&
           CheckBox5->isChecked())
    handOverToStereogram(*this);
  // Nothing reads the run again. It holds the document as it was before the
  // run (and the selection's mask): once a save has replaced the undo copy
  // it was the last holder of those pixels, 48 MB for a 4000 x 3000
  // picture, until the next Convert.
  myThread = nullptr;
  thread->deleteLater();
  ThreadIsRunning = false;
  EnableInterface();
  // A folder batch goes on with its next pair once the palette is idle.
  if (FolderBatch* batch = FolderBatch::running()) batch->ConversionEnded(cancelled);
}
