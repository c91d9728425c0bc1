// Display-format codes: from and to format strings over every family, the
// precision and family setters, and integer text by radix.
#include <gtest/gtest.h>

#include <string>

#include "manager/format/format_internal.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/numeric.h"

namespace {
int32 FromText(const std::string &format) {
  return KCode(reinterpret_cast<const uInt8 *>(format.data()), int32(format.size())).Value();
}

class KCodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void TearDown() override {
    if (out_) DSDisposeHandle(UHandle(out_));
  }
  std::string ToText(int32 k) {
    KCode(k).ToFormatHandle(&out_);
    return out_ ? std::string(reinterpret_cast<const char *>(LStrBuf(*out_)), (*out_)->cnt) : "";
  }
  LStrHandle out_ = nullptr;
};

struct FormatCase {
  const char *format;
  int32 k;
};

TEST_F(KCodeTest, FromFormatTable) {
  const FormatCase cases[] = {
      {"%.2f", -2},
      {"%f", -6},  // default precision 6
      {"%.99f", -63},
      {"%.3e", 4},
      {"%_5g", 6},
      {"%.99e", 63},
      {"%^.3e", 134},
      {"%^e", 137},
      {"%.1p", 101},
      {"%.40p", 130},
      {"%x", 66},
      {"%#h", 66},
      {"%d", 64},
      {"%u", 65},
      {"%o", 67},
      {"%b", 68},
      {"%.3t", 203},
      // Precisions past a family's range are held to it (they overflowed,
      // and a relative time of 100 digits or more read as an absolute time).
      {"%.2147483647e", 63},
      {"%.2147483647p", 130},
      {"%^.2147483647e", 162},
      {"%^.40e", 162},
      {"%.2147483647t", 299},
      {"%.100t", 299},
      {"%<%H:%M:%S%3u>T", 512 + 0x70 + 3},
      {"%<%m/%d/%Y>T", 512 + 0xA80},
      {"%<%I:%M %p>T", 512 + 0x10},
      {"%<%X%2u %x>T", 512 + 0x3090 + 2},
      {"%<%c>T", 512 + 0x3000},
      {"%<%A %#d %B>T", 512 + 0x80},
      {"%T", 512},
      {"%<%H:%M:%S%4u>t", 204},
      {"Value: %.2f V", -2},  // literal text around the code still gives the code
      {"%.1e then %.5f", 2},  // only the first code counts
      {"no code", -2},
      {"", -2},
  };
  for (const FormatCase &c : cases) EXPECT_EQ(FromText(c.format), c.k) << c.format;
}

TEST_F(KCodeTest, ToFormatTable) {
  const FormatCase cases[] = {
      {"%.3f", -3},
      {"%.0f", 0},
      {"%.3e", 4},
      {"%^.2e", 133},
      {"%.2p", 102},
      {"%.0x", 66},
      {"%.0d", 64},
      {"%.0b", 68},
      {"%<%H:%M:%S%3u>t", 203},
      {"%<%H:%M:%S%3u>T", 512 + 0x70 + 3},
      {"%<%m/%d/%Y>T", 512 + 0xA80},
      {"%<%I:%M %p>T", 512 + 0x10},
      {"%<%I:%M:%S%2u %p>T", 512 + 0x50 + 2},
      {"%<%X%3u>T", 512 + 0x1010 + 3},
      {"%<%H:%M\n%x>T", 512 + 0x30 + 0x2080},
      {"%<%d/%m/%y>T", 512 + 0x380},
      {"%<%Y/%m/%d>T", 512 + 0xE80},
      {"%<%m/%d>T", 512 + 0x80},
      {"%<>T", 512},
      {"%<>T", 512 + 0x1000 + 0x2000},  // locale bits without time or date write nothing
      {"%.0f", 300},                    // a bad code behaves as fixed
  };
  for (const FormatCase &c : cases) EXPECT_EQ(ToText(c.k), c.format) << c.k;
}

