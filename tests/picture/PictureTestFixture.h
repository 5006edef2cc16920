#pragma once
// A palette with an open document in the picture window, driven as a user
// would: mouse events on the canvas, keys on the window. Undo and revert
// copies are kept in memory; message boxes are recorded, never shown.

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include "app/Module1.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "platform/KeyState.h"
#include "support/TestSupport.h"

class PictureWindowTest : public testing::Test {
protected:
  void SetUp() override {
    Module1::Optimize = 1;
    Module1::mySelectionColors.clear();
    Module1::SetSelectionColors();
    Module1::messageBoxHook = [this](const QString& message, int) { messages << message; };
    KeyState::releaseAll();
    palette = Window1::instance();
    palette->setWidth(257);
    palette->setLeft(0);
    palette->RadioIndex = 0;
  }

  void TearDown() override {
    // The next test starts without a document, whatever this one left.
    if (Dialog1* window = Dialog1::existing()) {
      window->setModified(false);
      window->Close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Module1::messageBoxHook = nullptr;
    Dialog1::savePromptHook = nullptr;
    Module1::LineToolMode = 0;
  }

  // The document: pixel (x, y) is (x, y, 9) so every pixel tells where it came from.
  Dialog1* open(int width, int height) {
    palette->CreateThisPicture(TestSupport::makePicture(width, height, [](int x, int y) {
      return qRgb(x & 0xff, y & 0xff, 9);
    }));
    return Dialog1::existing();
  }

  // Presses a tool button: "Rectangular" 2, "Lasso" 3, "Line Lasso" 4.
  void chooseTool(int number) {
    Widgets::BevelButton* buttons[] = {palette->BevelButton2, palette->BevelButton3, palette->BevelButton4};
    QTest::mouseClick(buttons[number - 2], Qt::LeftButton);
  }
  // The selection mask's grey at a canvas pixel (0 selected, 255 not).
  int maskAt(int x, int y) { return view()->LassoPict.constScanLine(y)[x]; }

  void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
            Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, modifiers);
    QApplication::sendEvent(target, &event);
  }
  void press(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    send(view()->Canvas1, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
  }
  void dragTo(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    send(view()->Canvas1, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
  }
  void release(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    send(view()->Canvas1, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  void hover(QPoint at) { send(view()->Canvas1, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier); }
  void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    press(at, modifiers);
    release(at, modifiers);
  }
  void dragRectangle(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    press(from, modifiers);
    dragTo(to, modifiers);
    release(to, modifiers);
  }

  Dialog1* view() { return Dialog1::existing(); }
  QRgb canvasPixel(int x, int y) { return view()->Canvas1->graphics().pixel(x, y) | 0xff000000u; }

  static QPolygon rectangleCorners(int x0, int y0, int x1, int y1) {
    return QPolygon({QPoint(x0, y0), QPoint(x0, y1), QPoint(x1, y1), QPoint(x1, y0)});
  }

  Window1* palette = nullptr;
  QStringList messages;
};
