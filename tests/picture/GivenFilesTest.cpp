// Files dropped on the palette or the picture window, or given by name
// (the command line, a second start): they open as Open Picture opens a
// file, a 3DMF model in the 3DMF viewer.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

#include "picture/DocumentPlace.h"
#include "picture/PictureTestFixture.h"
#include "tools3d/tdViewer.h"

namespace {

class GivenFiles : public PictureWindowTest {
protected:
  void TearDown() override {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    Module1::IsIn3DMode = false;
    palette->ThreadIsRunning = false;
    DocumentPlace::forgetFolder();
    PictureWindowTest::TearDown();
  }

  QString file(const QString& name) { return folder.filePath(name); }
  QString picture(const QString& name, int width, int height) {
    const QString path = file(name);
    EXPECT_TRUE(TestSupport::makePicture(width, height, [](int x, int) { return qRgb(x, 1, 2); }).image().save(path));
    return path;
  }
  QString model(const QString& name) {
    const QString path = file(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("3DMetafile ( 1 6 Normal NULL )\r"
              "TriMesh ( 2 0 0 0 4 0  0 1 2  0 2 3  -150 -150 0  150 -150 0  150 150 0  -150 150 0 )\r");
    return path;
  }

  // A drag that enters target with urls and is dropped there, as the
  // platform delivers it; false when the drag was not taken.
  static bool drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
  }
  // The open the drop asked for has read its file and reported.
  bool opened() {
    return TestSupport::waitUntil([this] {
      QCoreApplication::sendPostedEvents();
      return palette->PBar->value() == 0 && QThreadPool::globalInstance()->activeThreadCount() == 0;
    });
  }

  QTemporaryDir folder;
};

}  // namespace

TEST_F(GivenFiles, DroppedOnThePaletteOrThePictureWindowTheFirstPictureOpensAfterTheSavePrompt) {
  const QString first = picture("first.bmp", 30, 20);
  const QString second = picture("second.bmp", 40, 10);
  for (const bool onPictureWindow : {false, true}) {
    SCOPED_TRACE(onPictureWindow ? "picture window" : "palette");
    open(50, 50);
    view()->setModified(true);
    int prompts = 0;
    Dialog1::savePromptHook = [&] {
      ++prompts;
      return Dialog1::SaveAnswer::DontSave;
    };
    QWidget* target = onPictureWindow ? static_cast<QWidget*>(view()) : palette;
    ASSERT_TRUE(drop(target, {QUrl("https://example.org/remote.png"), QUrl::fromLocalFile(first),
                              QUrl::fromLocalFile(second)}));
    // The question comes after the drop has returned.
    EXPECT_EQ(prompts, 0);
    ASSERT_TRUE(opened());
    EXPECT_EQ(prompts, 1);
    ASSERT_TRUE(palette->OpenedPict);
    EXPECT_EQ(palette->OPict.size(), QSize(30, 20));
    EXPECT_EQ(palette->documentFolder, folder.path());
    EXPECT_EQ(DocumentPlace::lastFolder(), folder.path());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    view()->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(GivenFiles, CancelInTheSavePromptKeepsTheDocumentAndOpensNothing) {
  open(50, 50);
  const Picture document = palette->OPict;
  view()->setModified(true);
  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::Cancel; };
  ASSERT_TRUE(drop(palette, {QUrl::fromLocalFile(picture("other.bmp", 30, 20))}));
  ASSERT_TRUE(opened());
  EXPECT_EQ(palette->OPict, document);
  EXPECT_TRUE(view()->Modified());
  EXPECT_TRUE(view()->isVisible());
}

TEST_F(GivenFiles, AMissingOrBrokenFileGetsOpenPicturesMessageAndThePaletteStays) {
  palette->show();
  const QString text = file("notes.bmp");
  QFile out(text);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("not a picture");
  out.close();
  for (const QString& path : {file("missing.png"), text}) {
    SCOPED_TRACE(path.toStdString());
    messages.clear();
    palette->OpenGivenFile(path);
    ASSERT_TRUE(opened());
    EXPECT_EQ(messages, QStringList{"Unable to open picture: " + QFileInfo(path).fileName()});
    EXPECT_FALSE(palette->OpenedPict);
    EXPECT_TRUE(palette->isVisible());
  }
}

TEST_F(GivenFiles, A3DMFModelOpensInTheViewerByItsContent) {
  open(50, 50);
  const Picture document = palette->OPict;
  view()->setModified(true);
  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::Cancel; };
  ASSERT_TRUE(drop(view(), {QUrl::fromLocalFile(model("square.txt"))}));
  QCoreApplication::sendPostedEvents();
  tdViewer* viewer = tdViewer::existing();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_FALSE(viewer->ob2->Visible) << "the logo box gave way to the model";
  EXPECT_EQ(viewer->modelFolder, folder.path());
  // The document was not touched, nor asked about.
  EXPECT_EQ(palette->OPict, document);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(GivenFiles, NothingOpensUnderA3DWindowOrARunningConversion) {
  open(50, 50);
  const Picture document = palette->OPict;
  const QString other = picture("other.bmp", 30, 20);
  Module1::IsIn3DMode = true;
  EXPECT_FALSE(drop(palette, {QUrl::fromLocalFile(other)})) << "the cube's face wells take no drop";
  palette->OpenGivenFile(model("square.3dmf"));
  EXPECT_EQ(tdViewer::existing(), nullptr);
  Module1::IsIn3DMode = false;
  palette->ThreadIsRunning = true;
  palette->OpenGivenFile(other);
  ASSERT_TRUE(opened());
  EXPECT_EQ(palette->OPict, document);
  EXPECT_EQ(messages, QStringList({"Close the 3D window before opening another file.",
                                   "Wait for the conversion to end, or cancel it, before opening another picture."}));
}

TEST_F(GivenFiles, TheStereogramTileWellKeepsItsDrop) {
  palette->show();
  palette->PushButton2->setEnabled(true);
  ASSERT_TRUE(drop(palette->Canvas1, {QUrl::fromLocalFile(picture("tile.bmp", 30, 20))}));
  ASSERT_TRUE(opened());
  EXPECT_FALSE(palette->tileCanvas->isNull());
  EXPECT_FALSE(palette->OpenedPict);
  palette->tileCanvas = Picture();
}
