/*
 * Checks the window that displays Module1::globalPicture beside the tool palette. The tests go
 * through show(), which stores a generated picture, shows the window and then calls pictUpdate;
 * size, position and Backdrop are compared afterwards. The palette, the picture and the window are
 * shared by the whole process, so the fixture sets up the first two before a test and deletes the
 * window after it.
 */
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "app/Module1.h"
#include "dialogs/frmPictDisplay.h"
#include "palette/Window1.h"
#include "support/TestSupport.h"

namespace {

class PictureDisplay : public testing::Test {
protected:
  void SetUp() override {
    palette = Window1::instance();
    palette->setWidth(257);
    // With Left at 10 the display is expected at x = 10 + 257 + 5 = 272; Top 40 goes with the
    // expected y of 50.
    palette->setLeft(10);
    palette->setTop(40);
    Module1::globalPicture = Picture();
  }
  void TearDown() override {
    if (frmPictDisplay* window = frmPictDisplay::existing()) delete window;
    Module1::globalPicture = Picture();
  }
  // Shown as the stereo settings show it: picture, Show, pictUpdate.
  frmPictDisplay* show(QSize size) {
    Module1::globalPicture = TestSupport::makePicture(size.width(), size.height(), [](int x, int) {
      return qRgb(x & 0xff, 0, 0);
    });
    frmPictDisplay* window = frmPictDisplay::instance();
    window->show();
    window->pictUpdate();
    return window;
  }

  Window1* palette = nullptr;
};

TEST_F(PictureDisplay, ShowsThePictureAtItsSizeBesideThePalette) {
  frmPictDisplay* window = show({640, 480});
  EXPECT_EQ(window->windowTitle(), "Picture");
  // Left and Top are the content area's, the palette's as well as its own.
  EXPECT_EQ(window->geometry(), QRect(palette->Left() + 257 + 5, 50, 640, 480));
  EXPECT_EQ(window->Backdrop().size(), QSize(640, 480));

  palette->setLeft(30);
  window = show({300, 200});
  EXPECT_EQ(window, frmPictDisplay::existing());
  EXPECT_EQ(window->geometry(), QRect(palette->Left() + 257 + 5, 50, 300, 200)) << "resized and moved to the palette's place now";
}

TEST_F(PictureDisplay, WithoutAPictureItStaysAsItWas) {
  frmPictDisplay* blank = frmPictDisplay::instance();
  EXPECT_EQ(blank->size(), QSize(251, 93));
  EXPECT_TRUE(blank->Backdrop().isNull());
  delete blank;

  frmPictDisplay* window = show({200, 100});
  // An emptied picture must not shrink the window or clear its backdrop: both keep the 200 x 100
  // of the last update.
  Module1::globalPicture = Picture();
  window->pictUpdate();
  EXPECT_EQ(window->size(), QSize(200, 100));
  EXPECT_EQ(window->Backdrop().size(), QSize(200, 100));
}

TEST_F(PictureDisplay, APictureLargerThanTheScreenIsNotScaled) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  frmPictDisplay* window = show(screen + QSize(300, 200));
  EXPECT_EQ(window->size(), screen + QSize(300, 200));
}

TEST_F(PictureDisplay, ClosingDestroysItAndTheNextShowStartsAfresh) {
  frmPictDisplay* window = show({100, 100});
  window->Close();
  EXPECT_EQ(frmPictDisplay::existing(), nullptr);
  // The new window may be allocated at the old one's address, so its size is checked instead of
  // comparing the two pointers.
  EXPECT_NE(show({80, 70}), nullptr);
  EXPECT_EQ(frmPictDisplay::existing()->size(), QSize(80, 70));
}

}  // namespace
