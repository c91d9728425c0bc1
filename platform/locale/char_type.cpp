// Character types of Unicode code points and of code-page text.
//
// Set 1 asks the C library's wide classes under a C.UTF-8 locale object
// (falling back to en_US.UTF-8). Without either, ASCII is classified by
// its fixed rules and every other character counts as a letter, so words
// of other scripts still hold together. Sets 2 and 3 come from the tables
// below, written from the Unicode blocks; only what word scanning reads is
// listed.
#include "platform/char_type.h"

#include <iconv.h>
#include <locale.h>

#include <cwctype>

#include "platform/locale/codepage.h"

namespace platform {
namespace {

// Both ends belong to the range, so a single character is written with the same value twice.
struct CodeRange {
  char32_t first, last;
};

// Scans every range until one matches, so a table needs no sorted order. N comes from the array
// itself, and adding a range needs no count to be updated.
template <size_t N>
bool InRanges(const CodeRange (&ranges)[N], char32_t c) {
  for (const CodeRange &r : ranges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

// Bidirectional categories that join numbers.
constexpr CodeRange kEuropeanSeparators[] = {
    {0x002B, 0x002B}, {0x002D, 0x002D}, {0x207A, 0x207B}, {0x208A, 0x208B}, {0x2212, 0x2212},
    {0xFB29, 0xFB29}, {0xFE62, 0xFE63}, {0xFF0B, 0xFF0B}, {0xFF0D, 0xFF0D},
};
// This table shares no character with the separator tables on either side of it, so the order in
// which TypesOf tries the three does not affect the result. Keep them disjoint when adding ranges.
constexpr CodeRange kEuropeanTerminators[] = {
    {0x0023, 0x0025}, {0x00A2, 0x00A5}, {0x00B0, 0x00B1}, {0x0609, 0x060A}, {0x066A, 0x066A}, {0x09F2, 0x09F3},
    {0x0E3F, 0x0E3F}, {0x2030, 0x2034}, {0x20A0, 0x20CF}, {0x212E, 0x212E}, {0x2213, 0x2213}, {0xFE5F, 0xFE5F},
    {0xFE69, 0xFE6A}, {0xFF03, 0xFF05}, {0xFFE0, 0xFFE1}, {0xFFE5, 0xFFE6},
};
constexpr CodeRange kCommonSeparators[] = {
    {0x002C, 0x002C}, {0x002E, 0x002F}, {0x003A, 0x003A}, {0x00A0, 0x00A0}, {0x060C, 0x060C},
    {0x202F, 0x202F}, {0x2044, 0x2044}, {0xFE50, 0xFE50}, {0xFE52, 0xFE52}, {0xFE55, 0xFE55},
    {0xFF0C, 0xFF0C}, {0xFF0E, 0xFF0F}, {0xFF1A, 0xFF1A},
};

// East Asian blocks.
constexpr CodeRange kHiragana[] = {{0x3041, 0x309F}};
// The last range lies inside kHalfWidth as well, so U+FF76 gets both the katakana and the
// half-width flag.
constexpr CodeRange kKatakana[] = {{0x30A0, 0x30FF}, {0x31F0, 0x31FF}, {0xFF65, 0xFF9F}};
constexpr CodeRange kHalfWidth[] = {{0xFF61, 0xFFDC}, {0xFFE8, 0xFFEE}};
constexpr CodeRange kFullWidth[] = {{0x3000, 0x3000}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6}};
constexpr CodeRange kIdeographs[] = {{0x3005, 0x3007}, {0x3021, 0x3029}, {0x3400, 0x4DBF},
                                     {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x3134F}};
// Marks that combine with the character before them.
constexpr CodeRange kNonSpacing[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x064B, 0x065F},
                                     {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
                                     {0x0E47, 0x0E4E}, {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE20, 0xFE2F}};
// Symbol blocks: currency, letterlike, arrows, mathematical operators,
// technical, box drawing, shapes, dingbats.
constexpr CodeRange kSymbols[] = {{0x00A2, 0x00A9}, {0x00AC, 0x00AE}, {0x00B0, 0x00B1}, {0x00D7, 0x00D7},
                                  {0x00F7, 0x00F7}, {0x20A0, 0x20CF}, {0x2100, 0x214F}, {0x2190, 0x23FF},
                                  {0x2500, 0x27BF}, {0x3200, 0x33FF}};
// Punctuation that lives inside words: connectors and apostrophes.
constexpr CodeRange kLexical[] = {{0x0027, 0x0027}, {0x005F, 0x005F}, {0x02BC, 0x02BC},
                                  {0x2019, 0x2019}, {0x203F, 0x2040}, {0x2054, 0x2054},
                                  {0xFE33, 0xFE34}, {0xFE4D, 0xFE4F}, {0xFF3F, 0xFF3F}};
constexpr char32_t kKashida = 0x0640;

// The static is set on the first call and kept for the life of the process. It is null when
// neither locale can be opened, which callers must check.
locale_t WideClassLocale() {
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t(nullptr));
  }();
  return locale;
}

// The tests are independent and their bits add up: 'A' comes out as upper, hex digit and alpha
// together.
uint16_t Set1FromLocale(char32_t c, locale_t l) {
  const wint_t w = wint_t(c);
  uint16_t t = 0;
  if (iswupper_l(w, l)) t |= kCharTypeUpper;
  if (iswlower_l(w, l)) t |= kCharTypeLower;
  if (iswdigit_l(w, l)) t |= kCharTypeDigit;
  if (iswspace_l(w, l)) t |= kCharTypeSpace;
  if (iswpunct_l(w, l)) t |= kCharTypePunct;
  if (iswcntrl_l(w, l)) t |= kCharTypeControl;
  if (iswblank_l(w, l)) t |= kCharTypeBlank;
  if (iswxdigit_l(w, l)) t |= kCharTypeHexDigit;
  if (iswalpha_l(w, l)) t |= kCharTypeAlpha;
  return t;
}

// The fixed rules of ASCII; any other character is a letter.
uint16_t Set1Fallback(char32_t c) {
  // 0x80 to 0x9F count as control characters; letters start at 0xA0.
  if (c >= 0x80) return c < 0xA0 ? kCharTypeControl : kCharTypeAlpha;
  uint16_t t = 0;
  const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
  if (upper) t |= kCharTypeUpper | kCharTypeAlpha;
  if (lower) t |= kCharTypeLower | kCharTypeAlpha;
  if (digit) t |= kCharTypeDigit;
  if (digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) t |= kCharTypeHexDigit;
  if (c < 0x20 || c == 0x7F) t |= kCharTypeControl;
  // Tab to carriage return is 0x09 to 0x0D. A tab therefore ends up as control, space and blank,
  // while a line feed is control and space only.
  if ((c >= '\t' && c <= '\r') || c == ' ') t |= kCharTypeSpace;
  if (c == '\t' || c == ' ') t |= kCharTypeBlank;
  if (c > 0x20 && c < 0x7F && !upper && !lower && !digit) t |= kCharTypePunct;
  return t;
}

// type1 and type3 are sets of flags that may combine, but type2 holds at most one category and
// stays zero for a character in none of its tables.
CharTypes TypesOf(char32_t c) {
  CharTypes types{};
  const locale_t l = WideClassLocale();
  types.type1 = l ? Set1FromLocale(c, l) : Set1Fallback(c);
  if (InRanges(kEuropeanSeparators, c))
    types.type2 = kCharBidiEuropeanSeparator;
  else if (InRanges(kEuropeanTerminators, c))
    types.type2 = kCharBidiEuropeanTerminator;
  else if (InRanges(kCommonSeparators, c))
    types.type2 = kCharBidiCommonSeparator;
  uint16_t t3 = 0;
  if (InRanges(kNonSpacing, c)) t3 |= kCharExtNonSpacing;
  if (InRanges(kSymbols, c)) t3 |= kCharExtSymbol;
  if (InRanges(kKatakana, c)) t3 |= kCharExtKatakana;
  if (InRanges(kHiragana, c)) t3 |= kCharExtHiragana;
  if (InRanges(kHalfWidth, c)) t3 |= kCharExtHalfWidth;
  if (InRanges(kFullWidth, c)) t3 |= kCharExtFullWidth;
  if (InRanges(kIdeographs, c)) t3 |= kCharExtIdeograph;
  if (c == kKashida) t3 |= kCharExtKashida;
  if (InRanges(kLexical, c)) t3 |= kCharExtLexical;
  // Copies the letter flag from type1, so type1 must be filled in before this point.
  if (types.type1 & kCharTypeAlpha) t3 |= kCharExtAlpha;
  types.type3 = t3;
  return types;
}

bool TypeHighSurrogate(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool TypeLowSurrogate(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

}  // namespace

// Writes one entry per UTF-16 unit, so types needs room for count entries. Both halves of a
// surrogate pair receive the types of the character they form, and an unpaired surrogate gets all
// zeros.
void CharTypesOfWide(const char16_t *units, size_t count, CharTypes *types) {
  for (size_t i = 0; i < count; ++i) {
    const char16_t u = units[i];
    if (TypeHighSurrogate(u) && i + 1 < count && TypeLowSurrogate(units[i + 1])) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const char32_t c = 0x10000 + (char32_t(u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      types[i] = types[i + 1] = TypesOf(c);
      ++i;
    } else {
      types[i] = TypeHighSurrogate(u) || TypeLowSurrogate(u) ? CharTypes{} : TypesOf(u);
    }
  }
}

// Writes one entry per character, not per byte, and returns how many were written; it stops at the
// end of the bytes or when room is used up. Bytes from 0x80 up that cannot be converted keep
// all-zero types but still take an entry, so later entries stay in step.
size_t CharTypesOfCodePage(const uint8_t *bytes, size_t length, CharTypes *types, size_t room, bool bytewise) {
  const iconv_t cd = iconv_open("UTF-32LE", CodePageName());
  const bool converts = cd != reinterpret_cast<iconv_t>(-1);
  size_t written = 0;
  for (size_t at = 0; at < length && written < room;) {
    // With bytewise set, each byte is classified alone, even the two halves of a double-byte
    // character. Otherwise a size of 2 needs two remaining bytes, so the step never passes length.
    const size_t size = bytewise ? 1 : CodePageCharLength(bytes + at, length - at);
    CharTypes &out = types[written++];
    out = CharTypes{};
    if (bytes[at] < 0x80) {
      out = TypesOf(bytes[at]);
    } else if (converts) {
      uint8_t decoded[8];
      char *in = const_cast<char *>(reinterpret_cast<const char *>(bytes + at));
      char *to = reinterpret_cast<char *>(decoded);
      size_t inLeft = size, outLeft = sizeof decoded;
      // Returns the converter to its initial state, so a failed conversion cannot affect the next
      // character.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // Accepts only input that is fully consumed and yields exactly one code point, which leaves
      // 4 of the 8 bytes free. The spare space lets a character that decodes to two code points
      // show up as 0 left, and it is then rejected.
      if (iconv(cd, &in, &inLeft, &to, &outLeft) != size_t(-1) && inLeft == 0 && outLeft == sizeof decoded - 4)
        out = TypesOf(char32_t(decoded[0]) | char32_t(decoded[1]) << 8 | char32_t(decoded[2]) << 16 |
                      char32_t(decoded[3]) << 24);
    }
    at += size;
  }
  if (converts) iconv_close(cd);
  return written;
}

}  // namespace platform
