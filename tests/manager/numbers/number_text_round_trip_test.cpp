// Doubles survive number to text with 17 significant digits and back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {

// Every finite double written with 17 significant digits reads back to the
// same bits: a fixed-seed sample of 5 000 bit patterns over the whole
// range (denormals included), plus values where rounding is delicate.
TEST(NumberTextRoundTripTest, SeventeenDigitsReadBackExactly) {
  std::mt19937_64 random(20261212);
  std::vector<double> values = {0.1, 1.0 / 3, 2.2250738585072014e-308, 2.2250738585072009e-308, 4.9e-324,
                                1.7976931348623157e308, 9007199254740993.0, 0.3, 123456789.125, -0.0};
  while (values.size() < 5000) {
    const uInt64 bits = random();
    double value;
    memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  int32 failures = 0;
  for (double value : values) {
    char text[64];
    const int32 length = NumToTextCore(&value, kNumDouble, 17, text, sizeof text, '.', nullptr);
    double back = 0;
    ASSERT_EQ(TextToNumCore(reinterpret_cast<const uInt8 *>(text), length, kNumDouble, &back, 17, '.'), 1) << text;
    if (memcmp(&back, &value, sizeof value) != 0 && !(value == 0 && back == 0)) {
      if (++failures <= 10) ADD_FAILURE() << text << " read back as " << back << " for " << value;
    }
  }
  EXPECT_EQ(failures, 0);
}

// Singles written with 9 significant digits read back exactly.
TEST(NumberTextRoundTripTest, SinglesWithNineDigits) {
  std::mt19937 random(7);
  for (int32 i = 0; i < 2000; ++i) {
    const uInt32 bits = random();
    float value;
    memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    char text[64];
    const int32 length = NumToTextCore(&value, kNumSingle, 9, text, sizeof text, '.', nullptr);
    float back = 0;
    ASSERT_EQ(TextToNumCore(reinterpret_cast<const uInt8 *>(text), length, kNumSingle, &back, 9, '.'), 1);
    ASSERT_EQ(memcmp(&back, &value, sizeof value), 0) << text;
  }
}

}  // namespace
