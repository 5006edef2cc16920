// The palette's document commands: making a picture the document (new,
// open, from another window), save, export, print, undo and revert. A
// document lives as long as the picture window; making one takes the two
// temporary files of the undo and revert store and fills both copies.

#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <functional>
#include <utility>
#include <vector>

#include "app/Module1.h"
#include "dialogs/frmNewPict.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/DocumentFiles.h"
#include "picture/DocumentIdentity.h"
#include "picture/DocumentPlace.h"
#include "picture/DocumentWrites.h"
#include "picture/FileDialogs.h"
#include "picture/PictureWindowLayout.h"
#include "picture/Window1Hooks.h"
#include "platform/PictureFiles.h"

namespace {

const QString kNoMemory = QStringLiteral("Unable to allocate the required memory.");

// Exports asked for and not yet ended: the bar shows them until the last ends.
int exportsWriting = 0;

bool inDeformEditor(const Window1* palette) { return Module1::IsIn3DMode && palette->RadioIndex == 9; }

// The picture that is saved, exported and printed: while zoomed in the
// document is shown doubled, but what the user has is the unzoomed picture.
const Picture& savedPicture(const Window1* palette) {
  return palette->ZoomedIn && !palette->unZoomedopict.isNull() ? palette->unZoomedopict : palette->OPict;
}

// Shows the picture window for a new document, fitted to it.
void showPictureWindow() {
  if (Dialog1* view = Dialog1::existing()) {
    // A window that stayed open (it refused to close, or another window
    // made a document in it) takes the new picture, which is unchanged and
    // untitled whatever the one before was.
    view->setWindowTitle("Untitled");
    view->setModified(false);
    view->selections.clear();
    view->Event_Open();
    view->Refresh();
    view->show();
    return;
  }
  Dialog1::instance();
}

void setGelSliderMaxima(Window1* palette, QSize picture) {
  palette->Slider25->setMaximum(picture.width());
  palette->Slider26->setMaximum(picture.height());
}

}  // namespace

void Window1::CreateThisPicture(const Picture& p) {
  // The document, its undo and its revert copy share p's pixels until one
  // of them is written; only the pixels become the document (no mask).
  const Picture document(p.image());
  if (document.isNull()) {
    Module1::ShowMessageBox(kNoMemory, 2);
    return;
  }
  OPict = document;
  DocumentIdentity::renew();
  documentFolder.clear();
  PBar->setValue(3);
  if (!Module1::MakeTemporaryFiles()) {
    Module1::ShowMessageBox("Unable to create needed temp files.", 2);
    PBar->setValue(0);
    return;
  }
  Module1::SetKeepPicture(p);
  PBar->setValue(4);
  Module1::SetOriginalPicture(p);
  PBar->setValue(5);
  showPictureWindow();
  LastName = "Untitled";
  OpenedPict = true;
  setGelSliderMaxima(this, p.size());
  PBar->setValue(0);
}

namespace {

// While an open's picture waits for the user's word on unsaved changes, the
// pictures of other opens that come back wait for that answer too: they
// would otherwise ask again under the question.
bool askingToMakeWay = false;
std::vector<std::function<void()>> waitingForTheAnswer;

// The picture (or the reason there is none) an open read comes back. Only a
// picture replaces the document: the document shown makes way for it
// (asking about unsaved changes) only then, so a file that is no picture
// leaves the document, its window and the palette as they were.
void pictureRead(Window1* palette, const QString& path, const DocumentIdentity::OpenTicket& ticket,
                 const Picture& picture, const QString& error) {
  if (askingToMakeWay) {
    waitingForTheAnswer.push_back(
        [=] { pictureRead(palette, path, ticket, picture, error); });
    return;
  }
  if (!DocumentIdentity::openMayApply(ticket)) return;
  if (picture.isNull()) {
    palette->PBar->setValue(0);
    Module1::ShowMessageBox(error, 2);
    return;
  }
  palette->PBar->setValue(2);
  if (palette->OpenedPict) {
    const QString refusal = palette->whyNoPictureMayReplaceTheDocument();
    if (!refusal.isEmpty()) {
      palette->PBar->setValue(0);
      Module1::ShowMessageBox(refusal, 2);
      return;
    }
    const DocumentIdentity::Ticket closing = DocumentIdentity::current();
    askingToMakeWay = true;
    const bool closed = palette->CloseDocument();
    askingToMakeWay = false;
    if (closed) DocumentIdentity::closedToMakeWay(closing);
    for (const std::function<void()>& waiting : std::exchange(waitingForTheAnswer, {})) waiting();
    // Kept (Cancel, a failed save), or a later open asked for meanwhile wins.
    if (!closed || !DocumentIdentity::openMayApply(ticket)) {
      if (!closed) palette->PBar->setValue(0);
      return;
    }
  }
  // The picture ends the "no document" state, also when it cannot become
  // the document after all (no temporary files).
  palette->OpenedPict = false;
  palette->CreateThisPicture(picture);
  if (palette->OpenedPict) palette->documentFolder = QFileInfo(path).absolutePath();
  palette->PBar->setValue(0);
}

}  // namespace

