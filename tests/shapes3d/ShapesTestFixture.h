#pragma once
// A palette with an open document and a selection, ready for the 3D Shapes
// (effect code 6) or six-sided cube (14) preview. Undo copies are kept in
// memory; message boxes are recorded, never shown.

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include "app/Module1.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "shapes3d/frm3DShape.h"
#include "support/TestSupport.h"

class ShapePreviewTest : public testing::Test {
protected:
  static constexpr QRgb kSky = 0xffC8C8FF;

  void SetUp() override {
    Module1::Optimize = 1;
    Module1::messageBoxHook = [this](const QString& message, int) { messages << message; };
    palette = Window1::instance();
    palette->setWidth(257);
    palette->setLeft(0);
    palette->PopupMenu1->clear();
    for (const char* row : {"Cube", "Sphere", "Cone", "Cylinder", "Sphere 2"}) palette->PopupMenu1->addItem(row);
    palette->bindShapes3DHandlers();
    palette->ShapeIndex = 0;
    palette->Slider3->setValue(100);
  }

  void TearDown() override {
    Module1::messageBoxHook = nullptr;
    Window1::colorDialogHook = nullptr;
    Window1::faceMenuHook = nullptr;
    Window1::chooseFacePictureFile = nullptr;
  }

  // A document (60 x 40 unless said), green on the left half and blue on
  // the right, wholly selected.
  void openDocument(int width = 60, int height = 40) {
    palette->CreateThisPicture(TestSupport::makePicture(width, height, [width](int x, int) {
      return x < width / 2 ? qRgb(0, 230, 0) : qRgb(0, 0, 230);
    }));
    original = palette->OPict.copy();
    palette->mSelectAll();
  }

  // What Convert does for effect codes 6 and 14, then the set-up.
  frm3DShape* startPreview(int effectCode) {
    openDocument();
    palette->RadioIndex = effectCode;
    palette->setConvertCaption("Cancel");
    palette->BevelButton1->setEnabled(false);
    palette->GroupBox2->setEnabled(false);
    palette->Do3DCube();
    return frm3DShape::existing();
  }

  static int pixelsNotSky(const Picture& frame) {
    int count = 0;
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x) count += (frame.row(y)[x] | 0xff000000u) != kSky;
    return count;
  }

  // The shape window is deleted when control returns to the event loop.
  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  Window1* palette = nullptr;
  Picture original;
  QStringList messages;
};
