// Where the save dialogs of the 3D, deform, flag and 3DMF tool commands open:
// the document's folder, else the folder a dialog last went to; for the
// 3DMF tools the model's folder. The folder chosen becomes the last used.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "app/Module1.h"
#include "app/Resources.h"
#include "deform/TDDeform.h"
#include "effects/EffectChooser.h"
#include "flag/FlagCapture.h"
#include "flag/frmFlag.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/DocumentPlace.h"
#include "picture/Window1Hooks.h"
#include "shapes3d/Shapes3D.h"
#include "support/TestSupport.h"
#include "tools3d/SwapperFrame.h"
#include "tools3d/frm3DMFColorSwap.h"
#include "tools3d/frmTextureSwap.h"
#include "tools3d/tdViewer.h"

namespace {

// The rows' commands reach the fixture's helpers, so they are public.
class SaveDialogPlaces : public testing::Test {
public:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"album", "elsewhere", "models", "chosen"}) ASSERT_TRUE(QDir(folder.path()).mkpath(name));
    Module1::messageBoxHook = [this](const QString& message, int) { messages << message; };
    palette = Window1::instance();
    palette->setWidth(257);
    palette->setLeft(0);
  }

  void TearDown() override {
    Module1::messageBoxHook = nullptr;
    DocumentDialogs::chooseOpenFile = nullptr;
    Shapes3D::chooseSave3DMFFile = nullptr;
    TDDeform::chooseDxfFile = nullptr;
    FlagCapture::chooseMovieFile = nullptr;
    tdViewer::chooseSaveFile = nullptr;
    SwapperFrame::chooseSaveFile = nullptr;
    DocumentPlace::forgetFolder();
    if (Dialog1* picture = Dialog1::existing()) picture->setModified(false);
  }

  QString file(const QString& name) const { return folder.filePath(name); }

  // Every dialog hook: the proposal is noted and the same name in chosen/
  // is the answer.
  QString answer(const QString& proposed) {
    proposals << proposed;
    return file("chosen/" + QFileInfo(proposed).fileName());
  }

  // The document photo.bmp opened from album/ through the menu's Open.
  void openFromAlbum() {
    ASSERT_TRUE(TestSupport::makePicture(60, 40, [](int x, int y) { return qRgb(x * 4, y * 6, 90); })
                    .image()
                    .save(file("album/photo.bmp")));
    DocumentDialogs::chooseOpenFile = [this] { return file("album/photo.bmp"); };
    palette->_mnuOpen_Action();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return palette->OpenedPict && palette->PBar->value() == 0; }));
    ASSERT_EQ(palette->documentFolder.toStdString(), file("album").toStdString());
  }

  // Convert with the effect of code, the whole picture selected; the
  // palette's Cancel ends it.
  void convertWith(int code) {
    palette->BevelButton1->setMenuValue(*EffectChooser::rowForCode(code));
    palette->DoBevelButtonChange();
    palette->mSelectAll();
    palette->Timer1_Action();
    palette->PushButton1->click();
  }

  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  QTemporaryDir folder;
  Window1* palette = nullptr;
  QStringList proposals, messages;
};

struct SaveCommand {
  const char* name;
  // The file name the dialog proposes for the document (or for the model
  // of the 3DMF tools).
  QString proposedName;
  std::function<void(SaveDialogPlaces&)> run;
};

// Each command, its dialog answered by SaveDialogPlaces::answer, its windows
// closed again.
const std::vector<SaveCommand> documentCommands = {
    {"Save 3DMF of the 3D shape", "Untitled 3DMF.3dmf",
     [](SaveDialogPlaces& test) {
       Shapes3D::chooseSave3DMFFile = [&test](const QString& proposed) { return test.answer(proposed); };
       Window1::instance()->RadioIndex = 6;
       Module1::Stored3DMF = Resources::ruvbox();
       Window1::instance()->_mnuSave3DMF_Action();
     }},
    {"Export DXF of the deform editor", "Untitled DXF.dxf",
     [](SaveDialogPlaces& test) {
       TDDeform::chooseDxfFile = [&test](const QString& proposed) { return test.answer(proposed); };
       test.convertWith(9);
       TDDeform* window = TDDeform::existing();
       ASSERT_NE(window, nullptr);
       window->DXFExport();
       test.palette->PushButton1->click();
       SaveDialogPlaces::settle();
     }},
    {"Save Movie of the flag", "3D Flag Untitled.mov",
     [](SaveDialogPlaces& test) {
       FlagCapture::chooseMovieFile = [&test](const QString& proposed) { return test.answer(proposed); };
       test.convertWith(10);
       frmFlag* window = frmFlag::existing();
       ASSERT_NE(window, nullptr);
       window->Timer1->stop();
       FlagCapture::StartOrStop();
       FlagCapture::StartOrStop();
       test.palette->PushButton1->click();
       SaveDialogPlaces::settle();
     }},
};