void Window1::OpenThisDoc(const QString& path) {
  if (path.isEmpty()) {
    PBar->setValue(0);
    return;
  }
  PBar->setMaximum(5);
  PBar->setValue(1);
  // The picture decodes on a thread of its own (a large JPEG takes seconds)
  // and becomes the document when it is read, unless a later open was asked
  // for or another document was made or closed meanwhile.
  const DocumentIdentity::OpenTicket ticket = DocumentIdentity::askToOpen();
  PictureFiles::openInBackground(path, this, [this, path, ticket](const Picture& picture, const QString& error) {
    pictureRead(this, path, ticket, picture, error);
  });
}

void Window1::_mnuOpen_Action() {
  const QString path = DocumentDialogs::askForFileToOpen(this, "Open Picture", PictureFiles::openDialogFilter(),
                                                         DocumentDialogs::chooseOpenFile);
  // While the picture is read the bar shows the first step.
  if (!path.isEmpty())
    OpenThisDoc(path);
  else
    PBar->setValue(0);
}

void Window1::CreateNewPicture() {
  frmNewPict::instance()->ShowModal();
  if (!newCreateNew) return;
  // The open document goes only once a new picture exists, and stays when
  // its window refuses to close (a running conversion, "Cancel" or a failed
  // save in the save prompt).
  if (!CloseDocument()) return;
  OpenedPict = false;
  const Picture p(pNewTemp.image());
  if (p.isNull()) {
    Module1::ShowMessageBox("Error creating new picture.", 2);
    return;
  }
  OPict = p;
  DocumentIdentity::renew();
  documentFolder.clear();
  if (!Module1::MakeTemporaryFiles()) {
    Module1::ShowMessageBox("Error creating needed temp files.", 2);
    return;
  }
  Module1::SetKeepPicture(pNewTemp);
  Module1::SetOriginalPicture(p);
  LastName = "Untitled";
  OpenedPict = true;
  showPictureWindow();
  setGelSliderMaxima(this, p.size());
}

bool Window1::CloseDocument() {
  HitCancel = false;
  if (!OpenedPict) return true;
  if (Dialog1* view = Dialog1::existing())
    if (!view->Close()) return false;
  return !OpenedPict;
}

void Window1::_mnuNew_Action() {
  newPictureFlag = false;
  CreateNewPicture();
}

namespace {

// The save dialog of Save and of the save prompt on close and quit.
QString chooseSavePath(Window1* palette) {
  const QString proposed = DocumentPlace::proposedPath(palette->documentFolder, palette->LastName);
  QString path = DocumentDialogs::askForFileToSave(palette, "Save Picture", proposed, PictureFiles::pictDialogFilter(),
                                                  DocumentDialogs::chooseSaveFile);
  if (path.isEmpty()) return path;
  if (QFileInfo(path).suffix().isEmpty()) path += PictureFiles::pictExtension();
  return path;
}

// The document asked for by ticket was written to path as saved. The
// file's name and folder become the document's and Revert goes back to
// what is on disk. Only when the picture is still the one saved (no effect
// wrote it meanwhile: it still shares the saved pixels) does it count as
// unchanged and become the undo copy. A document closed, replaced or
// opened since takes none of it.
void applySaved(Window1* palette, const Picture& saved, const QString& path, DocumentIdentity::Ticket ticket) {
  if (!DocumentIdentity::isCurrent(ticket) || !palette->OpenedPict) return;
  const QString name = QFileInfo(path).fileName();
  palette->LastName = name;
  palette->documentFolder = QFileInfo(path).absolutePath();
  Dialog1* view = Dialog1::existing();
  if (view) view->setWindowTitle(name);
  Module1::SetOriginalPicture(saved);
  if (savedPicture(palette).image().constBits() != saved.image().constBits()) return;
  palette->CanSave = false;
  Module1::SetKeepPicture(saved);
  if (view) view->setModified(false);
}

}  // namespace

bool Window1::mSave() {
  const Picture document = savedPicture(this);
  if (document.isNull()) return false;
  const QString path = chooseSavePath(this);
  if (path.isEmpty()) return false;
  // Saves from the menu still writing go first and report, so this one
  // lands last.
  DocumentWrites::waitForWrites();
  QString error;
  if (!PictureFiles::savePict(document, path, &error)) {
    // Nothing counts as saved: the flags and the stored copies stay.
    Module1::ShowMessageBox(error, 2);
    return false;
  }
  applySaved(this, document, path, DocumentIdentity::current());
  return true;
}

