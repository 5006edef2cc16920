#pragma once
// A palette with an open document, driven as a user would: choose an effect,
// select, press Convert, wait for the run to end. Undo copies are kept in
// memory; message boxes and exception reports are recorded, never shown.

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <gtest/gtest.h>

#include "app/App.h"
#include "app/Module1.h"
#include "convert/ConvertThread.h"
#include "effects/EffectChooser.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "support/TestSupport.h"

class ConvertRunTest : public testing::Test {
protected:
  void SetUp() override {
    Module1::Optimize = 1;
    Module1::disableUndo = false;
    Module1::mySelectionColors.clear();
    Module1::SetSelectionColors();
    Module1::messageBoxHook = [this](const QString& message, int icon) {
      messages << message;
      icons << icon;
    };
    App::reportHook = [this](const QString& report) { reports << report; };
    palette = Window1::instance();
    palette->setWidth(257);
    palette->setLeft(0);
    // The rows the palette's open step puts into the two pop-ups.
    if (palette->PopupMenu2->count() == 0)
      palette->PopupMenu2->addItems({"Blur", "Sharpen", "Mosaic", "Diffuse", "Neon Edges", "Invert",
                                     "Grayscale", "Fill", "Gradient"});
    if (palette->PopupMenu3->count() == 0)
      palette->PopupMenu3->addItems({"Rotate Clockwise 90 Degrees", "Rotate Clockwise 180 Degrees",
                                     "Rotate Counter Clockwise 90 Degrees", "Flip Horizontally",
                                     "Flip Vertically"});
  }

  void TearDown() override {
    Module1::messageBoxHook = nullptr;
    App::reportHook = nullptr;
    ConvertThread::workPictureMaker = nullptr;
    Window1::colorDialogHook = nullptr;
    Dialog1::savePromptHook = nullptr;
    Module1::disableUndo = false;
  }

  // Pixel (x, y) of the document is (x * 7, y * 11, x + y) (low bytes), so
  // every pixel tells where it came from.
  static Picture sample(int width, int height) {
    return TestSupport::makePicture(width, height, [](int x, int y) {
      return qRgb((x * 7) & 0xff, (y * 11) & 0xff, (x + y) & 0xff);
    });
  }

  Dialog1* open(int width, int height) {
    palette->CreateThisPicture(sample(width, height));
    return view();
  }

  void choose(int effectCode) {
    palette->BevelButton1->setMenuValue(*EffectChooser::rowForCode(effectCode));
    palette->DoBevelButtonChange();
  }

  // A rectangle dragged with the "Rectangular" tool, in view coordinates.
  void dragRectangle(QPoint from, QPoint to) {
    palette->BevelButton2->setValue(true);
    palette->BevelButton2_Action();
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }

  // Presses Convert as the user does: the palette's button pass has enabled it.
  void pressConvert() {
    palette->Timer1_Action();
    ASSERT_TRUE(palette->PushButton1->isEnabled());
    ASSERT_EQ(palette->PushButton1->text(), "Convert");
    palette->PushButton1->click();
  }

  bool waitForEnd() {
    return TestSupport::waitUntil([this] { return !palette->ThreadIsRunning; });
  }

  // The palette after every end of a run: idle and usable.
  void expectIdlePalette() {
    EXPECT_FALSE(palette->ThreadIsRunning);
    EXPECT_EQ(palette->PushButton1->text(), "Convert");
    EXPECT_FALSE(palette->CanApply);
    EXPECT_EQ(palette->PBar->value(), 0);
    for (QWidget* control : {static_cast<QWidget*>(palette->BevelButton1), static_cast<QWidget*>(palette->GroupBox2),
                             static_cast<QWidget*>(palette->GroupBox3), static_cast<QWidget*>(palette->GroupBox8),
                             static_cast<QWidget*>(palette->GroupBox10)})
      EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  }

  Dialog1* view() { return Dialog1::existing(); }
  static QRgb at(const Picture& picture, int x, int y) { return picture.row(y)[x] | 0xff000000u; }

  Window1* palette = nullptr;
  QStringList messages;
  QList<int> icons;
  QStringList reports;

private:
  void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* canvas = view()->Canvas1;
    QMouseEvent event(type, QPointF(at), QPointF(canvas->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
  }
};
