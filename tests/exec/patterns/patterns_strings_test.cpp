// Prefix matching, picking lines, lexical classes, byte comparison and the
// conversions between long strings and Pascal or C strings.
#include <cstring>
#include <string>

#include "fixtures/descriptor_builder.h"
#include "tests/exec/patterns/patterns_fixture.h"
#include "tests/support/high_address_page.h"
#include "zr/format_string.h"

namespace {

// Calls string routines with literal bytes and compares their status and outputs with fixed
// values, often row by row from a table. Outputs that are handles begin as null variables, or hold
// older text that must be replaced, and go to Own once a routine has filled them; S then reads
// them as text. Index and selection outputs begin at values such as 99 or 9 that no row expects,
// so an output left unwritten fails its check. One test repeats several calls with the handle
// variables in a high memory page.
class StringPrimitivesTest : public PatternsTest {};

TEST_F(StringPrimitivesTest, MatchFirstStringTakesTheFirstPrefixInOrder) {
  const struct {
    const char *what;
    std::vector<std::string> strings;
    const char *text;
    // An index of -1 means that no element matched, and the rest is then the whole text. With
    // {"x", "a"} and "abc" the second element takes one byte, which gives 1 and "bc".
    int32 index;
    const char *rest;
  } cases[] = {
      {"first of two prefixes", {"ab", "a"}, "abc", 0, "c"},
      {"second", {"x", "a"}, "abc", 1, "bc"},
      {"none", {"x", "y"}, "abc", -1, "abc"},
      {"an empty first element matches at once", {"", "a"}, "abc", 0, "abc"},
      {"longer than the string", {"abcd"}, "abc", -1, "abc"},
  };
  for (const auto &c : cases) {
    LStrArrayHandle array = Array(c.strings);
    // The view points straight into the array's block, so it holds only while that block stays in
    // place.
    const StringArrayView view = {reinterpret_cast<const uInt8 *>((*array)->element), (*array)->count, 4};
    int32 index = 99;
    LStrHandle rest = nullptr;
    const std::string text = c.text;
    ASSERT_EQ(MatchFirstString(int32(text.size()), B(text), &view, &index, reinterpret_cast<uintptr_t>(&rest)),
              kErrNone);
    Own(rest);
    EXPECT_EQ(index, c.index) << c.what;
    EXPECT_EQ(S(rest), c.rest) << c.what;
  }
}

// A handle variable above 2 GiB has the top bit of its address set; it is
// still a handle variable, for every routine that hands out a piece of its
// input, and nothing is written as a substring record over it.
TEST_F(StringPrimitivesTest, OutputVariablesAboveTwoGigabytesAreHandleVariables) {
  HighAddressPage page;
  ASSERT_NE(page.data(), nullptr);
  // Below 2 GiB the top bit would be clear, and the calls below would pass without testing
  // anything special.
  ASSERT_GE(reinterpret_cast<uintptr_t>(page.data()), uintptr_t(0x80000000u));
  // Three handle variables side by side, the rest of the page marked.
  std::memset(page.data(), 0xA5, page.size());
  LStrHandle *vars = reinterpret_cast<LStrHandle *>(page.data());
  // Clears the slot before giving out its address, so that a routine sees neither the 0xA5 marks
  // nor an earlier result that Own already has.
  auto arg = [&](int i) {
    vars[i] = nullptr;
    return reinterpret_cast<uintptr_t>(&vars[i]);
  };
  // Takes n in handle variables, not bytes: with 4-byte pointers, 3 starts the scan at byte 12.
  auto untouchedAfter = [&](int n) {
    for (size_t i = n * sizeof(LStrHandle); i < page.size(); ++i)
      if (page.data()[i] != 0xA5) return false;
    return true;
  };
  const std::string text = "ab123c";

  LStrArrayHandle array = Array({"ab"});
  const StringArrayView view = {reinterpret_cast<const uInt8 *>((*array)->element), 1, 4};
  int32 index = -9;
  ASSERT_EQ(MatchFirstString(int32(text.size()), B(text), &view, &index, arg(0)), kErrNone);
  Own(vars[0]);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(S(vars[0]), "123c");

  uInt8 selection = 9;
  ASSERT_EQ(MatchTrueFalseString(int32(text.size()), B(text), 2, B("ab"), 1, B("x"), &selection, arg(0)), kErrNone);
  Own(vars[0]);
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(S(vars[0]), "123c");

  LStrHandle compiled = nullptr;
  ASSERT_EQ(CompilePattern(6, B("[0-9]+"), &compiled), kErrNone);
  Own(compiled);
  int32 past = 0;
  // One call fills all three variables, so all three slots are cleared first.
  const uintptr_t before = arg(0), match = arg(1), after = arg(2);
  ASSERT_EQ(MatchPattern(compiled, int32(text.size()), B(text), 0, before, match, after, &past), kErrNone);
  Own(vars[0]), Own(vars[1]), Own(vars[2]);
  EXPECT_EQ(S(vars[0]), "ab");
  EXPECT_EQ(S(vars[1]), "123");
  EXPECT_EQ(S(vars[2]), "c");
  // The offset just after the match: two bytes of "ab" and three digits make 5.
  EXPECT_EQ(past, 5);

  // Scan Value's remaining string, and the token of the tokenizer.
  double value = 0;
  const tdb::Bytes doubleType = tdb::Scalar(TypeCode::DBL).Native();
  const std::string number = "2.5 tail";
  (void)arg(0);
  // This routine and the tokenizer take the variable as a typed pointer, so arg is called before
  // them only to clear the slot.
  ASSERT_EQ(ScanValue(int32(number.size()), B(number), doubleType.data(), nullptr, &value, 2, B("%f"), &vars[0]),
            kErrNone);
  Own(vars[0]);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(S(vars[0]), " tail");

  int32 offset = 0, tokenIndex = 0;
  (void)arg(0);
  ASSERT_EQ(ScanStringForTokens(B(number), int32(number.size()), nullptr, nullptr, &offset, false, &vars[0],
                                &tokenIndex, nullptr),
            kErrNone);
  Own(vars[0]);
  EXPECT_EQ(S(vars[0]), "2.5");
  // The marks are set once and not renewed, so this single check covers every call above.
  EXPECT_TRUE(untouchedAfter(3));
}

TEST_F(StringPrimitivesTest, MatchTrueFalseStringSelectsTrueOnlyForTheTrueString) {
  const struct {
    const char *text;
    // Selection 0 covers both the false string and no match. Only the rest tells them apart:
    // "FALSE!" leaves "!", while "maybe" stays whole.
    uInt8 selection;
    const char *rest;
  } cases[] = {{"TRUE!", 1, "!"}, {"FALSE!", 0, "!"}, {"maybe", 0, "maybe"}};
  for (const auto &c : cases) {
    const std::string text = c.text;
    uInt8 selection = 9;
    LStrHandle rest = nullptr;
    ASSERT_EQ(MatchTrueFalseString(int32(text.size()), B(text), 4, B("TRUE"), 5, B("FALSE"), &selection,
                                   reinterpret_cast<uintptr_t>(&rest)),
              kErrNone);
    Own(rest);
    EXPECT_EQ(selection, c.selection) << c.text;
    EXPECT_EQ(S(rest), c.rest) << c.text;
  }
}

TEST_F(StringPrimitivesTest, PickLineAppendsOneLineWithoutItsEnd) {
  const std::string text = "a\r\nb\rc\n";
  const struct {
    int32 line;
    const char *result;
  } cases[] = {{0, ">a"}, {1, ">b"}, {2, ">c"}, {3, ">"}, {-1, ">"}};
  for (const auto &c : cases) {
    LStrHandle out = nullptr;
    ASSERT_EQ(LStrFromPtr(&out, 3, "old"), kErrNone);
    ASSERT_EQ(PickLine(1, B(">"), c.line, int32(text.size()), B(text), &out), kErrNone);
    Own(out);
    EXPECT_EQ(S(out), c.result) << c.line;
  }
  const std::string two = "a\r\nb";
  LStrHandle out = nullptr;
  ASSERT_EQ(PickLine(0, nullptr, 2, int32(two.size()), B(two), &out), kErrNone);
  Own(out);
  EXPECT_EQ(S(out), "");
  // The prefix may be the output's own text.
  LStrHandle same = nullptr;
  ASSERT_EQ(LStrFromPtr(&same, 2, "xy"), kErrNone);
  // Growing the output from two bytes to three may move the block that the prefix pointer points
  // into, so the prefix has to survive the resize.
  ASSERT_EQ(PickLine(2, LStrBuf(*same), 1, int32(two.size()), B(two), &same), kErrNone);
  Own(same);
  EXPECT_EQ(S(same), "xyb");
}

TEST_F(StringPrimitivesTest, LexicalClassesOfBytes) {
  const struct {
    uInt8 byte;
    // Tab shares class 2 with the space although its value lies among the control bytes, where
    // 0x1F gets 1.
    int32 lexical;
  } cases[] = {{0x7F, 1}, {'A', 4}, {0xE9, 0}, {'\t', 2}, {' ', 2}, {'7', 3}, {'q', 5}, {'~', 6}, {0x1F, 1}};
  for (const auto &c : cases) EXPECT_EQ(LexicalClass(c.byte), c.lexical) << int(c.byte);
}

TEST_F(StringPrimitivesTest, CompareStringBytesComparesUnsignedBytesThenLengths) {
  auto bytes = [](const char *literal) { return reinterpret_cast<const uInt8 *>(literal); };
  const ByteRun ab = {bytes("ab"), 2}, abc = {bytes("abc"), 3}, high = {bytes("\xE9"), 1}, empty = {nullptr, 0};
  EXPECT_EQ(CompareStringBytes(&ab, &ab), 0);
  // The first two bytes are equal, so the shorter run sorts first.
  EXPECT_EQ(CompareStringBytes(&ab, &abc), -1);
  EXPECT_GT(CompareStringBytes(&high, &ab), 0);
  // The result is the difference of the unsigned bytes, 233 - 97 = 136. Signed bytes would give
  // -23 - 97 = -120 and reverse the order.
  EXPECT_EQ(CompareStringBytes(&high, &ab), 0xE9 - 'a');
  // A null run sorts before an empty one, and two null runs are equal.
  EXPECT_LT(CompareStringBytes(nullptr, &empty), 0);
  EXPECT_EQ(CompareStringBytes(nullptr, nullptr), 0);
}

TEST_F(StringPrimitivesTest, LongStringsToPascalAndCStrings) {
  uInt8 buffer[300];
  ASSERT_EQ(LStrToPOrCStr(L("hello"), buffer, kStrConvPascal | kStrConvDirect), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 6), "\x05hello");
  ASSERT_EQ(LStrToPOrCStr(L(std::string(300, 'x')), buffer, kStrConvPascal | kStrConvDirect), kErrNone);
  // A Pascal length is a single byte, so 300 characters are cut to 255.
  EXPECT_EQ(buffer[0], 255);
  ASSERT_EQ(LStrToPOrCStr(nullptr, buffer, kStrConvDirect), kErrNone);
  EXPECT_EQ(buffer[0], 0);
  UHandle az = nullptr;
  // Without kStrConvDirect the destination is the address of a handle variable, which the routine
  // fills. The size of 3 includes the closing NUL.
  ASSERT_EQ(LStrToPOrCStr(L("hi"), &az, 0), kErrNone);
  ASSERT_NE(az, nullptr);
  EXPECT_STREQ(reinterpret_cast<char *>(*az), "hi");
  EXPECT_EQ(AZGetHandleSize(az), 3);
  AZDisposeHandle(az);

  LStrHandle out = nullptr;
  // The literal is split because a to f are hex digits and would otherwise join the \x03 escape.
  ASSERT_EQ(POrCStrToLStr("\x03" "abcdef", &out, kStrConvPascal | kStrConvDirect), kErrNone);
  EXPECT_EQ(S(out), "abc");
  ASSERT_EQ(POrCStrToLStr("cstr", &out, kStrConvDirect), kErrNone);
  EXPECT_EQ(S(out), "cstr");
  UHandle source = AZNewHandle(4);
  std::memcpy(*source, "\x02ok", 4);
  // In this direction the handle itself is passed, not its address. Its four bytes are the length,
  // "ok" and the literal's NUL.
  ASSERT_EQ(POrCStrToLStr(source, &out, kStrConvPascal), kErrNone);
  EXPECT_EQ(S(out), "ok");
  AZDisposeHandle(source);
  // A null source empties the output, which still held "ok".
  ASSERT_EQ(POrCStrToLStr(nullptr, &out, 0), kErrNone);
  EXPECT_EQ(S(out), "");
  Own(out);
}

}  // namespace
