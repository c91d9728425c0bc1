// Concatenated Pascal-string lists and padded long-string lists.
#include <cstring>
#include <vector>

#include "tests/manager/strings/strings_fixture.h"
#include "zr/memory.h"

namespace {

// Checks lists of Pascal strings packed into one resizable handle: a 4-byte count, then the
// strings back to back, each a length byte and its characters. A test starts from the empty list
// in list_, edits it through the CPStr calls and reads it back with Items(), which decodes the
// bytes itself rather than through the code under test. Handle sizes are checked too, so leftover
// or missing bytes show up. The last test covers another layout, with 4-byte lengths and padded
// text.
class StringListTest : public StringsTest {
 protected:
  void SetUp() override {
    // Must run first: it brings up the memory zones that handles come from.
    StringsTest::SetUp();
    list_ = AZNewHandle(0);
    ASSERT_NE(list_, nullptr);
    ASSERT_EQ(CPStrMakeEmpty(list_), 0);
  }
  void TearDown() override {
    AZDisposeHandle(list_);
    StringsTest::TearDown();
  }
  void Add(std::initializer_list<const char *> items) {
    // The huge index is clamped to the end, so items keep their order. A failed assert leaves only
    // Add, not the calling test.
    for (const char *s : items) ASSERT_EQ(CPStrInsert(list_, PBuf(s).p(), 0x7FFFFFFF), 0);
  }
  std::vector<std::string> Items() {
    std::vector<std::string> out;
    int32 count;
    memcpy(&count, *list_, 4);
    const uInt8 *p = *list_ + 4;
    // Each step skips the length byte and the text, so "one" takes 4 bytes and an empty string 1.
    for (int32 i = 0; i < count; ++i, p += 1 + p[0]) out.emplace_back(reinterpret_cast<const char *>(p + 1), p[0]);
    return out;
  }
  // Turns a null result into a readable mismatch instead of a crash.
  static std::string Str(ConstPStr p) { return p ? std::string(reinterpret_cast<const char *>(p + 1), p[0]) : "<null>"; }

