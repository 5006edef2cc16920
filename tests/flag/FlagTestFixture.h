#pragma once
// A palette with an open document and a selection, ready for the Animated
// Flag (effect code 10). Undo copies are kept in memory; message boxes are
// recorded, never shown. The flag's own timer is stopped once the window
// is open: tests tick it by hand.

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include "app/Module1.h"
#include "flag/frmFlag.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "support/TestSupport.h"

class FlagTest : public testing::Test {
protected:
  void SetUp() override {
    Module1::Optimize = 1;
    Module1::messageBoxHook = [this](const QString& message, int) { messages << message; };
    palette = Window1::instance();
    palette->setWidth(257);
    palette->setLeft(0);
    palette->bindFlagHandlers();
    palette->RadioIndex = 10;
  }

  void TearDown() override {
    Module1::messageBoxHook = nullptr;
    Window1::colorDialogHook = nullptr;
  }

  // A document (120 x 80 unless said), red on the left half and blue on
  // the right, wholly selected.
  void openDocument(int width = 120, int height = 80) {
    palette->CreateThisPicture(TestSupport::makePicture(width, height, [width](int x, int) {
      return x < width / 2 ? qRgb(230, 0, 0) : qRgb(0, 0, 230);
    }));
    original = palette->OPict.copy();
    palette->mSelectAll();
  }

  // Convert with the Animated Flag chosen, the flag's timer then held.
  frmFlag* startFlag() {
    if (palette->OPict.isNull()) openDocument();
    palette->PushButton1->setEnabled(true);
    palette->setConvertCaption("Convert");
    palette->Convert();
    frmFlag* window = frmFlag::existing();
    if (window) window->Timer1->stop();
    return window;
  }

  // The flag window is deleted when control returns to the event loop.
  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  Window1* palette = nullptr;
  Picture original;
  QStringList messages;
};
