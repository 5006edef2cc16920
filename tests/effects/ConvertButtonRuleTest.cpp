/*
 * Checks the rule that decides whether the Convert button is enabled, and the reading of typed
 * numbers. The rule is a function of an Inputs value alone, so the tests start from a favourable
 * set of inputs, change single fields and compare the answer, without any window. The drop shadow
 * fields are checked as text, which links the two halves: their limits apply to the number at the
 * start of what was typed.
 */
#include <gtest/gtest.h>

#include "effects/ConvertButtonRule.h"
#include "effects/TypedNumber.h"

using ConvertButtonRule::Inputs;

namespace {
// Meets the conditions that effects share: a document, a selection and canApply. What a single
// effect needs on top, such as an offset, a tile or a second frame, keeps its default and is added
// by the test.
Inputs withSelection(int code) {
  Inputs in;
  in.documentOpen = true;
  in.selectionDrawn = true;
  in.canApply = true;
  in.effectCode = code;
  return in;
}
}  // namespace

TEST(ConvertButtonRule, NoDocumentDisablesEveryEffect) {
  for (int code = 0; code < 16; ++code) {
    Inputs in;
    in.effectCode = code;
    // The static stereogram can keep a button enabled that already is, so starting from true shows
    // that a missing document overrides even that.
    in.currentlyEnabled = true;
    in.canApply = true;
    EXPECT_FALSE(ConvertButtonRule::enabled(in)) << code;
  }
}

TEST(ConvertButtonRule, WithoutSelectionOnlyRotateAndGelButtonConvert) {
  for (int code = 0; code < 16; ++code) {
    Inputs in = withSelection(code);
    in.selectionDrawn = false;
    EXPECT_EQ(ConvertButtonRule::enabled(in), code == 8 || code == 13) << code;
  }
}

TEST(ConvertButtonRule, EachEffectsPreconditionWithDocumentAndSelection) {
  struct Case {
    const char* what;
    Inputs in;
    bool expected;
  };
  // The generic parameter lets each case pass its own lambda, which alters a fresh set of inputs,
  // so no case affects another.
  auto make = [](int code, auto change) {
    Inputs in = withSelection(code);
    change(in);
    return in;
  };
  // For the static stereogram either canApply or an already enabled button is enough, hence its
  // three cases. A tiled one without a tile is refused even when both hold.
  const Case cases[] = {
      {"glasses, offsets zero", make(0, [](Inputs&) {}), false},
      {"glasses, X offset", make(0, [](Inputs& i) { i.offsetX = -3; }), true},
      {"faux, Y offset", make(1, [](Inputs& i) { i.offsetY = 2; }), true},
      {"emboss, offset but no CanApply", make(2, [](Inputs& i) { i.offsetX = 1, i.canApply = false; }), false},
      {"stereogram static, was off", make(3, [](Inputs&) {}), true},
      {"stereogram static keeps on without CanApply",
       make(3, [](Inputs& i) { i.canApply = false, i.currentlyEnabled = true; }), true},
      {"stereogram static off stays off without CanApply", make(3, [](Inputs& i) { i.canApply = false; }), false},
      {"stereogram tiled without tile",
       make(3, [](Inputs& i) { i.randomStatic = false, i.currentlyEnabled = true; }), false},
      {"stereogram tiled with tile", make(3, [](Inputs& i) { i.randomStatic = false, i.haveTile = true; }), true},
      {"drop shadow valid", make(4, [](Inputs& i) { i.dropShadowValid = true; }), true},
      {"drop shadow invalid", make(4, [](Inputs&) {}), false},
      {"two frame without frame", make(5, [](Inputs&) {}), false},
      {"two frame with frame", make(5, [](Inputs& i) { i.haveSecondFrame = true; }), true},
      {"shapes", make(6, [](Inputs&) {}), true},
      {"misc without CanApply", make(7, [](Inputs& i) { i.canApply = false; }), false},
      {"rotate without CanApply", make(8, [](Inputs& i) { i.canApply = false; }), true},
      {"gel button without CanApply", make(13, [](Inputs& i) { i.canApply = false; }), true},
      {"cube", make(14, [](Inputs&) {}), true},
      {"depth map without map", make(15, [](Inputs&) {}), false},
      {"depth map with map", make(15, [](Inputs& i) { i.haveDepthMap = true; }), true},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertButtonRule::enabled(c.in), c.expected) << c.what;
}