  UHandle list_ = nullptr;
};

using List = std::vector<std::string>;

TEST_F(StringListTest, EmptyListsAndSize) {
  EXPECT_EQ(AZGetHandleSize(list_), 4);
  EXPECT_EQ(CPStrSize(*list_), 4);
  EXPECT_EQ(CPStrIndex(list_, 0), nullptr);  // no string to point at
  // With no element to clamp to, remove and replace report 1.
  EXPECT_EQ(CPStrRemove(list_, 0), 1);
  EXPECT_EQ(CPStrReplace(list_, PBuf("x").p(), 0), 1);
  ASSERT_EQ(CPStrMakeOneEmpty(list_), 0);
  EXPECT_EQ(AZGetHandleSize(list_), 5);
  EXPECT_EQ(Items(), List{""});
  EXPECT_EQ(CPStrMakeEmpty(nullptr), 1);
  EXPECT_EQ(CPStrMakeOneEmpty(nullptr), 1);
}

TEST_F(StringListTest, IndexIsClamped) {
  Add({"one", "two", "three"});
  EXPECT_EQ(CPStrSize(*list_), 4 + 4 + 4 + 6);
  EXPECT_EQ(AZGetHandleSize(list_), 18);
  EXPECT_EQ(Str(CPStrIndex(list_, 1)), "two");
  EXPECT_EQ(Str(CPStrIndex(list_, 99)), "three");
  EXPECT_EQ(Str(CPStrIndex(list_, -5)), "one");
}

TEST_F(StringListTest, InsertClampsAndSetsTheExactSize) {
  Add({"a", "b", "c"});
  ASSERT_EQ(CPStrInsert(list_, PBuf("end").p(), 99), 0);
  // A negative index means the front, so index 2 below then falls between "a" and "b".
  ASSERT_EQ(CPStrInsert(list_, PBuf("start").p(), -3), 0);
  ASSERT_EQ(CPStrInsert(list_, PBuf("mid").p(), 2), 0);
  EXPECT_EQ(Items(), (List{"start", "a", "mid", "b", "c", "end"}));
  EXPECT_EQ(AZGetHandleSize(list_), CPStrSize(*list_));

  // A string of the list itself can be inserted although the list moves.
  ASSERT_EQ(CPStrInsert(list_, CPStrIndex(list_, 0), 99), 0);
  EXPECT_EQ(Str(CPStrIndex(list_, 99)), "start");
}

TEST_F(StringListTest, InsertKeepSizeOnlyGrows) {
  ASSERT_EQ(AZSetHandleSize(list_, 100), 0);
  // Only 8 bytes are needed, and false keeps the spare room; true below trims to the exact 11.
  ASSERT_EQ(CPStrInsertKeepSize(list_, PBuf("abc").p(), 0, false), 0);
  EXPECT_EQ(AZGetHandleSize(list_), 100);
  ASSERT_EQ(CPStrInsertKeepSize(list_, PBuf("de").p(), 5, true), 0);
  EXPECT_EQ(AZGetHandleSize(list_), 4 + 4 + 3);
  EXPECT_EQ(Items(), (List{"abc", "de"}));
  // False still grows the handle when the 13 bytes needed exceed the 11 present.
  ASSERT_EQ(CPStrInsertKeepSize(list_, PBuf("f").p(), 5, false), 0);
  EXPECT_EQ(AZGetHandleSize(list_), 4 + 4 + 3 + 2);
}

TEST_F(StringListTest, RemoveAndReplace) {
  Add({"alpha", "beta", "gamma"});
  ASSERT_EQ(CPStrRemove(list_, 99), 0);
  EXPECT_EQ(Items(), (List{"alpha", "beta"}));
  EXPECT_EQ(AZGetHandleSize(list_), CPStrSize(*list_));

  // Replacing 6 bytes with 21 must shift "beta" up; the next replace shifts it back down.
  ASSERT_EQ(CPStrReplace(list_, PBuf("a much longer string").p(), -1), 0);
  EXPECT_EQ(Items(), (List{"a much longer string", "beta"}));
  EXPECT_EQ(AZGetHandleSize(list_), CPStrSize(*list_));
  ASSERT_EQ(CPStrReplace(list_, PBuf("z").p(), 0), 0);
  EXPECT_EQ(Items(), (List{"z", "beta"}));
  EXPECT_EQ(AZGetHandleSize(list_), CPStrSize(*list_));
  ASSERT_EQ(CPStrReplace(list_, PBuf("BETA").p(), 1), 0);
  EXPECT_EQ(Items(), (List{"z", "BETA"}));
  // Growing element 0 from 2 to 5 bytes moves the source string while it is being copied.
  ASSERT_EQ(CPStrReplace(list_, CPStrIndex(list_, 1), 0), 0);  // from the list itself
  EXPECT_EQ(Items(), (List{"BETA", "BETA"}));
}

TEST_F(StringListTest, SearchWithTheCallersCompare) {
  Add({"Red", "Green", "Blue"});
  EXPECT_EQ(CPStrSearch(list_, PBuf("Blue").p(), PStrCmp), 2);
  EXPECT_EQ(CPStrSearch(list_, PBuf("green").p(), PStrCmp), -1);
  EXPECT_EQ(CPStrSearch(list_, PBuf("green").p(), PStrCaseCmp), 1);
}

TEST_F(StringListTest, CompareLists) {
  Add({"a", "b"});
  UHandle other = AZNewHandle(0);
  ASSERT_EQ(CPStrMakeEmpty(other), 0);
  ASSERT_EQ(CPStrInsert(other, PBuf("a").p(), 9), 0);
  EXPECT_EQ(CPStrCmp(*list_, *other), 1);  // count a minus count b
  EXPECT_FALSE(CPStrEqual(*list_, *other));
  ASSERT_EQ(CPStrInsert(other, PBuf("b").p(), 9), 0);
  EXPECT_EQ(CPStrCmp(*list_, *other), 0);
  EXPECT_TRUE(CPStrEqual(*list_, *other));
  ASSERT_EQ(CPStrReplace(other, PBuf("c").p(), 1), 0);
  // Counts and first strings match, so the second pair decides: 98 - 99 = -1.
  EXPECT_EQ(CPStrCmp(*list_, *other), 'b' - 'c');
  AZDisposeHandle(other);
}

TEST_F(StringListTest, NullListsAreProgrammingErrors) {
  EXPECT_DEATH(CPStrIndex(nullptr, 0), "CPStrIndex");
  EXPECT_DEATH((void)CPStrInsert(list_, nullptr, 0), "CPStrInsert");
  EXPECT_DEATH(CPStrSize(nullptr), "CPStrSize");
}

TEST_F(StringListTest, PaddedLongStringList) {
  // {count 3, "ab" padded to 4, "" , "hello" padded to 8}
  alignas(4) uInt8 list[] = {3, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0,
                             5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0};
  auto text = [](LStrPtr l) { return std::string(reinterpret_cast<char *>(LStrBuf(l)), size_t(LStrLen(l))); };
  // Elements start at offsets 4, 12 and 16; an empty string occupies just its 4-byte length.
  EXPECT_EQ(text(PaddedLStrListElt(list, 0)), "ab");
  EXPECT_EQ(text(PaddedLStrListElt(list, 1)), "");
  EXPECT_EQ(text(PaddedLStrListElt(list, 2)), "hello");
  EXPECT_EQ(text(PaddedLStrListElt(list, 7)), "hello");
  EXPECT_EQ(text(PaddedLStrListElt(list, -1)), "ab");
  alignas(4) uInt8 empty[4] = {};
  // A zero count gives null, as clamping has no element to land on.
  EXPECT_EQ(PaddedLStrListElt(empty, 0), nullptr);
  EXPECT_DEATH(PaddedLStrListElt(nullptr, 0), "invalid buf");
}

}  // namespace
