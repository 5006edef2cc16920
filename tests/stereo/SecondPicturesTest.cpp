// The second frame and depth map on the palette: loading with its checks,
// the thumbnails, Clear, the full-size view, and the value labels.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "app/Module1.h"
#include "dialogs/frmNewPict.h"
#include "dialogs/frmPictDisplay.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "support/TestSupport.h"

namespace {

class SecondPictures : public testing::Test {
protected:
  void SetUp() override {
    Module1::Optimize = 1;
    Module1::messageBoxHook = [this](const QString& message, int) { messages << message; };
    Window1::chooseSecondPictureFile = [this] { return chosen; };
    palette = Window1::instance();
    palette->setLeft(10);
    palette->setTop(40);
    palette->setWidth(257);
  }
  void TearDown() override {
    Module1::messageBoxHook = nullptr;
    Window1::chooseSecondPictureFile = nullptr;
    if (Dialog1* view = Dialog1::existing()) {
      view->setModified(false);
      view->Close();
    }
  }
  // A BMP file of the given size, one colour.
  QString pictureFile(int width, int height, QRgb colour = qRgb(200, 10, 10)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.filePath(QString("%1x%2.bmp").arg(width).arg(height));
    EXPECT_TRUE(image.save(path));
    return path;
  }
  void openDocument(int width, int height) { palette->CreateThisPicture(Picture(width, height)); }

  Window1* palette = nullptr;
  QString chosen;
  QStringList messages;
  QTemporaryDir folder;
};

}  // namespace

TEST_F(SecondPictures, LoadingNeedsADocumentAndASecondFrameOfItsSize) {
  chosen = pictureFile(40, 30);
  palette->PushButton5_Action();
  palette->PushButton29_Action();
  EXPECT_EQ(messages, (QStringList{"You must open the first frame before loading the second frame.",
                                    "You must open a picture before loading the depth map."}));
  EXPECT_TRUE(palette->g2Canvas->isNull());
  EXPECT_TRUE(palette->g15Canvas->isNull());

  openDocument(40, 30);
  messages.clear();
  chosen = pictureFile(40, 31);
  palette->PushButton5_Action();
  EXPECT_EQ(messages, QStringList{"The two frames must be the same size."});
  EXPECT_TRUE(palette->g2Canvas->isNull());
  EXPECT_FALSE(palette->PushButton6->isEnabled());

  chosen = pictureFile(40, 30);
  palette->PushButton5_Action();
  EXPECT_EQ(palette->g2Canvas->size(), QSize(40, 30));
  EXPECT_EQ(Module1::g2Full.size(), QSize(40, 30));
  EXPECT_EQ(Module1::g2Full.row(5)[5], qRgb(200, 10, 10));
  EXPECT_TRUE(palette->PushButton6->isEnabled());
  EXPECT_TRUE(palette->StaticText13->isEnabled());

  // A refused load keeps the frame that is loaded.
  chosen = pictureFile(41, 30);
  palette->PushButton5_Action();
  EXPECT_EQ(palette->g2Canvas->size(), QSize(40, 30));
  EXPECT_TRUE(palette->PushButton6->isEnabled());
}

TEST_F(SecondPictures, CancelledOrUnreadableLoadsChangeNothing) {
  openDocument(40, 30);
  chosen.clear();
  palette->PushButton29_Action();
  EXPECT_TRUE(messages.isEmpty());
  const QString broken = folder.filePath("broken.jpg");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  chosen = broken;
  palette->PushButton29_Action();
  EXPECT_EQ(messages.size(), 1);
  EXPECT_TRUE(palette->g15Canvas->isNull());
  EXPECT_FALSE(palette->PushButton30->isEnabled());
}

TEST_F(SecondPictures, DepthMapOfAnySizeGetsAClampedThumbnailAndAFullSizeView) {
  openDocument(40, 30);
  chosen = pictureFile(2000, 30, qRgb(90, 90, 90));
  palette->PushButton29_Action();
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(palette->g15Canvas->size(), QSize(72, 30));
  EXPECT_EQ(Module1::g15Full.size(), QSize(2000, 30));
  const QImage preview = palette->G15Preview->grab().toImage();
  EXPECT_EQ(preview.pixel(70, 70) & 0xffffff, 0x5a5a5au) << "the preview fills its square";

  palette->StaticText66_MouseDown(1, 1);
  frmPictDisplay* display = frmPictDisplay::existing();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->Backdrop().size(), QSize(2000, 30));
  EXPECT_EQ(display->width(), 2000);
  EXPECT_EQ(display->geometry().x(), palette->Left() + palette->Width() + 5);
  EXPECT_EQ(display->geometry().y(), palette->Top() + 10);

  // Clearing the second frame closes the view too, and leaves the map alone.
  palette->PushButton6_Action();
  EXPECT_EQ(frmPictDisplay::existing(), nullptr);
  EXPECT_TRUE(palette->PushButton30->isEnabled());

  palette->PushButton30_Action();
  EXPECT_TRUE(palette->g15Canvas->isNull());
  EXPECT_FALSE(palette->PushButton30->isEnabled());
  EXPECT_FALSE(palette->StaticText66->isEnabled());
  EXPECT_EQ(Module1::g15Full.size(), QSize(2000, 30)) << "the full-size copy stays until the next load";
  palette->G15Preview_MouseDown(1, 1);
  EXPECT_EQ(frmPictDisplay::existing(), nullptr) << "nothing to view once cleared";
}

TEST_F(SecondPictures, ValueLabelsFollowTheirSliders) {
  palette->Slider1->setValue(-10);
  palette->Slider2->setValue(10);
  palette->Slider29->setValue(1);
  EXPECT_EQ(palette->StaticText2->Text(), "-10");
  EXPECT_EQ(palette->StaticText4->Text(), "10");
  EXPECT_EQ(palette->StaticText68->Text(), "1");
}

TEST_F(SecondPictures, NewTextPictureOpensTheDialogOnItsTextTab) {
  int shownTab = -1;
  frmNewPict::modalHook = [&](frmNewPict* dialog) {
    shownTab = dialog->TabPanel1->currentIndex();
    dialog->EditField3->setText("200");
    dialog->EditField4->setText("40");
    dialog->EditField5->setText("Hi");
    dialog->PushButton4_Action();
  };
  palette->btnNewTextPicture->click();
  frmNewPict::modalHook = nullptr;
  EXPECT_EQ(shownTab, 1);
  EXPECT_TRUE(palette->newPictureFlag);
  ASSERT_TRUE(palette->OpenedPict);
  EXPECT_EQ(palette->OPict.size(), QSize(200, 40));
}

TEST_F(SecondPictures, ResetPutsTheDistancesBack) {
  palette->Slider27->setValue(12);
  palette->Slider28->setValue(16);
  palette->btnNewTextPicture1->click();
  EXPECT_EQ(palette->Slider27->value(), 8);
  EXPECT_EQ(palette->Slider28->value(), 14);
}
