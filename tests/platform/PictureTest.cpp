#include <gtest/gtest.h>

#include "platform/Picture.h"
#include "support/TestSupport.h"

TEST(Picture, NewPictureIsWhite32BitAndRejectsAbsurdSizes) {
  Picture picture(3, 2);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.Depth(), 32);
  EXPECT_EQ(picture.row(1)[2], 0xffffffffu);
  EXPECT_TRUE(Picture(0, 10).isNull());
  EXPECT_TRUE(Picture(100000, 100000).isNull());
}

TEST(Picture, DrawThroughMaskCoversOnlyBlackMaskPixels) {
  Picture target(2, 1);
  Picture source = TestSupport::makePicture(2, 1, [](int, int) { return 0x102030u; });
  QImage mask(2, 1, QImage::Format_Grayscale8);
  mask.scanLine(0)[0] = 0;    // opaque: source shows
  mask.scanLine(0)[1] = 255;  // see-through: target stays
  target.drawPictureThroughMask(source, mask, 0, 0);
  EXPECT_EQ(target.row(0)[0], 0xff102030u);
  EXPECT_EQ(target.row(0)[1], 0xffffffffu);
}

TEST(Picture, FillPolygonHasNoAntialiasing) {
  // The triangle x + y <= 9: pixels whose whole square lies inside
  // (x + y <= 7) are filled, those wholly outside (x + y >= 9) are not,
  // and the ones the edge cuts are one colour or the other, never a blend.
  Picture picture(10, 10);
  picture.fill(0x000000);
  picture.fillPolygon(QPolygon({QPoint(0, 0), QPoint(9, 0), QPoint(0, 9)}), 0xffffff);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const quint32 pixel = picture.row(y)[x] & 0xffffffu;
      if (x + y <= 7)
        EXPECT_EQ(pixel, 0xffffffu) << x << "," << y;
      else if (x + y >= 9)
        EXPECT_EQ(pixel, 0u) << x << "," << y;
      else
        EXPECT_TRUE(pixel == 0 || pixel == 0xffffffu) << x << "," << y;
    }
}
