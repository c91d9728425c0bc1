// The engine's formatted output: every directive, positional parameters,
// byte budgets, the decimal-separator directive and the wrappers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/printf.h"

namespace {
// Formats into a roomy buffer; the counting pass must agree.
std::string Fmt(const char *format, ...) {
  char buffer[1024];
  // A va_list is used up by one formatting pass, so the copy is made before the first call and
  // serves the counting pass.
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int32 n = SPrintfv(buffer, int32(sizeof buffer), format, int32(strlen(format)), args);
  const int32 counted = SPrintfv(nullptr, 0, format, int32(strlen(format)), again);
  va_end(again);
  va_end(args);
  EXPECT_EQ(n, counted) << format;
  // Built from the returned length because SPrintfv adds no terminator; texts must also stay
  // within 1024 bytes, or the bounded and counted lengths would differ.
  return std::string(buffer, size_t(n));
}

class PrintfTest : public testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
};

TEST_F(PrintfTest, IntegerDirectives) {
  EXPECT_EQ(Fmt("%5d", 42), "   42");
  EXPECT_EQ(Fmt("%-5d|", 42), "42   |");
  EXPECT_EQ(Fmt("%05d", -42), "-0042");
  EXPECT_EQ(Fmt("%d %ld %u", -7, 8L, 9u), "-7 8 9");
  EXPECT_EQ(Fmt("%u", -1), "4294967295");
  EXPECT_EQ(Fmt("%x", -1), "FFFFFFFF");
  EXPECT_EQ(Fmt("%lx", 0xabcUL), "ABC");
  EXPECT_EQ(Fmt("%b", 5), "101");
  EXPECT_EQ(Fmt("%o", 8), "10");
  EXPECT_EQ(Fmt("%.3d", 12345), "12345");  // precision does not limit integers
  const int16 small = -300;
  const uInt8 byte = 200;
  const uInt32 big = 4000000000u;
  // A type in braces makes the argument a pointer to a value of that type, so the 16-bit, 8-bit
  // and 32-bit variables are passed by address.
  EXPECT_EQ(Fmt("%{iW}d %{uB}u %{uL}u", &small, &byte, &big), "-300 200 4000000000");
  // The star takes the type code from an int argument ahead of the pointer; 2 reads the value as
  // {iW} does.
  EXPECT_EQ(Fmt("%{*}d", 2, &small), "-300");
  // Hex covers the value's own 16 bits, 65536 - 300 = 0xFED4, without sign extension to 32.
  EXPECT_EQ(Fmt("%{iW}x", &small), "FED4");
}

TEST_F(PrintfTest, FloatingDirectives) {
  EXPECT_EQ(Fmt("%f", 1.5), "1.500000");
  EXPECT_EQ(Fmt("%.2f", 2.0), "2.00");
  EXPECT_EQ(Fmt("%8.3f|", -1.25), "  -1.250|");
  EXPECT_EQ(Fmt("%-8.1f|", 3.0), "3.0     |");
  EXPECT_EQ(Fmt("%08.2f", -3.5), "-0003.50");
  const float single = 0.25f;
  // Passing the address keeps the value a float; as a plain variadic argument it would be promoted
  // to double.
  EXPECT_EQ(Fmt("%.2{fS}f", &single), "0.25");
  // Too many digits in front for the fixed form: the exponent form.
  const std::string huge = Fmt("%f", 1e30);
  EXPECT_EQ(huge.find("000000000"), std::string::npos) << huge;
  EXPECT_NE(huge.find_first_of("eE"), std::string::npos) << huge;
  const std::string e = Fmt("%.2e", 1234.5);
  EXPECT_EQ(e.substr(0, 4), "1.23") << e;
  EXPECT_NE(e.find_first_of("eE"), std::string::npos) << e;
}

TEST_F(PrintfTest, DecimalSeparatorDirective) {
  EXPECT_EQ(Fmt("%,;%.2f", 1.5), "1,50");
  // The comma stays in force for later numbers in the string until "%;" restores the default.
  EXPECT_EQ(Fmt("%,;%.1f %;%.1f", 1.5, 2.5), "1,5 2.5");
  EXPECT_EQ(Fmt("%\\2C;%.1f", 0.5), "0,5");  // given as a backslash code
  EXPECT_EQ(Fmt("%-5d;", 1), "1    ;");       // '-' not followed by ';' is a flag
}

