// After every test of an executable that links the windows: the program back
// to the state a fresh process starts in. Every window is created on first
// use and lives until closed, and the shared globals and hooks live as long
// as the process, so without this a window, a document, a hook or a
// preferences file left by one test would meet the next test of the same
// executable. Registered as a GoogleTest listener when the executable
// starts, so it runs whatever the test did and however it ended.
#include <QApplication>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/App.h"
#include "app/Module1.h"
#include "convert/ConvertThread.h"
#include "deform/TDDeform.h"
#include "dialogs/frmImageSize.h"
#include "dialogs/frmNewPict.h"
#include "dialogs/frmPrefs.h"
#include "flag/FlagCapture.h"
#include "flag/frmFlag.h"
#include "iphoto/frmiPhoto.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/DocumentPlace.h"
#include "picture/Window1Hooks.h"
#include "platform/Desktop.h"
#include "platform/KeyState.h"
#include "shapes3d/Module1Shapes.h"
#include "shapes3d/Shapes3D.h"
#include "stereo/StereoPairViewer.h"
#include "stereo/StereogramGenerator.h"
#include "stereo/frmStereoColor.h"
#include "support/TestSupport.h"
#include "tools3d/SwapperFrame.h"
#include "tools3d/frm3DMFColorSwap.h"
#include "tools3d/frmTextureSwap.h"
#include "tools3d/frmTransparency.h"
#include "tools3d/tdViewer.h"

namespace {

void finishWork() {
  // The palette owns its conversion thread, which must have ended before
  // the palette goes. (Some tests only set ThreadIsRunning, with no thread.)
  if (Window1* palette = Window1::existing(); palette && palette->myThread && palette->myThread->isRunning()) {
    ConvertThread* thread = palette->myThread;
    thread->ExitNow = true;
    TestSupport::waitUntil([thread] { return thread->isFinished(); }, 30000);
  }
  // Opens and saves run on the pool; what they post home is dropped with
  // the windows they were for.
  QThreadPool::globalInstance()->waitForDone();
}

void deleteWindows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The palette goes last: the other windows hang on it, some as its
  // children. Deleting one window can delete others with it, hence the
  // guarded list.
  QList<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != Window1::existing()) windows << window;
  for (const QPointer<QWidget>& window : windows) delete window.data();
  delete Window1::existing();
  delete qtFlagForm::existing();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Once the application has run its event loop, deleting the last shown
  // window leaves a request to quit behind; it would end the next test's
  // first modal loop at once.
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
}

void resetShared() {
  App::ReleaseSharedState();
  Module1::Optimize = 0;
  Module1::disableUndo = false;
  Module1::disableRevert = false;
  Module1::IsIn3DMode = false;
  Module1::UseStored3DMF = false;
  Module1::HelpIndex = 0;
  Module1::LineToolMode = 0;
  Module1::pie = 0.0;
  Module1::gTransparencyValue = 0;
  Window1::programFolder.clear();
  DocumentPlace::forgetFolder();
  KeyState::releaseAll();
}

// Both the answers tests give in place of dialogs and the links the windows
// set between subsystems when they start.
void resetHooks() {
  Module1::messageBoxHook = nullptr;
  Module1::deformMovement = nullptr;
  App::reportHook = nullptr;
  Desktop::openHook = nullptr;

  Window1::colorDialogHook = nullptr;
  Window1::chooseSecondPictureFile = nullptr;
  Window1::chooseBatchFile = nullptr;
  Window1::chooseTileFile = nullptr;
  Window1::faceMenuHook = nullptr;
  Window1::chooseFacePictureFile = nullptr;

  Dialog1::savePromptHook = nullptr;
  PictureHooks::selectAllDeformTiles = nullptr;
  PictureHooks::deformUndo = nullptr;
  PictureHooks::deformRevert = nullptr;
  PictureHooks::movement3D = nullptr;
  PictureHooks::stopConversion = nullptr;
  PictureHooks::drawGelPreview = nullptr;
  DocumentDialogs::chooseOpenFile = nullptr;
  DocumentDialogs::chooseSaveFile = nullptr;
  DocumentDialogs::chooseExportFile = nullptr;
  DocumentDialogs::choosePrinter = nullptr;

  ConvertThread::workPictureMaker = nullptr;
  Stereo::bufferMaker = nullptr;
  StereoPairViewer::chooseFileHook = nullptr;
  frmStereoColor::modalHook = nullptr;
  frmStereoColor::colorDialogHook = nullptr;

  Shapes3D::chooseSave3DMFFile = nullptr;
  Shapes3D::showViewer = nullptr;
  Shapes3D::deformModelText = nullptr;
  TDDeform::chooseDxfFile = nullptr;
  FlagCapture::chooseMovieFile = nullptr;
  FlagCapture::movieEncoderAvailable = nullptr;
  frmFlag::captureFrame = nullptr;
  frmFlag::aboutToClose = nullptr;

  tdViewer::chooseOpenFile = nullptr;
  tdViewer::chooseSaveFile = nullptr;
  tdViewer::chooseColorHook = nullptr;
  tdViewer::activeHook = nullptr;
  SwapperFrame::chooseOpenFile = nullptr;
  SwapperFrame::chooseSaveFile = nullptr;
  SwapperFrame::savePromptHook = nullptr;
  frmTextureSwap::contextMenuHook = nullptr;
  frm3DMFColorSwap::chooseColorHook = nullptr;
  frmTransparency::driveHook = nullptr;

  frmImageSize::modalHook = nullptr;
  frmNewPict::modalHook = nullptr;
  frmPrefs::modalHook = nullptr;
  frmPrefs::progressHook = nullptr;
  frmiPhoto::modalHook = nullptr;
  frmiPhoto::chooseIndexFile = nullptr;
  frmiPhoto::msgBoxHook = nullptr;
}

void resetProgram() {
  // The hooks first: a test's answers often reach into its fixture, which is
  // gone by now. While the work ends and the windows go, a message or an
  // error report is the finished test's; it is shown here, never as a box
  // that would wait for a click.
  resetHooks();
  Module1::messageBoxHook = [](const QString& message, int) {
    qWarning("After the test, a message: %s", qPrintable(message));
  };
  App::reportHook = [](const QString& report) { qWarning("After the test, an error: %s", qPrintable(report)); };
  finishWork();
  deleteWindows();
  resetShared();
  Module1::messageBoxHook = nullptr;
  App::reportHook = nullptr;
}

class ResetAfterEachTest : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { resetProgram(); }
};

[[maybe_unused]] const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
  return true;
}();

}  // namespace