TEST_F(SaveDialogPlaces, DocumentCommandsProposeTheDocumentsFolderElseTheLastOneUsed) {
  for (const SaveCommand& command : documentCommands) {
    SCOPED_TRACE(command.name);
    openFromAlbum();
    DocumentPlace::rememberFolder(file("elsewhere/other.pic"));
    command.run(*this);
    EXPECT_EQ(proposals.join('|').toStdString(), file("album/" + command.proposedName).toStdString());
    EXPECT_EQ(DocumentPlace::lastFolder().toStdString(), file("chosen").toStdString());

    // A picture made in the program has no folder of its own.
    proposals.clear();
    palette->CreateThisPicture(TestSupport::makePicture(60, 40, [](int, int) { return qRgb(1, 2, 3); }));
    DocumentPlace::rememberFolder(file("elsewhere/other.pic"));
    command.run(*this);
    EXPECT_EQ(proposals.join('|').toStdString(), file("elsewhere/" + command.proposedName).toStdString());
    proposals.clear();
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(SaveDialogPlaces, The3DMFToolsProposeTheModelsFolder) {
  QFile model(file("models/box.3dmf"));
  ASSERT_TRUE(model.open(QIODevice::WriteOnly));
  model.write(Resources::ruvbox().toLatin1());
  model.close();
  const std::vector<SaveCommand> toolCommands = {
      {"Save Picture of the 3DMF viewer", "3DMF View Picture.pic",
       [](SaveDialogPlaces& test) {
         tdViewer::chooseSaveFile = [&test](const QString& proposed) { return test.answer(proposed); };
         tdViewer::Show();
         tdViewer* viewer = tdViewer::existing();
         viewer->Timer1->stop();
         viewer->Timer2->stop();
         viewer->Timer3->stop();
         ASSERT_TRUE(viewer->LoadModel(test.file("models/box.3dmf")));
         viewer->_mnuSavePict_Action();
         delete viewer;
       }},
      {"Save 3DMF of the texture swapper", "box.3dmf",
       [](SaveDialogPlaces& test) {
         SwapperFrame::chooseSaveFile = [&test](const QString& proposed) { return test.answer(proposed); };
         frmTextureSwap* swapper = frmTextureSwap::instance();
         ASSERT_TRUE(swapper->Initialize(test.file("models/box.3dmf")));
         swapper->_mnuSave_Action();
         delete swapper;
       }},
      {"Save 3DMF of the colour swapper", "box.3dmf",
       [](SaveDialogPlaces& test) {
         SwapperFrame::chooseSaveFile = [&test](const QString& proposed) { return test.answer(proposed); };
         frm3DMFColorSwap* swapper = frm3DMFColorSwap::instance();
         ASSERT_TRUE(swapper->Initialize(test.file("models/box.3dmf")));
         swapper->_mnuSave_Action();
         delete swapper;
       }},
  };
  // A document of its own folder is open: the tools still take the model's.
  openFromAlbum();
  for (const SaveCommand& command : toolCommands) {
    SCOPED_TRACE(command.name);
    DocumentPlace::rememberFolder(file("elsewhere/other.pic"));
    command.run(*this);
    EXPECT_EQ(proposals.join('|').toStdString(), file("models/" + command.proposedName).toStdString());
    EXPECT_EQ(DocumentPlace::lastFolder().toStdString(), file("chosen").toStdString());
    EXPECT_TRUE(QFileInfo::exists(file("chosen/" + command.proposedName)));
    proposals.clear();
  }

  // The viewer showing no model file: the last folder used.
  DocumentPlace::rememberFolder(file("elsewhere/other.pic"));
  tdViewer::chooseSaveFile = [this](const QString& proposed) {
    proposals << proposed;
    return QString();
  };
  tdViewer::Show();
  tdViewer::existing()->_mnuSavePict_Action();
  EXPECT_EQ(proposals.join('|').toStdString(), file("elsewhere/3DMF View Picture.pic").toStdString());
  delete tdViewer::existing();
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}  // namespace
