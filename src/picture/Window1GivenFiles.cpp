// Files given to the program from outside its dialogs: named on the command
// line, dropped on the palette or the picture window, or handed over by a
// second start. They open as the menu's commands open them.
#include <QDropEvent>
#include <QMimeData>

#include "app/Module1.h"
#include "palette/Window1.h"
#include "picture/DocumentPlace.h"
#include "platform/widgets/FileDrop.h"
#include "tools3d/SwapModel.h"
#include "tools3d/tdViewer.h"

namespace {

const QString kIn3D = QStringLiteral("Close the 3D window before opening another file.");
const QString kConverting = QStringLiteral("Wait for the conversion to end, or cancel it, before opening another picture.");

}  // namespace

void Window1::OpenGivenFile(const QString& path) {
  // As the menu has it: the viewer and Open Picture wait for the 3D window.
  if (Module1::IsIn3DMode) {
    Module1::ShowMessageBox(kIn3D, 2);
    return;
  }
  if (SwapModel::IsModelFile(path)) {
    tdViewer::Show();
    tdViewer::instance()->LoadModel(path);
    return;
  }
  if (const QString refusal = whyNoPictureMayReplaceTheDocument(); !refusal.isEmpty()) {
    Module1::ShowMessageBox(refusal, 2);
    return;
  }
  // The program holds one document: the open one makes way once the file
  // was read as a picture (OpenThisDoc).
  DocumentPlace::rememberFolder(path);
  OpenThisDoc(path);
}

QString Window1::whyNoPictureMayReplaceTheDocument() const {
  if (Module1::IsIn3DMode) return kIn3D;
  if (ThreadIsRunning) return kConverting;
  return {};
}

void Window1::GivenFileDrag(QDropEvent* event) {
  // While a 3D window is open nothing opens; the cube's face wells, shown
  // only then, take no drop either.
  if (Module1::IsIn3DMode) return;
  if (!Widgets::firstDroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Window1::GivenFileDrop(QDropEvent* event) {
  const QString path = Widgets::firstDroppedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  // The drop ends before the open asks anything: the program the file was
  // dragged from waits until the drop returns.
  QMetaObject::invokeMethod(
      Window1::instance(), [path] { Window1::instance()->OpenGivenFile(path); }, Qt::QueuedConnection);
}

void Window1::dragEnterEvent(QDragEnterEvent* event) { GivenFileDrag(event); }
void Window1::dragMoveEvent(QDragMoveEvent* event) { GivenFileDrag(event); }
void Window1::dropEvent(QDropEvent* event) { GivenFileDrop(event); }
