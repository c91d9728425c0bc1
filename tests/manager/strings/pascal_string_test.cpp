// Pascal strings and the conversions between string forms.
#include <cstring>

#include "tests/manager/strings/strings_fixture.h"
#include "zr/fonts.h"
#include "zr/memory.h"

namespace {

using PascalStringTest = StringsTest;

// Checks Pascal strings, which hold a length byte and then at most 255 bytes of text, and their
// conversion to and from C strings, long strings and counted bytes. PBuf supplies the buffers, and
// a buffer is often used again so that a later call has to overwrite what an earlier one left. The
// recurring rule is that text which does not fit is cut at 255 and the call returns the length
// really stored, as when 200 and 200 bytes join to 200 + 55.
TEST_F(PascalStringTest, CopyAndAppendCutAt255) {
  PBuf a(std::string(200, 'a')), b(std::string(200, 'b')), c;
  EXPECT_EQ(PStrCpy(c.p(), a.p()), c.p());
  EXPECT_EQ(c.str(), a.str());
  EXPECT_EQ(PStrCat(a.p(), b.p()), 255);
  EXPECT_EQ(a.str(), std::string(200, 'a') + std::string(55, 'b'));

  PBuf self("abc");
  // Source and destination are one buffer, so the append must go by the length held at the start:
  // 3 + 3 = 6.
  EXPECT_EQ(PStrCat(self.p(), self.p()), 6);
  EXPECT_EQ(self.str(), "abcabc");
}

TEST_F(PascalStringTest, PStrNCpyCountsTheLengthByte) {
  PBuf src("hello"), dst("xxxxxxxx");
  PStrNCpy(dst.p(), src.p(), 4);  // room for the length byte and 3 bytes
  EXPECT_EQ(dst.str(), "hel");
  // A limit beyond the source copies just its 5 bytes, and a limit of 1 leaves room for the length
  // byte alone, giving an empty string.
  PStrNCpy(dst.p(), src.p(), 100);
  EXPECT_EQ(dst.str(), "hello");
  PStrNCpy(dst.p(), src.p(), 1);
  EXPECT_EQ(dst.str(), "");
}

// Case-blind results are checked by sign, so their size is free to vary.
int PascalStringSign(int32 v) { return (v > 0) - (v < 0); }

TEST_F(PascalStringTest, ComparisonTable) {
  struct Case {
    std::string a, b;
    int32 cmp;    // exact
    int caseCmp;  // sign
  } cases[] = {
      {"abc", "abc", 0, 0},   {"ab", "abc", -1, -1},         {"abc", "ab", 1, 1},
      {"", "", 0, 0},         {"abd", "abc", 1, 1},          {"ABC", "abc", 'A' - 'a', 0},
      {"\xC9t\xC9", "\xE9T\xE9", 0xC9 - 0xE9, 0}, {"b", "A", 'b' - 'A', 1},
  };
  for (const Case &c : cases) {
    PBuf a(c.a), b(c.b);
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(PStrCmp(a.p(), b.p()), c.cmp);
    EXPECT_EQ(bool(PStrEqual(a.p(), b.p())), c.cmp == 0);
    EXPECT_EQ(PascalStringSign(PStrCaseCmp(a.p(), b.p())), c.caseCmp);
    EXPECT_EQ(bool(PStrCaseEqual(a.p(), b.p())), c.caseCmp == 0);
    // These two take pointers to string pointers, the form in which a sort over an array of string
    // pointers hands over its elements.
    ConstPStr pa = a.p(), pb = b.p();
    EXPECT_EQ(PPStrCmp(&pa, &pb), c.cmp);
    EXPECT_EQ(PascalStringSign(PPStrCaseCmp(&pa, &pb)), c.caseCmp);
  }
  PBuf same("x");
  EXPECT_EQ(PStrCmp(same.p(), same.p()), 0);
}

TEST_F(PascalStringTest, DupMakesAPointerBlock) {
  PBuf s("copy me");
  PStr copy = PStrDup(s.p());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(PStrEqual(copy, s.p()));
  // The copy is a DS pointer block of its own, and the caller must dispose of it.
  EXPECT_EQ(DSCheckPtr(copy), 0);
  DSDisposePtr(copy);
}

TEST_F(PascalStringTest, CaseFindAndEndsWith) {
  PBuf text("Hello World, hello"), lo("LO"), none("xyz"), empty("");
  // The result is the offset just past the match, not its start: "lo" stands at 3 and 4, so 5
  // comes back. Searching from 4 misses that match and finds the one at 16 and 17, hence 18. An
  // empty pattern matches at once and returns the start offset.
  EXPECT_EQ(PStrCaseFind(text.p(), 0, lo.p()), 5);
  EXPECT_EQ(PStrCaseFind(text.p(), 4, lo.p()), 18);  // the second hello
  EXPECT_EQ(PStrCaseFind(text.p(), 17, lo.p()), -1);
  EXPECT_EQ(PStrCaseFind(text.p(), 0, none.p()), -1);
  EXPECT_EQ(PStrCaseFind(text.p(), 3, empty.p()), 3);
  PBuf overlap("aaab"), aab("AAB");  // restarts one byte after a failed start
  // The try at offset 0 fails on the third byte. The next begins at 1, inside the part already
  // matched, and ends at 4.
  EXPECT_EQ(PStrCaseFind(overlap.p(), 0, aab.p()), 4);

  PBuf name("Report.VI"), accent("CAF\xC9");
  EXPECT_TRUE(PStrEndsWith(name.p(), ".vi"));
  EXPECT_TRUE(PStrEndsWith(name.p(), ""));
  // The suffix has to reach the last byte; ".v" occurs in the name but is followed by one more
  // letter.
  EXPECT_FALSE(PStrEndsWith(name.p(), ".v"));
  EXPECT_FALSE(PStrEndsWith(name.p(), "a longer suffix than the name"));
  EXPECT_TRUE(PStrEndsWith(accent.p(), "caf\xE9"));
}

TEST_F(PascalStringTest, CollapseWhiteSpace) {
  PBuf s("a\r\nb\rc\nd\te\n\r f");
  CollapseWhiteSpace(s.p());
  // CR LF becomes one space, and a lone CR, LF or tab one each. The three spaces before f are LF,
  // CR and the space that was already there.
  EXPECT_EQ(s.str(), "a b c d e   f");  // LF CR is two line ends here
}

TEST_F(PascalStringTest, FitWidthKeepsTheStartAndAnEllipsis) {
  EnsureFontManager();
  // In a fixed-pitch font every byte is as wide as this.
  const FontIndex font = TNewFont(reinterpret_cast<ConstPStr>("\x0FLiberation Mono"), 16, 0, 0);
  TextSize cell;
  TTextSize(reinterpret_cast<const uInt8 *>("x"), 1, font, &cell);
  const int32 w = cell.width;
  ASSERT_GT(w, 0);

  PBuf s("abcdefghij");
  PStrFitWidth(font, 10 * w, s.p());
  EXPECT_EQ(s.str(), "abcdefghij");  // fits
  // Seven cells hold 4 letters and the 3 dots. The next call works on this shortened text, not on
  // the original ten letters.
  PStrFitWidth(font, 7 * w, s.p());
  EXPECT_EQ(s.str(), "abcd...");
  PStrFitWidth(font, 0, s.p());
  EXPECT_EQ(s.str(), "a...");  // never below one byte and the ellipsis

  PBuf tiny("abcd");
  // Four bytes are no longer than one letter and the ellipsis, so shortening would gain nothing
  // and the text stays whole.
  PStrFitWidth(font, 0, tiny.p());
  EXPECT_EQ(tiny.str(), "abcd");

  // A full 255-byte string must not grow past 255 when shortened.
  PBuf full(std::string(255, 'z'));
  // One cell too few for 255 bytes: 251 letters and 3 dots fill the 254 available.
  PStrFitWidth(font, 254 * w, full.p());
  EXPECT_EQ(full.str(), std::string(251, 'z') + "...");
  TDisposeFont(font);
}

TEST_F(PascalStringTest, Conversions) {
  char c[512];
  PBuf p;
  EXPECT_EQ(CToPStr("", p.p()), 0);
  EXPECT_EQ(p.str(), "");
  std::string long300(300, 'q');
  EXPECT_EQ(CToPStr(long300.c_str(), p.p()), 255);
  EXPECT_EQ(p.str(), std::string(255, 'q'));
  EXPECT_EQ(PToCStr(p.p(), c), 255);
  EXPECT_EQ(std::string(c), std::string(255, 'q'));

  // The buffer must hold the longest case below, a 4-byte count and 300 bytes of text, and be
  // aligned for that count.
  alignas(4) uInt8 lbuf[512];
  LStrPtr l = reinterpret_cast<LStrPtr>(lbuf);
  PBuf hello("hello");
  EXPECT_EQ(PToLStr(hello.p(), l), 5);
  EXPECT_EQ(LStrLen(l), 5);
  EXPECT_EQ(LToCStr(l, c), 5);
  EXPECT_STREQ(c, "hello");
  EXPECT_EQ(LToPStr(l, p.p()), 5);
  EXPECT_EQ(p.str(), "hello");
  EXPECT_EQ(CToLStr(long300.c_str(), l), 300);
  EXPECT_EQ(LToPStr(l, p.p()), 255);

  // A null source counts as empty, but the destination is still written: p held 255 bytes and c
  // held "hello" before these calls.
  EXPECT_EQ(LToPStr(nullptr, p.p()), 0);
  EXPECT_EQ(p.str(), "");
  EXPECT_EQ(LToCStr(nullptr, c), 0);
  EXPECT_STREQ(c, "");
  EXPECT_EQ(CToLStr(nullptr, l), 0);
  EXPECT_EQ(LStrLen(l), 0);
}

// Text with a length, not a NUL: a NUL inside is kept, the length byte
// never wraps past 255, and an empty text needs no bytes.
TEST_F(PascalStringTest, BytesToPStrKeepsTheLengthItIsGiven) {
  PBuf p("stale");
  EXPECT_EQ(BytesToPStr(nullptr, 0, p.p()), 0);
  EXPECT_EQ(p.str(), "");
  EXPECT_EQ(BytesToPStr("a\0b", 3, p.p()), 3);
  EXPECT_EQ(p.str(), std::string("a\0b", 3));
  const std::string text(256, 'r');
  // 255 is the largest length one byte can hold; 256 stored unchecked would wrap to 0.
  for (size_t length : {size_t(255), size_t(256)}) {
    EXPECT_EQ(BytesToPStr(text.data(), length, p.p()), 255) << length;
    EXPECT_EQ(p.str(), std::string(255, 'r')) << length;
  }
}

}  // namespace
