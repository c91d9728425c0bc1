// NUL-terminated strings: copying and the comparison table.
#include <cstring>

#include "tests/manager/strings/strings_fixture.h"

namespace {

using CStringTest = StringsTest;

TEST_F(CStringTest, LengthCopyAndAppend) {
  char buf[32];
  EXPECT_EQ(StrLen(""), 0);
  EXPECT_EQ(StrCpy(buf, "abc"), buf);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(StrCat(buf, "de"), 5);
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EQ(StrCat(buf, ""), 5);
}

TEST_F(CStringTest, StrNCpyPadsOrLeavesNoNul) {
  char buf[8];
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(StrNCpy(buf, "ab", 6), buf);
  EXPECT_EQ(std::string(buf, 8), std::string("ab\0\0\0\0xx", 8));

  memset(buf, 'x', sizeof buf);
  StrNCpy(buf, "abcd", 4);
  EXPECT_EQ(std::string(buf, 8), "abcdxxxx");  // n bytes copied, no NUL

  memset(buf, 'x', sizeof buf);
  StrNCpy(buf, "abc", 0);
  EXPECT_EQ(std::string(buf, 8), "xxxxxxxx");
}

int Sign(int32 v) { return (v > 0) - (v < 0); }

TEST_F(CStringTest, ComparisonTable) {
  struct Case {
    const char *a, *b;
    int32 strCmp;      // exact
    int caseCmpSign;   // StrCaseCmp
    int nCaseCmpSign;  // StrNCaseCmp over 10 bytes
  } cases[] = {
      {"abc", "abc", 0, 0, 0},
      {"ab", "abc", -'c', -1, -1},  // a ends first: minus b's byte
      {"abc", "ab", 1, 1, 1},       // b ends first: 1
      {"", "", 0, 0, 0},
      {"abd", "abc", 1, 1, 1},
      {"ABC", "abc", 'A' - 'a', 0, 0},
      {"Zebra", "apple", 'Z' - 'a', 1, 1},
      // 0xE9 against 'a': a signed byte sorts before ASCII and is not
      // folded; an unsigned one is folded and sorts after.
      {"\xE9t\xE9", "abc", 0xE9 - 'a', -1, 1},
      {"\xC9", "\xE9", 0xC9 - 0xE9, -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(StrCmp(c.a, c.b), c.strCmp);
    EXPECT_EQ(bool(StrEqual(c.a, c.b)), c.strCmp == 0);
    EXPECT_EQ(StrNCmp(c.a, c.b, 10), c.strCmp);
    EXPECT_EQ(Sign(StrCaseCmp(c.a, c.b)), c.caseCmpSign);
    EXPECT_EQ(Sign(StrNCaseCmp2(c.a, c.b, 10)), c.caseCmpSign);
    EXPECT_EQ(Sign(StrNCaseCmp(c.a, c.b, 10)), c.nCaseCmpSign);
    EXPECT_EQ(bool(StrNCaseEqual(c.a, c.b, 10)), c.nCaseCmpSign == 0);
  }
}

TEST_F(CStringTest, ExactResultsWhereOneStringEnds) {
  EXPECT_EQ(StrNCaseCmp("ab", "abX", 5), -'X');  // minus b's byte, not folded
  EXPECT_EQ(StrNCaseCmp("abX", "ab", 5), 1);
  EXPECT_EQ(StrCaseCmp("ab", "abX"), -'x');  // both folded
  EXPECT_EQ(StrNCaseCmp("ABC", "abd", 5), 'c' - 'd');
  EXPECT_EQ(StrCaseCmp("\xE9", "a"), -23 - 'a');
}

TEST_F(CStringTest, CountedComparisonsStopAfterN) {
  EXPECT_EQ(StrNCmp("abcX", "abcY", 3), 0);
  EXPECT_EQ(StrNCmp("abcX", "abcY", 0), 0);
  EXPECT_TRUE(StrNEqual("abcX", "abcY", 3));
  EXPECT_FALSE(StrNEqual("abcX", "abcY", 4));
  EXPECT_EQ(StrNCaseCmp2("ABcX", "abcY", 3), 0);
  EXPECT_EQ(StrNCaseCmp2("a", "b", 0), 0);
  EXPECT_EQ(StrNCaseCmp2("ab", "AB", 10), 0);  // NUL reached in both
  EXPECT_EQ(StrNCaseCmp("ABcX", "abcY", 3), 0);
}

TEST_F(CStringTest, BlockCmpComparesUnsignedBytesPastNul) {
  EXPECT_EQ(BlockCmp("a\0b", "a\0b", 3), 0);
  EXPECT_EQ(BlockCmp("a\0b", "a\0c", 3), 'b' - 'c');
  EXPECT_EQ(BlockCmp("\xFF", "\x01", 1), 0xFE);
  EXPECT_EQ(BlockCmp("x", "y", 0), 0);
}

}  // namespace
