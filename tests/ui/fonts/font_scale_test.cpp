// Scaling a font to a rect of another size.
#include "tests/ui/fonts/font_fixture.h"

namespace font_scale_test {

const char kText[] = "Scaled text to fit";

TEST_F(FontTest, ScalingGivesTheSourceBackWhenThereIsNothingToScale) {
  const FontIndex font = Font("Liberation Sans", 20);
  const struct {
    const char *what;
    Rect source, target;
  } rows[] = {
      {"equal heights", {0, 0, 40, 100}, {10, 0, 50, 300}},
      // Guards a division by the source's height.
      {"a source without height", {5, 0, 5, 100}, {0, 0, 40, 100}},
      // Guards a division by the source's width.
      {"a source without width", {0, 7, 40, 7}, {0, 0, 20, 100}},
  };
  for (const auto &row : rows) {
    const FontIndex scaled = TScaleFont(font, &row.source, &row.target, nullptr, 0);
    EXPECT_EQ(scaled, font) << row.what;
    EXPECT_EQ(Entry(font).refCount, 2) << row.what;
    TDisposeFont(scaled);
  }
  TDisposeFont(font);
}

TEST_F(FontTest, ScalingABadFontGivesTheAppFont) {
  const Rect source{0, 0, 40, 100}, target{0, 0, 20, 50};
  gTextStatus = 0;
  const FontIndex scaled = TScaleFont(-2, &source, &target, nullptr, 0);
  EXPECT_EQ(scaled, gAppFont);
  EXPECT_EQ(gTextStatus, kTextStatusBadFont);
  TDisposeFont(scaled);
}

// Halving the rect gives a transient font whose metrics are the source's
// halved.
TEST_F(FontTest, ScalingToHalfTheRectHalvesTheMetrics) {
  const FontIndex font = Font("Liberation Sans", 40);
  const Rect source{0, 0, 80, 400}, target{0, 0, 40, 200};
  const auto *text = reinterpret_cast<const uInt8 *>(kText);
  const int32 length = int32(sizeof kText - 1);
  const FontIndex scaled = TScaleFont(font, &source, &target, text, length);
  ASSERT_NE(scaled, font);
  const FontEntry &from = Entry(font), &made = Entry(scaled);
  EXPECT_TRUE(made.style & kFontTransient);
  EXPECT_TRUE(made.style & kFontScaled);
  EXPECT_EQ(made.ascent, int16(from.ascent / 2));
  EXPECT_EQ(made.descent, int16(from.descent / 2));
  EXPECT_EQ(made.ascent + made.descent + made.leading, (from.ascent + from.descent + from.leading) / 2);
  EXPECT_FLOAT_EQ(made.hScale, 0.5f);
  EXPECT_EQ(made.sourceOSFont, from.osFont);
  // Its text is spread to the source's width times the scale, to within
  // one pixel a character.
  const int32 spread = WidthOS(font, kText) / 2;
  EXPECT_LE(WidthOS(scaled, kText), spread);
  EXPECT_GT(WidthOS(scaled, kText), spread - length);
  TDisposeFont(scaled);
  EXPECT_FALSE(FontIsLive(scaled)) << "a scaled font goes with its last reference";
  TDisposeFont(font);
}

}  // namespace font_scale_test