// The menu's Save writes on a worker; the window goes on answering. The
// worker's picture shares the document's pixels, so changes made meanwhile
// do not reach the file.
void Window1::_mnuSave_Action() {
  const Picture document = savedPicture(this);
  if (document.isNull()) return;
  const QString path = chooseSavePath(this);
  if (path.isEmpty()) return;
  const DocumentIdentity::Ticket ticket = DocumentIdentity::current();
  DocumentWrites::start(
      this, [document, path](QString* error) { return PictureFiles::savePict(document, path, error); },
      [this, document, path, ticket](bool ok, const QString& error) {
        // A failed save leaves the flags and the stored copies as they were;
        // the user hears of it whatever document is open by then.
        if (!ok)
          Module1::ShowMessageBox(error, 2);
        else
          applySaved(this, document, path, ticket);
      });
}

void Window1::_mnuExport_Action() {
  const Picture& document = savedPicture(this);
  if (document.isNull()) return;
  QString chosenFilter;
  // The name without its extension, so that the format chosen in the dialog
  // gives the file its extension.
  const QString proposed = DocumentPlace::proposedPath(documentFolder, QFileInfo(LastName).completeBaseName());
  QString path = DocumentDialogs::askForFileToSave(this, "Export Picture", proposed,
                                                  DocumentFiles::exportFilters().join(";;"),
                                                  DocumentDialogs::chooseExportFile, &chosenFilter);
  if (path.isEmpty()) return;
  // A name typed without extension takes the chosen format's.
  static const QRegularExpression firstExtension(R"(\*(\.\w+))");
  const QRegularExpressionMatch extension = firstExtension.match(chosenFilter);
  if (QFileInfo(path).suffix().isEmpty() && extension.hasMatch()) path += extension.captured(1);
  // Encoding a large picture takes a while: it runs on a worker with its own
  // shared copy of the pixels, and the user works on meanwhile. The bar
  // shows that a write is under way unless a run is showing its own.
  const Picture exported = savedPicture(this);
  if (!ThreadIsRunning && !PBar->inRun()) {
    PBar->setMaximum(2);
    PBar->setValue(1);
  }
  ++exportsWriting;
  // Export changes no document state, so its end applies whatever document
  // is open by then: the bar, and the message when the file was not written.
  DocumentWrites::start(
      this, [exported, path](QString* error) { return DocumentFiles::exportPicture(exported, path, error); },
      [this](bool ok, const QString& error) {
        if (--exportsWriting == 0 && !ThreadIsRunning && !PBar->inRun()) PBar->setValue(0);
        if (!ok) Module1::ShowMessageBox(error, 2);
      });
}

void Window1::_mnuPrint_Action() {
  const Picture& document = savedPicture(this);
  if (document.isNull()) return;
  QPrinter printer;
  if (DocumentDialogs::choosePrinter) {
    if (!DocumentDialogs::choosePrinter(printer)) return;
  } else {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  // One picture pixel prints as one point (1/72 inch), as on screen.
  const QSize page = printer.pageLayout().paintRect(QPageLayout::Point).size().toSize();
  const QSize printed = PictureWindowLayout::printSize(document.size(), page);
  QPainter painter;
  if (!painter.begin(&printer)) {
    Module1::ShowMessageBox("Unable to print the picture.", 2);
    return;
  }
  const double pointsToDevice = printer.resolution() / 72.0;
  painter.scale(pointsToDevice, pointsToDevice);
  painter.drawImage(QRect(QPoint(0, 0), printed), document.image());
  painter.end();
}

void Window1::mUndo() {
  if (inDeformEditor(this)) {
    if (PictureHooks::deformUndo) PictureHooks::deformUndo();
    PBar->setValue(0);
    return;
  }
  Dialog1* view = Dialog1::existing();
  if (!view) return;
  // Undo swaps the unzoomed picture: zoom out first, so Zoom Out never
  // brings back a picture the undo replaced.
  if (ZoomedIn) _mnuZoomOut_Action();
  didDrag = false;
  PBar->setMaximum(5);
  const Picture holding = OPict;  // SetOpictAsKeepPicture replaces OPict, never writes into it
  PBar->setValue(2);
  if (!Module1::SetOpictAsKeepPicture()) {
    PBar->setValue(0);
    return;
  }
  PBar->setValue(3);
  Module1::SetKeepPicture(holding);
  PBar->setValue(4);
  view->FitToPicture();
  PBar->setValue(0);
}

void Window1::_mnuUndo_Action() { mUndo(); }

void Window1::_mnuRevert_Action() {
  if (inDeformEditor(this)) {
    if (PictureHooks::deformRevert) PictureHooks::deformRevert();
    return;
  }
  Dialog1* view = Dialog1::existing();
  if (!view) return;
  if (ZoomedIn) _mnuZoomOut_Action();
  didDrag = false;
  if (!Module1::SetOpictAsOriginalPicture()) return;
  view->setModified(false);
  view->FitToPicture();
}
