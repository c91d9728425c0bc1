// Random texts made of number characters: every reader stays inside its
// text (the buffers are exactly as long as the texts, so the sanitizer sees
// any read past them), ends, and answers a number or "no number".
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/streams.h"

namespace {

std::vector<uInt8> RandomText(std::mt19937 &random) {
  static const char kAlphabet[] = "0123456789009.,eE+- iInNfFaArgkmMuyYzZ";
  const size_t length = random() % 40;
  std::vector<uInt8> text(length);
  for (uInt8 &c : text) c = uInt8(kAlphabet[random() % (sizeof kAlphabet - 1)]);
  return text;
}

TEST(TextNumberHostileTest, RandomTextsAreReadInBounds) {
  EnsureManagerCore();
  std::mt19937 random(99);
  const int32 codes[] = {-2, 5, 64, 66, 68, 102, 131, 200, -98};
  const int32 types[] = {kNumInt8, kNumInt64, kNumUInt64, kNumSingle, kNumDouble, kNumExtended, kNumComplexDouble};
  for (int32 round = 0; round < 3000; ++round) {
    const std::vector<uInt8> text = RandomText(random);
    const uInt8 *begin = text.data();
    const int32 length = int32(text.size());
    for (int32 type : types) {
      uInt8 out[20];
      const int32 read = TextToNumCore(begin, length, type, out, codes[round % 9], ',');
      ASSERT_TRUE(read == 0 || read == 1);
    }
    const uInt8 *end = NumberExtent(begin, length, ',');
    ASSERT_TRUE(end >= begin && end <= begin + length);

    const uInt8 *cursor = begin;
    double value;
    ScanFloatSep(&cursor, length, kNumDouble | kScanFloatSIFlag, &value, ',');
    ASSERT_TRUE(cursor >= begin && cursor <= begin + length);
    cursor = begin;
    ScanHex(&cursor, length, kNumInt64);
    ASSERT_TRUE(cursor >= begin && cursor <= begin + length);

    std::vector<uInt8> copy = text;
    MemByteStream stream(copy.data(), length);
    const int32 extent = StreamNumberText(&stream, length, ',');
    ASSERT_EQ(extent, int32(end - begin));
    StreamScanFloat(&stream, length, kNumDouble | kScanFloatSIFlag, &value, ',');
    ASSERT_LE(stream.Position(), length);
  }
}

}  // namespace