TEST_F(PrintfTest, ByteTextsAndBudgets) {
  EXPECT_EQ(Fmt("%s|%.3s|%.0s|", "hello", "hello", "hello"), "hello|hel||");
  // The precision is a budget for the padded field and not just the text: "ab" padded to 6 is cut
  // to 4 bytes. On the next line the 8 leading spaces use up the budget of 4 before the text is
  // reached.
  EXPECT_EQ(Fmt("%-6.4s|", "ab"), "ab  |");
  EXPECT_EQ(Fmt("%10.4s|", "ab"), "    |");
  EXPECT_EQ(Fmt("%6s|%-6s|%06s", "ab", "ab", "ab"), "    ab|ab    |0000ab");
  // Split in two so that the hex escape ends after 03; a, b and c are hex digits and would join
  // it.
  const uInt8 pascal[] = "\x03" "abc";
  const uInt8 empty[] = "\x00";
  EXPECT_EQ(Fmt("%p|%p|%5p", pascal, empty, pascal), "abc||  abc");
  alignas(4) uInt8 longText[8] = {};
  reinterpret_cast<LStr *>(longText)->cnt = 3;
  memcpy(longText + 4, "xyz", 3);
  EXPECT_EQ(Fmt("%P %lp", longText, longText), "xyz xyz");
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(8));
  (*h)->cnt = 2;
  memcpy(LStrBuf(*h), "hi", 2);
  EXPECT_EQ(Fmt("%H|%H|%5H|", h, nullptr, nullptr), "hi||     |");
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  EXPECT_EQ(Fmt("%c%c", 65, 0x142), "AB");
  // For %c the width is the number of bytes taken from the integer, lowest first: 0x44 'D' comes
  // out before 0x41 'A'.
  EXPECT_EQ(Fmt("%4c", 0x41424344), "DCBA");
  EXPECT_EQ(Fmt("%2c", 0x4142), "BA");
}

TEST_F(PrintfTest, PointsRectanglesAndPaths) {
  const int32 point = (20 << 16) | 10;  // v 10, h 20
  EXPECT_EQ(Fmt("%q %Q", point, point), "(20,10) hv(20,10)");
  const int16 rect[4] = {1, 2, 3, -4};
  EXPECT_EQ(Fmt("%r %R", rect, rect), "(1, 2, 3, -4) tlbr(1, 2, 3, -4)");
  EXPECT_EQ(Fmt("%9q|", point), "(20,10)|");  // width is ignored
  Path p = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/a/b"), 4, &p), kErrNone);
  EXPECT_EQ(Fmt("[%z]", p), "[/a/b]");
  std::string deep;
  while (deep.size() < 260) deep += "/component";
  // The loop stops at 26 components of 10 bytes, exactly 260, a length that already gives the
  // placeholder.
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(deep.data()), int32(deep.size()), &p), kErrNone);
  EXPECT_EQ(Fmt("%z", p), "<path too long>");
  FDestroyPath(&p);
}

TEST_F(PrintfTest, LiteralsAndBackslashCodes) {
  EXPECT_EQ(Fmt("a\\nb"), "a\r\nb");
  // The hex code 0A gives CR LF just as the backslash n does, while a real newline byte on the
  // next line passes unchanged.
  EXPECT_EQ(Fmt("a\\tb\\0Ac"), "a\tb\r\nc");
  EXPECT_EQ(Fmt("real\nline"), "real\nline");
  EXPECT_EQ(Fmt("100%"), "100%");
  EXPECT_EQ(Fmt("%%d"), "%d");
}

TEST_F(PrintfTest, PositionalParameters) {
  EXPECT_EQ(Fmt("%2$s %1$s", "x", "y"), "y x");
  EXPECT_EQ(Fmt("%1$s%1$s-%2$d", "ab", 5), "abab-5");
  EXPECT_EQ(Fmt("%2$d/%1$.1f/%3$5s", 1.5, 7, "z"), "7/1.5/    z");
  // Parameter 1 has no directive, so its type and size are unknown and the walk cannot reach
  // parameter 2; the result is empty and a message is logged.
  std::string log = CaptureDebugOutput([] { EXPECT_EQ(Fmt("%2$s", "x", "y"), ""); });
  EXPECT_NE(log.find("Not all parameters between 1 and 2 specified"), std::string::npos) << log;
}

