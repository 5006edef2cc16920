#include "flag/FlagCapture.h"

#include <QFileInfo>

#include "app/FileTypes.h"
#include "app/Module1.h"
#include "flag/frmFlag.h"
#include "palette/Window1.h"
#include "picture/DocumentPlace.h"
#include "picture/FileDialogs.h"
#include "platform/MovieWriter.h"

namespace {

qtFlagForm* theHolder = nullptr;

void setCapturingControls(bool capturing) {
  Window1* w = Window1::instance();
  w->PushButton26->setText(capturing ? "Stop Capture" : "Start Capture");
  // The palette's timer gives the Cancel button back at its next tick, so
  // Cancel stays at hand during a capture; it finishes the movie too.
  w->PushButton1->setEnabled(!capturing);
  if (frmFlag::existing()) {
    w->PushButton20->setEnabled(!capturing);
    w->PushButton21->setEnabled(!capturing);
  }
}

QString chooseFile(const QString& name) {
  Window1* palette = Window1::instance();
  const QString proposed = DocumentPlace::proposedPath(palette->documentFolder, name, FileTypes::pMOV.extension);
  QString path = DocumentDialogs::askForFileToSave(palette, "Save Movie", proposed,
                                                  FileTypes::dialogFilter(FileTypes::pMOV.name),
                                                  FlagCapture::chooseMovieFile);
  if (path.isEmpty()) return path;
  if (QFileInfo(path).suffix().isEmpty()) path += FileTypes::pMOV.extension;
  return path;
}

bool encoderPresent() {
  return FlagCapture::movieEncoderAvailable ? FlagCapture::movieEncoderAvailable() : MovieWriter::encoderAvailable();
}

}  // namespace

qtFlagForm::qtFlagForm() = default;

qtFlagForm::~qtFlagForm() {
  if (theHolder == this) theHolder = nullptr;
}

qtFlagForm* qtFlagForm::instance() {
  if (!theHolder) theHolder = new qtFlagForm();
  return theHolder;
}

qtFlagForm* qtFlagForm::existing() { return theHolder; }

bool qtFlagForm::Close(QString* errorString) {
  bool finished = true;
  if (m && m->isOpen()) {
    finished = m->finish();
    if (!finished && errorString) *errorString = m->errorString();
  }
  delete this;
  return finished;
}

namespace FlagCapture {

QString CapturingTitle(int framecount) {
  const int seconds = framecount / kFramesPerSecond;
  if (seconds <= 0) return "Animated Flag - Capturing Animation...";
  return "Animated Flag - Capturing Animation - " + QString::number(seconds) + "s.";
}

void StopCapture(frmFlag& window) {
  window.doSaveMovie = false;
  window.setWindowTitle("Animated Flag");
  QString reason;
  const bool finished = qtFlagForm::existing() ? qtFlagForm::existing()->Close(&reason) : true;
  setCapturingControls(false);
  if (!finished) Module1::ShowMessageBox("Unable to save the movie.\n" + reason, 2);
}

void CaptureFrame(frmFlag& window, const Picture& frame) {
  qtFlagForm* holder = qtFlagForm::existing();
  if (!holder || !holder->m) return;
  if (frame.isNull()) return;
  if (!holder->m->appendFrame(frame)) {
    const QString reason = holder->m->errorString();
    // The frames written so far still make a movie.
    StopCapture(window);
    Module1::ShowMessageBox("Unable to add the frame to the movie; the capture has stopped.\n" + reason, 2);
    return;
  }
  ++window.framecount;
  window.setWindowTitle(CapturingTitle(window.framecount));
}

void StartOrStop() {
  if (!encoderPresent()) {
    Module1::ShowMessageBox("This feature requires QuickTime. Please install QuickTime and try again.", 2);
    return;
  }
  frmFlag* window = frmFlag::existing();
  if (!window) return;
  if (window->doSaveMovie) {
    StopCapture(*window);
    return;
  }

  qtFlagForm* holder = qtFlagForm::instance();
  holder->m.reset();
  holder->f = chooseFile("3D Flag " + Window1::instance()->LastName);
  if (holder->f.isEmpty()) return;
  holder->m = std::make_unique<MovieWriter>();
  if (!holder->m->open(holder->f, window->view->width(), window->view->height(), kFramesPerSecond)) {
    const QString message = holder->m->trackFailed() ? "Unable to create video track." : "Unable to create movie.";
    Module1::ShowMessageBox(message + "\n" + holder->m->errorString(), 2);
    holder->m.reset();
    return;
  }
  window->doSaveMovie = true;
  window->setWindowTitle("Animated Flag - Capturing Animation...");
  setCapturingControls(true);
}

}  // namespace FlagCapture
