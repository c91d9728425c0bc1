// Colours to hue, lightness and saturation and back: known pairs, channels
// clamped when lightness or saturation leave 0..1 or are not numbers, a
// round trip through every grey and a stride through all colours, and
// null out-pointers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/draw/draw_fixture.h"
#include "zr/hls.h"

namespace hls_colours_test {

TEST(HlsColoursTest, KnownPairs) {
  const struct {
    uInt32 colour;
    float hue, lightness, saturation;
  } kCases[] = {
      {0x808080, -1, 128.0f / 255, 0},
      {0x0000FF, 240, 0.5f, 1},
      {0xFF0000, 0, 0.5f, 1},
      {0x00FF00, 120, 0.5f, 1},
      {0xFFFF00, 60, 0.5f, 1},
      {0xFF00FF, 300, 0.5f, 1},
      {0x000000, -1, 0, 0},
      {0xFFFFFF, -1, 1, 0},
      {0x804040, 0, 96.0f / 255, 1.0f / 3},
      {0xC0FFC0, 120, 223.5f / 255, 1},  // lightness above one half
  };
  for (const auto &c : kCases) {
    float h = 0, l = 0, s = 0;
    rgb2hls(c.colour, &h, &l, &s);
    EXPECT_NEAR(h, c.hue, 1e-3) << std::hex << c.colour;
    EXPECT_NEAR(l, c.lightness, 1e-4) << std::hex << c.colour;
    EXPECT_NEAR(s, c.saturation, 1e-4) << std::hex << c.colour;
    int32 back = -1;
    hls2rgb(c.hue, c.lightness, c.saturation, &back);
    EXPECT_EQ(uInt32(back), c.colour) << std::hex << c.colour;
  }
  int32 grey = -1;
  hls2rgb(-1, 0.502f, 0, &grey);
  EXPECT_EQ(grey, 0x808080);
}

// Channels outside 0..255 would not fit their byte: each is clamped, and
// one that is not a number is 0.
TEST(HlsColoursTest, ChannelsOutOfRangeAreClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float hue, lightness, saturation;
    int32 colour;
  } kCases[] = {
      {-1, 2.0f, 0, 0xFFFFFF},  {-1, -1.0f, 0, 0x000000}, {0, 0.5f, 5.0f, 0xFF0000},  // m2 3, m1 -2
      {240, 1.5f, 1, 0xFFFFFF}, {-1, nan, 0, 0x000000},   {0, 0.5f, nan, 0x000000},
      {-1, inf, 0, 0xFFFFFF},   {-1, -inf, 0, 0x000000},  {120, 0.5f, -1.0f, 0xFF00FF},  // m2 0, m1 1
  };
  for (const auto &c : kCases) {
    int32 out = -1;
    hls2rgb(c.hue, c.lightness, c.saturation, &out);
    EXPECT_EQ(out, c.colour) << c.hue << " " << c.lightness << " " << c.saturation;
  }
}

int ChannelDistance(uInt32 a, uInt32 b) {
  int most = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
    most = d > most ? d : most;
  }
  return most;
}

TEST(HlsColoursTest, ARoundTripGivesTheColourBack) {
  auto roundTrip = [](uInt32 colour) {
    float h = 0, l = 0, s = 0;
    rgb2hls(colour, &h, &l, &s);
    int32 back = -1;
    hls2rgb(h, l, s, &back);
    return uInt32(back);
  };
  for (uInt32 v = 0; v < 256; ++v) EXPECT_EQ(roundTrip(v * 0x010101), v * 0x010101) << v;
  for (uInt32 c = 0; c < 0x1000000; c += 997) {
    if (ChannelDistance(roundTrip(c), c) > 1) {
      ADD_FAILURE() << std::hex << c << " came back as " << roundTrip(c);
      break;
    }
  }
}

TEST(HlsColoursTest, NullOutPointersSetNothing) {
  float h = 7, l = 7, s = 7;
  const std::string output = CaptureDebugOutput([&] {
    rgb2hls(0x123456, nullptr, &l, &s);
    rgb2hls(0x123456, &h, nullptr, &s);
    rgb2hls(0x123456, &h, &l, nullptr);
    hls2rgb(0, 0.5f, 1, nullptr);
  });
  EXPECT_EQ(draw_fixture::Count(output, "bad parameter"), 4) << output;
  EXPECT_EQ(h, 7);
  EXPECT_EQ(l, 7);
  EXPECT_EQ(s, 7);
}

}  // namespace hls_colours_test
