// Integer helpers, character classes, case in the code page, and the
// floating-point helpers.
#include <iconv.h>
#include <locale.h>

#include <cmath>
#include <cstring>
#include <cwctype>
#include <limits>

#include "tests/manager/strings/strings_fixture.h"
#include "zr/memory.h"
#include "zr/numeric.h"

namespace {

using CharTest = StringsTest;

TEST_F(CharTest, IntegerHelpers) {
  struct Case {
    int32 a, b, posMod;
  } cases[] = {{-7, 3, 2}, {-7, -3, 2}, {7, -3, 1}, {7, 3, 1}, {6, 3, 0}, {-6, 3, 0},
               // The most negative value by -1 would trap in a plain divide.
               {INT32_MIN, -1, 0}, {INT32_MIN, 3, 1}, {-1, INT32_MIN, INT32_MAX}};
  for (const Case &c : cases) EXPECT_EQ(PosMod(c.a, c.b), c.posMod) << c.a << " mod " << c.b;

  EXPECT_EQ(Abs(-5), 5);
  EXPECT_EQ(Abs(INT32_MIN), INT32_MIN);
  EXPECT_EQ(Min(-1, 1), -1);
  EXPECT_EQ(Max(-1, 1), 1);
  EXPECT_EQ(Pin(5, 10, 3), 10);  // low wins when low >= high
  EXPECT_EQ(Pin(-7, -5, 5), -5);
  EXPECT_EQ(Pin(9, -5, 5), 5);
  EXPECT_EQ(Pin(2, -5, 5), 2);
  EXPECT_EQ(Pin(2, 4, 4), 4);
}

TEST_F(CharTest, ClassesLookAtTheLowByteOnly) {
  for (int32 b = 0; b < 256; ++b) {
    bool digit = b >= '0' && b <= '9';
    bool alpha = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    bool punct = (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) ||
                 (b >= 0x7B && b <= 0x7E);
    for (int32 high : {0, 0x100, -0x100}) {
      EXPECT_EQ(bool(IsDigit(b + high)), digit) << b;
      EXPECT_EQ(bool(IsAlpha(b + high)), alpha) << b;
      EXPECT_EQ(bool(IsPunct(b + high)), punct) << b;
    }
  }
  EXPECT_FALSE(IsAlpha(0xE9));  // letters of the code page are not ASCII letters
}

TEST_F(CharTest, CaseFollowsWindows1252) {
  struct Case {
    int32 lower, upper;
  } pairs[] = {{'a', 'A'}, {'z', 'Z'}, {0xE9, 0xC9}, {0xE0, 0xC0}, {0xFE, 0xDE},
               {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
  for (const Case &c : pairs) {
    EXPECT_EQ(ToUpper(c.lower), c.upper) << std::hex << c.lower;
    EXPECT_EQ(ToLower(c.upper), c.lower) << std::hex << c.upper;
    EXPECT_TRUE(IsLower(c.lower));
    EXPECT_TRUE(IsUpper(c.upper));
  }
  // No partner in the page: the sharp s, the micro sign (its capital is
  // Greek), the multiplication and division signs, digits.
  for (int32 c : {0xDF, 0xB5, 0xD7, 0xF7, 0x35, 0x5F}) {
    EXPECT_EQ(ToUpper(c), c) << std::hex << c;
    EXPECT_EQ(ToLower(c), c) << std::hex << c;
    EXPECT_FALSE(IsLower(c));
    EXPECT_FALSE(IsUpper(c));
  }
}

// The default page's tables are written out in the engine; every byte's
// partners must be the ones the system's converter and the C.UTF-8 case
// mapping give: the byte decoded, its partner encoded back, kept when that
// is one byte.
TEST_F(CharTest, DefaultPageAgreesWithTheSystemConverter) {
  const iconv_t decode = iconv_open("UTF-32LE", "CP1252"), encode = iconv_open("CP1252", "UTF-32LE");
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
  if (decode == iconv_t(-1) || encode == iconv_t(-1) || !utf8) GTEST_SKIP() << "no CP1252 converter or C.UTF-8";
  auto convert = [](iconv_t cd, const void *in, size_t inSize, void *out, size_t outSize) -> size_t {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *inPtr = const_cast<char *>(static_cast<const char *>(in)), *outPtr = static_cast<char *>(out);
    size_t inLeft = inSize, outLeft = outSize;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) return 0;
    return outSize - outLeft;
  };
  auto partner = [&](uInt8 byte, uint32_t (*map)(uint32_t, locale_t)) -> int32 {
    uint32_t cp = 0;
    if (convert(decode, &byte, 1, &cp, sizeof cp) != 4) return byte;
    const uint32_t mapped = map(cp, utf8);
    uInt8 out[4];
    return mapped != cp && convert(encode, &mapped, 4, out, sizeof out) == 1 ? out[0] : byte;
  };
  auto upper = [](uint32_t c, locale_t l) { return uint32_t(towupper_l(wint_t(c), l)); };
  auto lower = [](uint32_t c, locale_t l) { return uint32_t(towlower_l(wint_t(c), l)); };
  int32 partners = 0;
  for (int32 b = 0; b < 256; ++b) {
    const int32 up = partner(uInt8(b), upper), down = partner(uInt8(b), lower);
    EXPECT_EQ(ToUpper(b), up) << std::hex << b;
    EXPECT_EQ(ToLower(b), down) << std::hex << b;
    partners += (up != b) + (down != b);
  }
  EXPECT_EQ(partners, 120);  // 60 pairs: the converter did answer
  iconv_close(decode);
  iconv_close(encode);
  freelocale(utf8);
}

TEST_F(CharTest, ValuesBeyondSixteenBitsAndNegativeValuesAreNotCharacters) {
  EXPECT_EQ(ToUpper(0x10061), 0x10061);
  EXPECT_EQ(ToLower(0x10041), 0x10041);
  EXPECT_EQ(ToLower(-1), -1);
  EXPECT_EQ(ToUpper(-23), -23);  // 0xE9 taken as a signed byte
  EXPECT_TRUE(IsLower(0x1E9));   // the class tests take the low byte
}

TEST_F(CharTest, HexChar) {
  const char *digits = "0123456789ABCDEF";
  for (int32 n = -32; n < 64; ++n) EXPECT_EQ(HexChar(n), digits[n & 15]) << n;
}

TEST_F(CharTest, BuffersAndLongStrings) {
  uInt8 text[] = "caf\xE9 \x9C\xFF z9";
  UpperCaseBuf(text, int32(sizeof text - 1));
  EXPECT_STREQ(reinterpret_cast<char *>(text), "CAF\xC9 \x8C\x9F Z9");
  LowerCaseBuf(text, 3);
  EXPECT_STREQ(reinterpret_cast<char *>(text), "caf\xC9 \x8C\x9F Z9");

  LStrHandle h = NewLStr("Mixed \xC9t\xE9");
  UpperCaseLStr(h);
  EXPECT_EQ(LStrText(h), "MIXED \xC9T\xC9");
  LowerCaseLStr(h);
  EXPECT_EQ(LStrText(h), "mixed \xE9t\xE9");
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  UpperCaseLStr(nullptr);  // nothing to do
  LowerCaseLStr(nullptr);
}

// In a double-byte page a trail byte that looks like an ASCII letter is
// part of its character and keeps its case; full-width letters have
// partners of their own.
TEST_F(CharTest, DoubleBytePageConvertsWholeCharacters) {
  ASSERT_TRUE(platform::CodePageSelect("CP932"));
  uInt8 text[] = "a\x83\x61z\x82\x60\x82\x81";  // a, katakana with trail 'a', z, full-width A and a
  UpperCaseBuf(text, int32(sizeof text - 1));
  EXPECT_STREQ(reinterpret_cast<char *>(text), "A\x83\x61Z\x82\x60\x82\x60");
  LowerCaseBuf(text, int32(sizeof text - 1));
  EXPECT_STREQ(reinterpret_cast<char *>(text), "a\x83\x61z\x82\x81\x82\x81");
  EXPECT_EQ(ToUpper(0x8281), 0x8260);
  EXPECT_EQ(ToLower(0x8260), 0x8281);
  EXPECT_EQ(ToUpper(0x8361), 0x8361);
  EXPECT_EQ(ToUpper(0x83), 0x83);  // a lone lead byte is no character
  // A lead byte at the very end has no trail: it stays a single byte.
  uInt8 tail[] = "x\x82";
  UpperCaseBuf(tail, 2);
  EXPECT_STREQ(reinterpret_cast<char *>(tail), "X\x82");

  ASSERT_TRUE(platform::CodePageSelect("CP1252"));
  uInt8 western[] = "\x83\x61";
  UpperCaseBuf(western, 2);
  EXPECT_STREQ(reinterpret_cast<char *>(western), "\x83\x41");
}

TEST_F(CharTest, UnknownPagesAndPagesWithLongerCharactersAreRefused) {
  EXPECT_FALSE(platform::CodePageSelect("NO-SUCH-PAGE"));
  EXPECT_FALSE(platform::CodePageSelect("UTF-8"));
  EXPECT_EQ(ToUpper(0xE9), 0xC9);  // still Windows-1252
}

TEST_F(CharTest, FloatingPointHelpers) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(IsInf(inf));
  EXPECT_TRUE(IsInf(-inf));
  EXPECT_FALSE(IsInf(nan));  // a NaN is not an infinity
  EXPECT_FALSE(IsInf(1e308));
  EXPECT_TRUE(IsNaN(nan));
  EXPECT_FALSE(IsNaN(inf));
  EXPECT_FALSE(IsNaN(0.0));

  EXPECT_EQ(Log1P(1e-300), 1e-300);  // 1 + x rounds to 1
  EXPECT_DOUBLE_EQ(Log1P(1e-10), 9.9999999995e-11);
  EXPECT_DOUBLE_EQ(Log1P(3.0), std::log(4.0));
  EXPECT_DOUBLE_EQ(Log1P(-0.5), std::log(0.5));

  double s, c;
  SinCos(M_PI / 6, &s, &c);
  EXPECT_DOUBLE_EQ(s, 0.5);
  EXPECT_DOUBLE_EQ(c, std::sqrt(3.0) / 2);
}

TEST_F(CharTest, ClassifyFloatNumber) {
  float fInf = std::numeric_limits<float>::infinity(), fNaN = std::numeric_limits<float>::quiet_NaN(), f1 = 1;
  double dInf = std::numeric_limits<double>::infinity(), d1 = 1;
  EXPECT_EQ(ClassifyFloatNumber(&fInf, kNumSingle), kFloatPlusInf);
  fInf = -fInf;
  EXPECT_EQ(ClassifyFloatNumber(&fInf, kNumSingle), kFloatMinusInf);
  EXPECT_EQ(ClassifyFloatNumber(&fNaN, kNumSingle), kFloatNaN);
  EXPECT_EQ(ClassifyFloatNumber(&f1, kNumSingle), kFloatFinite);
  EXPECT_EQ(ClassifyFloatNumber(&dInf, kNumDouble), kFloatPlusInf);
  EXPECT_EQ(ClassifyFloatNumber(&d1, kNumDouble), kFloatFinite);
  EXPECT_EQ(ClassifyFloatNumber(&dInf, 3), kFloatFinite);  // not a real type

  // Extended: 8 bytes of significand, then sign and exponent.
  uInt8 ext[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF};
  EXPECT_EQ(ClassifyFloatNumber(ext, kNumExtended), kFloatMinusInf);
  ext[9] = 0x7F;
  EXPECT_EQ(ClassifyFloatNumber(ext, kNumExtended), kFloatPlusInf);
  ext[0] = 1;
  EXPECT_EQ(ClassifyFloatNumber(ext, kNumExtended), kFloatNaN);
  ext[8] = 0xFE;
  EXPECT_EQ(ClassifyFloatNumber(ext, kNumExtended), kFloatFinite);
}

}  // namespace
