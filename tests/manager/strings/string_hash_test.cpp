// Hashing Pascal strings.
#include "tests/manager/strings/strings_fixture.h"

namespace {

using StringHashTest = StringsTest;

// The ELF hash as it is usually written, for comparison.
uInt32 ElfHash(const std::string &s) {
  uInt32 h = 0;
  for (unsigned char c : s) {
    h = (h << 4) + c;
    uInt32 g = h & 0xF0000000u;
    if (g) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

TEST_F(StringHashTest, KnownValues) {
  EXPECT_EQ(PStrHash(PBuf("").p(), false), 0u);
  EXPECT_EQ(PStrHash(PBuf("").p(), true), 0u);
  EXPECT_EQ(PStrHash(nullptr, true), 0u);
  EXPECT_EQ(PStrHash(PBuf("A").p(), false), 0x41u);
  EXPECT_EQ(PStrHash(PBuf("AB").p(), false), 0x452u);
  // Long enough for the top bits to fold back in.
  for (const char *s : {"abcdefgh", "ReallyLongResourceName", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"})
    EXPECT_EQ(PStrHash(PBuf(s).p(), false), ElfHash(s)) << s;
  EXPECT_LT(PStrHash(PBuf(std::string(255, '\xFF')).p(), false), 0x10000000u);
}

TEST_F(StringHashTest, UpperCaseFlagFoldsCaseInTheCodePage) {
  PBuf lower("caf\xE9.vi"), upper("CAF\xC9.VI");
  EXPECT_NE(PStrHash(lower.p(), false), PStrHash(upper.p(), false));
  EXPECT_EQ(PStrHash(lower.p(), true), PStrHash(upper.p(), true));
  EXPECT_EQ(PStrHash(lower.p(), true), ElfHash("CAF\xC9.VI"));
  EXPECT_EQ(lower.str(), "caf\xE9.vi");  // the string itself is not changed
}

}  // namespace
