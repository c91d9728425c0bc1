// Long-string handles: building, appending and comparing.
#include "tests/manager/strings/strings_fixture.h"
#include "zr/memory.h"

namespace {

using LongStringTest = StringsTest;

// Exercises long strings, which are a 4-byte count followed by the text, through calls that build,
// append to and compare them. Much of the checking is of the handle size against 4 plus the count,
// since some calls fit the block exactly and others leave spare room. Handles come from two zones,
// DS and AZ, and each has to be measured and disposed by the calls of its own zone. U only recasts
// a string handle to the type those memory calls take.
UHandle U(LStrHandle h) { return reinterpret_cast<UHandle>(h); }

TEST_F(LongStringTest, FromPtrCreatesResizesAndDisposes) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, 5, "hello"), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(DSIsHandle(U(h)));
  EXPECT_EQ(LStrText(h), "hello");
  EXPECT_EQ(DSGetHandleSize(U(h)), 9);

  EXPECT_EQ(LStrFromPtr(&h, 2, "hi"), 0);  // the held handle is resized
  EXPECT_EQ(LStrText(h), "hi");
  EXPECT_EQ(DSGetHandleSize(U(h)), 6);

  // Bytes taken from the handle itself survive its resizing.
  EXPECT_EQ(LStrFromPtr(&h, 1, LStrBuf(*h) + 1), 0);
  EXPECT_EQ(LStrText(h), "i");

  // A length of zero disposes the handle and sets the variable to null, so the test has nothing
  // left to free. A null source does the same even with a length of 3, and here it finds the
  // variable already null.
  EXPECT_EQ(LStrFromPtr(&h, 0, "x"), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(LStrFromPtr(&h, 3, nullptr), 0);
  EXPECT_EQ(h, nullptr);
  // With no variable to store the handle in, the call reports 1.
  EXPECT_EQ(LStrFromPtr(nullptr, 3, "abc"), 1);
}

TEST_F(LongStringTest, CopyPStrToDSLStrKeepsEmptyStrings) {
  LStrHandle h = nullptr;
  PBuf empty(""), word("word");
  EXPECT_EQ(CopyPStrToDSLStr(empty.p(), &h), 0);
  // Unlike LStrFromPtr with a zero length, an empty source here still yields a handle, with a
  // count of 0.
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LStrLen(*h), 0);
  EXPECT_EQ(CopyPStrToDSLStr(word.p(), &h), 0);
  EXPECT_EQ(LStrText(h), "word");
  DSDisposeHandle(U(h));
}

TEST_F(LongStringTest, CatCStrMakesAHandleOfTheAskedZone) {
  LStrHandle az = nullptr, ds = nullptr;
  EXPECT_EQ(LStrHandleCatCStr(&az, "abc", true), 0);
  EXPECT_EQ(LStrHandleCatCStr(&ds, "abc", false), 0);
  EXPECT_TRUE(AZIsHandle(U(az)));
  EXPECT_TRUE(DSIsHandle(U(ds)));
  EXPECT_EQ(LStrHandleCatCStr(&az, "def", true), 0);
  EXPECT_EQ(LStrText(az), "abcdef");
  // The size is 4 for the count plus 6 for the text. Appending a null C string afterwards succeeds
  // and changes nothing.
  EXPECT_EQ(AZGetHandleSize(U(az)), 10);
  EXPECT_EQ(LStrHandleCatCStr(&az, nullptr, true), 0);
  EXPECT_EQ(LStrText(az), "abcdef");
  AZDisposeHandle(U(az));
  DSDisposeHandle(U(ds));
}

TEST_F(LongStringTest, AppendGrowsOnlyWhenNeededAndCatSetsTheExactSize) {
  LStrHandle h = NewLStr("ab");
  // The block is made far larger than its 6 used bytes, so that the append has room and must leave
  // the size at 64. LStrHandleCat then cuts it to 4 + 6 = 10.
  ASSERT_EQ(DSSetHandleSize(U(h), 64), 0);
  LStrHandle tail = NewLStr("cd");
  EXPECT_EQ(LStrHandleAppend(h, *tail), 0);
  EXPECT_EQ(LStrText(h), "abcd");
  EXPECT_EQ(DSGetHandleSize(U(h)), 64);
  EXPECT_EQ(LStrHandleCat(h, *tail), 0);
  EXPECT_EQ(LStrText(h), "abcdcd");
  EXPECT_EQ(DSGetHandleSize(U(h)), 10);
  // The block has 10 bytes and needs 4 + 12 = 16, so it must grow while the source lies inside it.
  // The text has to come out doubled even if the block moves.
  EXPECT_EQ(LStrHandleAppend(h, *h), 0);  // appending a string to itself
  EXPECT_EQ(LStrText(h), "abcdcdabcdcd");
  EXPECT_EQ(LStrHandleCat(h, nullptr), 0);
  EXPECT_EQ(LStrText(h), "abcdcdabcdcd");
  DSDisposeHandle(U(h));
  DSDisposeHandle(U(tail));

  LStrHandle az = nullptr;
  ASSERT_EQ(LStrHandleCatCStr(&az, "x", true), 0);
  LStrHandle y = NewLStr("yz");
  EXPECT_EQ(AZLStrHandleAppend(az, *y), 0);
  EXPECT_EQ(AZLStrHandleCat(az, *y), 0);
  EXPECT_EQ(LStrText(az), "xyzyz");
  EXPECT_EQ(AZGetHandleSize(U(az)), 9);
  AZDisposeHandle(U(az));
  DSDisposeHandle(U(y));
}

