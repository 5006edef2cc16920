#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "shapes3d/frm3DBugWorkaround.h"

TEST(frm3DBugWorkaround, IsCreatedInvisibleWithOneDefaultViewAndGoesOnClose) {
  EXPECT_EQ(frm3DBugWorkaround::existing(), nullptr);
  frm3DBugWorkaround* window = frm3DBugWorkaround::instance();
  EXPECT_EQ(frm3DBugWorkaround::instance(), window);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("3D Bug Workaround"));
  EXPECT_EQ(window->size(), QSize(296, 290));
  ASSERT_NE(window->Ozi3DSpace1, nullptr);
  EXPECT_EQ(window->Ozi3DSpace1->geometry(), QRect(20, 14, 256, 256));
  EXPECT_EQ(window->Ozi3DSpace1->FieldOfView(), 50.0);
  EXPECT_EQ(window->Ozi3DSpace1->Hither(), 5.0);
  EXPECT_EQ(window->Ozi3DSpace1->Yon(), 5000.0);
  EXPECT_EQ(window->Ozi3DSpace1->SkyColor(), 0xC8C8FFu);
  EXPECT_EQ(window->Ozi3DSpace1->AmbientLight(), 30);
  EXPECT_EQ(window->Ozi3DSpace1->FloodLight(), 90);
  EXPECT_FALSE(window->Ozi3DSpace1->Wireframe());
  EXPECT_EQ(window->Ozi3DSpace1->Objects()->Count(), 0);

  QPointer<frm3DBugWorkaround> watch(window);
  window->close();
  QTest::qWait(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(frm3DBugWorkaround::existing(), nullptr);
}
