// Names crossing to and from UTF-8 in the default code page (Windows-1252):
// never refused, with '?' for each malformed byte and for each character
// the other side lacks.
#include "platform/locale/utf8_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "tests/support/engine_setup.h"

// Checks the conversions between UTF-8, the default code page and UTF-16, first on short tables
// and then on long mixed texts. The two code page tests compare one string at a time. The two wide
// tests join thousands of pieces into one text with its expected result, convert it whole, then
// use the raw-buffer functions first to count and then to write.
TEST(Utf8Text, FromUtf8) {
  EnsureManagerCore();
  // One '?' stands for a whole well-formed character the page lacks, but for each single byte of a
  // malformed one: F0 9F 98 80 gives one, while E2 82 cut short by 'z' gives two and the 'z' is
  // kept.
  struct Case {
    const char *what, *utf8, *text;
  } const kCases[] = {
      {"ASCII", "Phone 2", "Phone 2"},
      {"two-byte character", "Caf\xC3\xA9", "Caf\xE9"},
      {"three-byte character", "\xE2\x82\xAC!", "\x80!"},
      {"character outside the page", "a\xE4\xB8\xADz", "a?z"},
      {"four-byte character", "a\xF0\x9F\x98\x80z", "a?z"},
      {"stray continuation byte", "a\x80z", "a?z"},
      {"cut sequence", "a\xC3", "a?"},
      {"lead byte before ASCII", "\xE2\x82z", "??z"},
      {"overlong form", "\xC0\xAF", "??"},
      {"overlong three-byte form", "\xE0\x80\xAF", "???"},
      {"encoded surrogate", "\xED\xA0\x80", "???"},
      {"past the last code point", "\xF4\x90\x80\x80", "????"},
  };
  for (const Case &c : kCases) EXPECT_EQ(platform::Utf8ToCodePage(c.utf8), c.text) << c.what;
}

TEST(Utf8Text, ToUtf8) {
  EnsureManagerCore();
  // Lengths change on the way: "name " with E9 and 80 is 7 bytes and becomes 10, as the accent
  // takes two bytes and the euro sign three.
  struct Case {
    const char *what, *text, *utf8;
  } const kCases[] = {
      {"ASCII", "Chat", "Chat"},
      {"empty", "", ""},
      {"accent", "Caf\xE9", "Caf\xC3\xA9"},
      {"euro sign", "\x80", "\xE2\x82\xAC"},
      {"byte the page leaves undefined", "a\x81z", "a?z"},
      {"ASCII run, then characters past it", "name \xE9\x80", "name \xC3\xA9\xE2\x82\xAC"},
      {"character past ASCII last", "abc\xFC", "abc\xC3\xBC"},
      {"undefined byte first, then an accent", "\x81\xE9", "?\xC3\xA9"},
  };
  for (const Case &c : kCases) EXPECT_EQ(platform::CodePageToUtf8(c.text), c.utf8) << c.what;
}