TEST_F(PrintfTest, BoundedOutputAndWrappers) {
  char four[4];
  va_list none{};
  EXPECT_EQ(SPrintfv(four, 4, "abcdef", 6, none), 4);
  EXPECT_EQ(std::string(four, 4), "abcd");
  EXPECT_EQ(SPrintf(nullptr, "%s-%d", "abc", 12345), 9);
  char buffer[32];
  EXPECT_EQ(SPrintf(buffer, "%s-%d", "abc", 12345), 9);
  EXPECT_STREQ(buffer, "abc-12345");
  // The size includes the terminator, so 5 leaves 4 characters; SPrintfv above fills all 4 bytes
  // of its buffer.
  EXPECT_EQ(SNPrintf(buffer, 5, "%s", "abcdef"), 4);
  EXPECT_STREQ(buffer, "abcd");
  const uInt8 pascalFormat[] = "\x04" "<%d>";
  EXPECT_EQ(SPrintfp(buffer, pascalFormat, 3), 3);
  EXPECT_STREQ(buffer, "<3>");
  uInt8 pascal[256];
  EXPECT_EQ(PPrintf(pascal, "%s", std::string(300, 'p').c_str()), 255);
  EXPECT_EQ(pascal[0], 255);
  EXPECT_EQ(PPrintfp(pascal, pascalFormat, 42), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(pascal + 1), pascal[0]), "<42>");

  UHandle h = HPrintf(nullptr, "%d apples", 3);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(reinterpret_cast<char *>(*h), "3 apples");
  EXPECT_EQ(HPrintf(h, "%s", "longer text than before"), h);
  EXPECT_STREQ(reinterpret_cast<char *>(*h), "longer text than before");
  AZDisposeHandle(h);

  LStrHandle ds = reinterpret_cast<LStrHandle>(DSNewHClr(4));
  EXPECT_EQ(LStrPrintf(ds, "n=%d", 10), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(LStrBuf(*ds)), (*ds)->cnt), "n=10");
  DSDisposeHandle(reinterpret_cast<UHandle>(ds));
  // A cleared 4-byte block is an empty LStr with count 0, which the two calls then append to.
  LStrHandle az = reinterpret_cast<LStrHandle>(AZNewHClr(4));
  EXPECT_EQ(AZLStrCatPrintf(az, "a%d", 1), kErrNone);
  EXPECT_EQ(AZLStrCatPrintf(az, "b%d", 2), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(LStrBuf(*az)), (*az)->cnt), "a1b2");
  AZDisposeHandle(reinterpret_cast<UHandle>(az));

  const std::string folder = MakeTempFolder();
  const std::string name = folder + "/printed.txt";
  Path p = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(name.data()), int32(name.size()), &p), kErrNone);
  File f = nullptr;
  ASSERT_EQ(FCreateAlways(&f, p, 0644, kAccessReadWrite, kDenyNone, nullptr), kErrNone);
  // Counts the bytes written, with the backslash n as two: x, =, 1, CR, LF.
  EXPECT_EQ(FPrintf(f, "%s=%d\\n", "x", 1), 5);
  EXPECT_EQ(FPrintfErr(f, "%s", "end"), kErrNone);
  EXPECT_EQ(FMClose(f), kErrNone);
  EXPECT_EQ(ReadFile(name), "x=1\r\nend");
  FDestroyPath(&p);
}

TEST(PrintfDeathTest, ConversionErrorsAreFatal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // Positional and plain directives must not be mixed, whichever comes first. This ends the
  // process with code 1, unlike a gap in the positions, which is just logged.
  EXPECT_EXIT(Fmt("%1$s %s", "a", "b"), testing::ExitedWithCode(1), "Unknown Conversion");
  EXPECT_EXIT(Fmt("%s %1$s", "a", "b"), testing::ExitedWithCode(1), "Unknown Conversion");
  EXPECT_EXIT(Fmt("%11$s", "a"), testing::ExitedWithCode(1), "Unknown Conversion");
  EXPECT_EXIT(Fmt("%k", 1), testing::ExitedWithCode(1), "Unknown Conversion");
  EXPECT_EXIT(Fmt("%5.", 1), testing::ExitedWithCode(1), "Unknown Conversion");
}
}  // namespace
