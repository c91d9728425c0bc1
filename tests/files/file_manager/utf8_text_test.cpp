// Names crossing to and from UTF-8 in the default code page (Windows-1252):
// never refused, with '?' for each malformed byte and for each character
// the other side lacks.
#include "platform/locale/utf8_text.h"

#include <gtest/gtest.h>

#include "tests/support/engine_setup.h"

TEST(Utf8Text, FromUtf8) {
  EnsureManagerCore();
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
  struct Case {
    const char *what, *text, *utf8;
  } const kCases[] = {
      {"ASCII", "Chat", "Chat"},
      {"empty", "", ""},
      {"accent", "Caf\xE9", "Caf\xC3\xA9"},
      {"euro sign", "\x80", "\xE2\x82\xAC"},
      {"byte the page leaves undefined", "a\x81z", "a?z"},
  };
  for (const Case &c : kCases) EXPECT_EQ(platform::CodePageToUtf8(c.text), c.utf8) << c.what;
}