// Every family: the format string written for k reads back as k.
TEST_F(KCodeTest, RoundTripOverEveryFamily) {
  const int32 codes[] = {0,   -3,  -63, 1,   4,   63,  64,  65,  66,  67,  68,
                         100, 102, 130, 131, 133, 162, 200, 203, 299, 512, 512 + 0x10,
                         512 + 0x30, 512 + 0x70 + 3, 512 + 0x50 + 9, 512 + 0x1010 + 3, 512 + 0x80,
                         512 + 0x280, 512 + 0xA80, 512 + 0x2080, 512 + 0x30 + 0xA80, 512 + 0x1010 + 0x2080};
  for (int32 k : codes) {
    const std::string format = ToText(k);
    EXPECT_EQ(FromText(format), k) << k << " " << format;
    EXPECT_EQ(KCode(FromText(format)).Family(), KCode(k).Family()) << k;
  }
  // Polar codes have no letter of their own: they read back as fixed.
  EXPECT_EQ(FromText(ToText(-65)), -35);
  EXPECT_EQ(FromText(ToText(-100)), 0);
}

struct SetCase {
  int32 k;
  int32 argument;
  int32 expected;
};

TEST_F(KCodeTest, SetPrecTable) {
  const SetCase cases[] = {
      {-2, 5, -5},      {-2, 64, 0},      {1, 70, 63},      {4, 0, 1},         {66, 5, 66},
      {131, 5, 136},    {131, 40, 162},   {100, 29, 129},   {100, 30, 130},    {200, 98, 298},
      {200, 99, 299},   {-100, 36, -64},  {-100, 37, -100}, {-100, 3, -97},    {-2, -1, 0},  // 0xFFFF
      {512 + 0x73, 9, 512 + 0x79},         {512 + 0x73, 16, 512 + 0x73},
      // Bits that need the time or the date shown are dropped without it.
      {512 + 0x1040 + 0x2200 + 0x80, 2, 512 + 0x2280 + 2},
      {512 + 0x1050 + 0xD00, 0, 512 + 0x1050 + 0xD00},
  };
  for (const SetCase &c : cases) {
    KCode code(c.k);
    code.SetPrec(c.argument);
    EXPECT_EQ(code.Value(), c.expected) << c.k << " prec " << c.argument;
  }
}

TEST_F(KCodeTest, SetFormatTable) {
  const SetCase cases[] = {
      {-3, 1, 4},      {4, 0, -3},      {-3, 131, 134},  {-40, 100, 130},  {-40, 131, 162},
      {66, 0, 0},      {-3, 66, 66},    {-3, 512, 515},  {-3, 200, 203},   {-3, -100, -97},
      {-40, -100, -100}, {300, 0, 0},    {-3, 600, 600},  {-3, 20000, 0},   {-3, 70, 0},
  };
  for (const SetCase &c : cases) {
    KCode code(c.k);
    code.SetFormat(c.argument);
    EXPECT_EQ(code.Value(), c.expected) << c.k << " to " << c.argument;
  }
}

TEST_F(KCodeTest, FamiliesAndPrecisions) {
  EXPECT_EQ(KCode(300).Family(), 0);
  EXPECT_EQ(KCode(-64).Family(), 0);
  EXPECT_EQ(KCode(-65).Family(), -100);
  EXPECT_EQ(KCode(-65).Precision(), 35);
  EXPECT_EQ(KCode(512 + 0xA83).TimeFlags(), 0xA83);
  EXPECT_EQ(KCode(512 + 0xA83).Precision(), 3);
}

TEST_F(KCodeTest, TextToIntegerByRadix) {
  int32 value = 0;
  const uInt8 hex[] = "ff ";
  EXPECT_TRUE(KCode(66).TextToInteger(hex, 3, kNumInt32, &value));
  EXPECT_EQ(value, 255);
  const uInt8 bad[] = "ffz";
  EXPECT_FALSE(KCode(66).TextToInteger(bad, 3, kNumInt32, &value));
  const uInt8 binary[] = " 101";
  uInt8 byte = 0;
  EXPECT_TRUE(KCode(68).TextToInteger(binary, 4, kNumUInt8, &byte));
  EXPECT_EQ(byte, 5);
  const uInt8 empty[] = "  ";
  EXPECT_FALSE(KCode(64).TextToInteger(empty, 2, kNumInt32, &value));
  double real = 0;
  const uInt8 octal[] = "17";
  EXPECT_TRUE(KCode(67).TextToInteger(octal, 2, kNumDouble, &real));
  EXPECT_EQ(real, 15.0);
  EXPECT_FALSE(KCode(64).TextToInteger(octal, 2, 0x50, &value));
}
}  // namespace