TEST_F(LongStringTest, AppendNul) {
  LStrHandle h = NewLStr("ab");
  EXPECT_EQ(LStrAppendNul(h, false), 0);
  // The NUL is counted as text: the count goes from 2 to 3 and the size to 4 + 3 = 7.
  EXPECT_EQ(LStrText(h), std::string("ab\0", 3));
  EXPECT_EQ(DSGetHandleSize(U(h)), 7);
  DSDisposeHandle(U(h));
}

TEST_F(LongStringTest, NullHandlesAreProgrammingErrors) {
  EXPECT_DEATH((void)LStrHandleAppend(nullptr, nullptr), "NULL handle in LStrHandleAppend");
  EXPECT_DEATH((void)LStrAppendNul(nullptr, true), "NULL handle in LStrAppendNul");
}

// Reduces a result to -1, 0 or 1, because the table fixes just the sign of the case-blind
// comparisons.
int LongStringSign(int32 v) { return (v > 0) - (v < 0); }

TEST_F(LongStringTest, ComparisonTableWithNullRules) {
  // These strings are laid out by hand in plain buffers, aligned for the 32-bit count. The bytes
  // 1, 0, 0, 0 are a count of 1 in little-endian order.
  alignas(4) uInt8 emptyBuf[4] = {}, oneBuf[5] = {1, 0, 0, 0, 'a'};
  const LStr *empty = reinterpret_cast<LStr *>(emptyBuf), *one = reinterpret_cast<LStr *>(oneBuf);
  EXPECT_EQ(LStrCmp(nullptr, empty), 0);
  EXPECT_EQ(LStrCmp(nullptr, one), -1);
  EXPECT_EQ(LStrCmp(one, nullptr), 1);
  EXPECT_EQ(LStrCmp(nullptr, nullptr), 0);
  EXPECT_EQ(LStrCmp(one, one), 0);
  EXPECT_TRUE(LStrEqual(nullptr, empty));
  EXPECT_FALSE(LStrEqual(nullptr, one));
  EXPECT_EQ(LStrCaseCmp(nullptr, one), -1);

  // The cmp column is an exact value: the difference of the first unequal bytes, or of the counts
  // when one text begins the other. "ABC" against "abc" gives 65 - 97 = -32, and "ab" against
  // "abc" gives 2 - 3 = -1. The E9 and C9 row gives 233 - 201 = 32, so bytes compare as unsigned,
  // and the two count as one letter when case is ignored.
  struct Case {
    std::string a, b;
    int32 cmp;
    int caseCmp;
  } cases[] = {{"abc", "abc", 0, 0},  {"ab", "abc", -1, -1},  {"abd", "abc", 1, 1},
               {"ABC", "abc", -32, 0}, {"\xE9", "\xC9", 32, 0}, {"b", "A", 'b' - 'A', 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    LStrHandle a = NewLStr(c.a), b = NewLStr(c.b);
    EXPECT_EQ(LStrCmp(*a, *b), c.cmp);
    EXPECT_EQ(bool(LStrEqual(*a, *b)), c.cmp == 0);
    EXPECT_EQ(LongStringSign(LStrCaseCmp(*a, *b)), c.caseCmp);
    EXPECT_EQ(LStrHandleCmp(a, b), c.cmp);
    EXPECT_EQ(bool(LStrHandleEqual(a, b)), c.cmp == 0);
    EXPECT_EQ(LongStringSign(LStrHandleCaseCmp(a, b)), c.caseCmp);
    const uInt8 *pa = reinterpret_cast<const uInt8 *>(c.a.data()), *pb = reinterpret_cast<const uInt8 *>(c.b.data());
    EXPECT_EQ(LStrBufCmp(pa, int32(c.a.size()), pb, int32(c.b.size())), c.cmp);
    EXPECT_EQ(LongStringSign(LStrBufCaseCmp(pa, int32(c.a.size()), pb, int32(c.b.size()))), c.caseCmp);
    DSDisposeHandle(U(a));
    DSDisposeHandle(U(b));
  }
}

TEST_F(LongStringTest, HandleComparisonsCountNullAsEmpty) {
  // Four cleared bytes are a complete empty string: a count of 0 and no text.
  LStrHandle empty = reinterpret_cast<LStrHandle>(DSNewHClr(4)), abc = NewLStr("abc");
  EXPECT_EQ(LStrHandleCmp(nullptr, empty), 0);
  EXPECT_TRUE(LStrHandleEqual(nullptr, empty));
  EXPECT_EQ(LStrHandleCmp(nullptr, abc), -3);  // count a minus count b
  EXPECT_EQ(LStrHandleCaseCmp(abc, empty), 3);
  EXPECT_FALSE(LStrHandleEqual(abc, nullptr));
  DSDisposeHandle(U(empty));
  DSDisposeHandle(U(abc));
}

}  // namespace