// Long texts go through ASCII runs a word at a time: characters of every
// kind, well-formed or not, after runs of each length up to past two words
// (so they fall at every place in a word and at the end) convert as each
// does alone, and counting alone gives the length written.
namespace {
struct WidePiece {
  const char *what;
  std::string utf8;
  std::u16string wide;
};

// The order matters: while the ASCII run is empty the pieces touch, and E4 B8 followed by the
// stray 80 would join into a valid character. Here C0 follows it, which continues nothing.
const WidePiece kWidePieces[] = {
    {"ASCII", "a", u"a"},
    {"last ASCII", "\x7F", u"\x7F"},
    {"embedded NUL", std::string(1, '\0'), std::u16string(1, u'\0')},
    {"two-byte character", "\xC3\xA9", u"\u00E9"},
    {"first two-byte character", "\xC2\x80", u"\u0080"},
    {"three-byte character", "\xE4\xB8\xAD", u"\u4E2D"},
    {"four-byte character", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
    {"stray continuation byte", "\x80", u"\xFFFD"},
    {"byte no UTF-8 has", "\xFF", u"\xFFFD"},
    {"cut sequence", "\xE4\xB8", u"\xFFFD\xFFFD"},
    {"overlong form", "\xC0\xAF", u"\xFFFD\xFFFD"},
    {"overlong three-byte form", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
    {"past the last code point", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
};
}  // namespace

TEST(Utf8Text, LongTextToWide) {
  const std::string ascii = "abcdefghij";
  std::string utf8;
  std::u16string expected;
  for (size_t i = 0; i < 20000; ++i) {
    const WidePiece &p = kWidePieces[i % std::size(kWidePieces)];
    if (i < std::size(kWidePieces)) {
      EXPECT_EQ(platform::Utf8ToWide(p.utf8), p.wide) << p.what;
    }
    // The run grows by one after each pass through the 14 pieces and wraps after 10. At i = 33 the
    // pass is 2 and the piece is number 5, so the three-byte character follows "ab".
    const size_t run = i / std::size(kWidePieces) % (ascii.size() + 1);
    utf8 += ascii.substr(0, run) + p.utf8;
    expected += std::u16string(ascii.begin(), ascii.begin() + std::ptrdiff_t(run)) + p.wide;
  }
  EXPECT_TRUE(platform::Utf8ToWide(utf8) == expected);
  // A null output only counts. The assertion stops the test on a wrong count, since the buffer
  // below is sized from the expected length and a longer result would run past it.
  ASSERT_EQ(platform::Utf8ToWideUnits(utf8.data(), utf8.size(), nullptr), expected.size());
  // The extra '#' past the end must survive the write.
  std::u16string written(expected.size() + 1, u'#');
  EXPECT_EQ(platform::Utf8ToWideUnits(utf8.data(), utf8.size(), written.data()), expected.size());
  EXPECT_TRUE(written == expected + u'#') << "no more written than counted";
}

TEST(Utf8Text, LongWideTextToUtf8) {
  struct Case {
    // The pair D83D DE00 is 10000 + (3D << 10) + 200 = 1F600 in hex, four bytes in UTF-8. A
    // surrogate without its partner becomes EF BF BD, the replacement character, not the '?' of
    // the code page conversions.
    const char *what;
    std::u16string wide;
    std::string utf8;
  } const kCases[] = {
      {"ASCII", u"a", "a"},
      {"last ASCII", u"\x7F", "\x7F"},
      {"embedded NUL", std::u16string(1, u'\0'), std::string(1, '\0')},
      {"first two-byte character", u"\u0080", "\xC2\x80"},
      {"two-byte character", u"\u00E9", "\xC3\xA9"},
      {"last two-byte character", u"\u07FF", "\xDF\xBF"},
      {"three-byte character", u"\u4E2D", "\xE4\xB8\xAD"},
      // A lone first surrogate is never followed by a second one here.
      {"surrogate pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"lone second surrogate", u"\xDC00", "\xEF\xBF\xBD"},
      {"swapped surrogates", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lone first surrogate", u"\xD800", "\xEF\xBF\xBD"},
  };
  const std::u16string ascii = u"abcdefghij";
  std::u16string wide;
  std::string expected;
  for (size_t i = 0; i < 20000; ++i) {
    const Case &c = kCases[i % std::size(kCases)];
    if (i < std::size(kCases)) {
      EXPECT_EQ(platform::WideToUtf8(c.wide.data(), c.wide.size()), c.utf8) << c.what;
    }
    // There are 11 cases and 11 run lengths, 0 to 10, so 121 steps meet each combination once and
    // the 20000 steps repeat them at shifting offsets.
    const size_t run = i / std::size(kCases) % (ascii.size() + 1);
    wide += ascii.substr(0, run) + c.wide;
    expected += std::string(ascii.begin(), ascii.begin() + std::ptrdiff_t(run)) + c.utf8;
  }
  EXPECT_TRUE(platform::WideToUtf8(wide.data(), wide.size()) == expected);
  ASSERT_EQ(platform::WideToUtf8Bytes(wide.data(), wide.size(), nullptr), expected.size());
  std::string written(expected.size() + 1, '#');
  EXPECT_EQ(platform::WideToUtf8Bytes(wide.data(), wide.size(), written.data()), expected.size());
  EXPECT_TRUE(written == expected + '#') << "no more written than counted";
}
