// Seeded random formats over every numeric type: no conversion writes past
// the preflight's bound, and integers and strings read back what was
// written.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/exec/format/format_fixture.h"
#include "zr/numeric.h"

namespace {
using fmt_test::Args;
using fmt_test::FormatTest;

// A value of the numeric type: random bits, or an extreme of the type.
void RandomValue(std::mt19937 &rng, int32 numType, uInt8 *value) {
  // Clears the whole 32-byte slot, so bytes past a smaller type's size are zero and not left from
  // an earlier round.
  std::memset(value, 0, 32);
  const int32 size = NumTypeSize(numType);
  const int32 pick = int32(rng() % 8);
  if (NumTypeClass(numType) >= kNumClassFloat) {
    static const long double kSpecial[] = {0, -0.0L, 1e300L, -1e-300L, 123456789.125L, 0.5L,
                                           std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // Half the picks take a special value; the rest scale a random signed 32-bit integer by 2 to a
    // power from -200 to 199.
    long double re = pick < 4 ? kSpecial[rng() % 8] : std::ldexp((long double)(int32(rng())), int32(rng() % 400) - 200);
    long double im = std::ldexp((long double)(int32(rng())), int32(rng() % 80) - 40);
    StoreExtendedAs(numType, value, re, im);
    return;
  }
  if (pick == 0) {
    std::memset(value, 0xFF, size_t(size));  // -1, or the largest unsigned
  } else if (pick == 1) {
    std::memset(value, 0, size_t(size));
    // The last byte is the highest one on a little-endian machine: an int16 of 00 80 is -32768.
    value[size - 1] = 0x80;  // the most negative signed value
  } else if (pick == 2) {
    std::memset(value, 0xFF, size_t(size));
    value[size - 1] = 0x7F;  // the largest signed value
  } else {
    for (int32 i = 0; i < size; ++i) value[i] = uInt8(rng());
  }
}

// Builds a percent sign, each flag with a chance of about one in three, an optional width up to
// 39, an optional precision up to 69 after a point or an underscore, and one letter, such as
// %-012_5f.
std::string RandomConversion(std::mt19937 &rng) {
  static const char kLetters[] = "bdefgopuxs";
  static const char kFlags[] = "-+^0#";
  std::string c = "%";
  for (int32 i = 0; i < 5; ++i)
    if (rng() % 3 == 0) c += kFlags[i];
  if (rng() % 2) c += std::to_string(rng() % 40);
  if (rng() % 2) c += (rng() % 2 ? "." : "_") + std::to_string(rng() % 70);
  c += kLetters[rng() % 10];
  return c;
}

TEST_F(FormatTest, RandomFormatsStayWithinThePreflight) {
  // A fixed seed repeats the same formats and values, so a failing round can be run again.
  std::mt19937 rng(20261213);
  for (int32 round = 0; round < 4000; ++round) {
    const int32 numType = 1 + int32(rng() % 14);
    alignas(8) uInt8 value[32];
    RandomValue(rng, numType, value);
    const std::string format = "<" + RandomConversion(rng) + ">";
    Args args;
    args.Add(types_.Num(uint8_t(numType)), value);
    const FormatValues values = FormatValues::Block(1, args.Block());
    const auto *bytes = reinterpret_cast<const uInt8 *>(format.data());
    // The preflight gives the largest length the text may take; the round then formats the same
    // value into a sink of just that size.
    const int32 bound = FormatPreflight(values, bytes, int32(format.size()), false);
    ASSERT_GE(bound, 0) << format;
    // Exactly the bound's room: a longer text would stop with error 4.
    std::vector<uInt8> buffer(size_t(bound) + 1);
    MemByteStream sink(buffer.data(), bound);
    MgErr err = kErrNone;
    const int32 written = FormatToSink(values, bytes, int32(format.size()), &sink, false, &err);
    ASSERT_GE(written, 0) << format << " type " << numType << " bound " << bound;
    EXPECT_EQ(err, kErrNone);
  }
}

TEST_F(FormatTest, RandomIntegersAndStringsReadBackWhatWasWritten) {
  std::mt19937 rng(7);
  for (int32 round = 0; round < 2000; ++round) {
    const int32 numType = 1 + int32(rng() % 8);
    alignas(8) uInt8 value[32], back[32];
    RandomValue(rng, numType, value);
    const bool isUnsigned = NumTypeClass(numType) == kNumClassUnsigned;
    // Signed types are tried with d alone, where the sign is part of the text; unsigned ones also
    // go through hexadecimal, octal and binary.
    const char letter = isUnsigned ? "duxob"[rng() % 5] : 'd';
    const std::string format = std::string("%") + letter;
    Args args;
    args.Add(types_.Num(uint8_t(numType)), value);
    const std::string text = Format(format, args);

    // The fill shows up in the comparison if the scan stores nothing or fewer bytes than the type
    // has.
    std::memset(back, 0xAB, sizeof back);
    Args out;
    out.Add(types_.Num(uint8_t(numType)), back);
    LStrHandle fmt = fmt_test::NewLStr(format), in = fmt_test::NewLStr(text);
    ASSERT_EQ(ScanFromString(0, fmt, in, nullptr, 0, nullptr, 1, nullptr, out.Block()), 0) << text;
    EXPECT_EQ(std::memcmp(value, back, size_t(NumTypeSize(numType))), 0) << format << " " << text;
    fmt_test::Dispose(&fmt);
    fmt_test::Dispose(&in);
  }
  for (int32 round = 0; round < 500; ++round) {
    std::string word;
    // The characters run from 0x21 to 0x7E (0x21 + 93). %s stops at white space, so a blank in the
    // word would bring back just its first part.
    for (int32 n = 1 + int32(rng() % 40); n > 0; --n) word += char(0x21 + rng() % 0x5E);  // no white space
    Args args;
    args.Add(types_.String(), Keep(word));
    const std::string text = Format("%s", args);
    LStrHandle *read = Keep("");
    Args out;
    out.Add(types_.String(), read);
    LStrHandle fmt = fmt_test::NewLStr("%s"), in = fmt_test::NewLStr(text);
    ASSERT_EQ(ScanFromString(0, fmt, in, nullptr, 0, nullptr, 1, nullptr, out.Block()), 0);
    EXPECT_EQ(fmt_test::Text(*read), word);
    fmt_test::Dispose(&fmt);
    fmt_test::Dispose(&in);
  }
}

}  // namespace
