#include <gtest/gtest.h>

#include "palette/Window1.h"

TEST(PaletteLayout, Creates) {
  Window1* palette = Window1::instance();
  ASSERT_NE(palette, nullptr);
}