TEST(ConvertButtonRule, CancelStaysAvailableExceptWhileZoomedIn) {
  Inputs in;  // no document, no selection
  // With this false the button reads Cancel, and the lack of a document or selection no longer
  // matters.
  in.captionIsConvert = false;
  EXPECT_TRUE(ConvertButtonRule::enabled(in));
  in.zoomedIn = true;
  EXPECT_FALSE(ConvertButtonRule::enabled(in));

  // Rotate needs neither a selection nor canApply, yet zooming in disables it too.
  Inputs rotate = withSelection(8);
  rotate.zoomedIn = true;
  EXPECT_FALSE(ConvertButtonRule::enabled(rotate));
}

TEST(ConvertButtonRule, DropShadowFieldRanges) {
  using ConvertButtonRule::dropShadowFieldsValid;
  EXPECT_TRUE(dropShadowFieldsValid("75", "135", "5", "2"));
  EXPECT_TRUE(dropShadowFieldsValid("1", "359", "100", "5"));
  EXPECT_TRUE(dropShadowFieldsValid("75%", "0", "1", "2.5"));
  EXPECT_TRUE(dropShadowFieldsValid("75", "", "5", "abc"));  // empty and words count as 0
  // Each row breaks one field only. The accepted ranges are 1 to 100, 0 to 359, 1 to 100 and at
  // most 5; fractions count, so 359.5 and 100.1 are already too large. Empty text reads as 0,
  // which is too small for the first field but fine for the second.
  const char* bad[][4] = {{"0", "135", "5", "2"},     {"101", "135", "5", "2"}, {"75", "360", "5", "2"},
                          {"75", "359.5", "5", "2"},  {"75", "135", "0", "2"},  {"75", "135", "0.5", "2"},
                          {"75", "135", "100.1", "2"}, {"75", "135", "5", "6"},  {"", "135", "5", "2"},
                          {"75", "-1", "5", "2"}};
  for (const auto& fields : bad)
    EXPECT_FALSE(dropShadowFieldsValid(fields[0], fields[1], fields[2], fields[3]))
        << fields[0] << " " << fields[1] << " " << fields[2] << " " << fields[3];
}

TEST(TypedNumber, LeadingNumberOfTypedText) {
  using TypedNumber::leadingNumber;
  EXPECT_EQ(leadingNumber("75"), 75);
  EXPECT_EQ(leadingNumber(" 12abc"), 12);
  EXPECT_EQ(leadingNumber("-4.5"), -4.5);
  EXPECT_EQ(leadingNumber("1e2x"), 100);
  // An exponent without digits is ignored, so the 3 before it still counts.
  EXPECT_EQ(leadingNumber("3e"), 3);
  EXPECT_EQ(leadingNumber("abc"), 0);
  EXPECT_EQ(leadingNumber("-"), 0);
  EXPECT_EQ(leadingNumber("."), 0);
  EXPECT_EQ(leadingNumber("1e999"), 0);  // no infinity reaches a control
  // Values beyond the int range are held at its largest value instead of wrapping around.
  EXPECT_EQ(TypedNumber::leadingInteger("99999999999"), 2147483647);
  // The fraction is cut off towards zero; rounding down would give -8.
  EXPECT_EQ(TypedNumber::leadingInteger("-7.9"), -7);
  // Reading stops at the first character that is not a hex digit, here the Z.
  EXPECT_EQ(TypedNumber::leadingHex("ff00Zz"), 0xff00u);
  EXPECT_EQ(TypedNumber::leadingHex("xyz"), 0u);
}
