// UTF-8 is decoded here into UTF-16 units and handed to the wide-text
// conversion, which already stands '?' in for what the code page lacks;
// the other way, the engine's text goes through iconv one character at a
// time, so one character without a counterpart costs only itself.
#include "platform/locale/utf8_text.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>

#include "platform/locale/codepage.h"
#include "platform/locale/wide_text.h"

namespace platform {
namespace {
constexpr char16_t kReplacement = 0xFFFD;

// Lead bytes of well-formed sequences: their length, the bits of the code
// point they carry, and the least code point that length may encode
// (anything less is an overlong form, which is malformed).
struct Lead {
  uint8_t first, last;
  size_t length;
  uint8_t bits;
  char32_t least;
};
constexpr Lead kLeads[] = {{0xC2, 0xDF, 2, 0x1F, 0x80}, {0xE0, 0xEF, 3, 0x0F, 0x800}, {0xF0, 0xF4, 4, 0x07, 0x10000}};

// The code point of the well-formed sequence at text[*i] (moving *i past
// it), or kReplacement for one malformed byte.
char32_t DecodeOne(const uint8_t *text, size_t size, size_t *i) {
  const auto byte = [&](size_t k) { return text[*i + k]; };
  const uint8_t lead = byte(0);
  if (lead < 0x80) {
    ++*i;
    return lead;
  }
  for (const Lead &l : kLeads) {
    if (lead < l.first || lead > l.last) continue;
    if (size - *i < l.length) break;
    char32_t c = lead & l.bits;
    size_t k = 1;
    for (; k < l.length && (byte(k) & 0xC0) == 0x80; ++k) c = c << 6 | (byte(k) & 0x3F);
    if (k < l.length || c < l.least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) break;
    *i += l.length;
    return c;
  }
  ++*i;
  return kReplacement;
}

// The ASCII characters at the start (bytes or units below 0x80), read a
// word at a time while they last: long texts are mostly ASCII. `high`
// has the bits of a word's characters that no ASCII character has.
template <typename Unit>
size_t AsciiAtStart(const Unit *text, size_t count, uint32_t high) {
  constexpr size_t kPerWord = sizeof(uint32_t) / sizeof(Unit);
  size_t n = 0;
  for (uint32_t word; n + kPerWord <= count; n += kPerWord) {
    memcpy(&word, text + n, sizeof word);
    if (word & high) break;
  }
  while (n < count && text[n] < 0x80) ++n;
  return n;
}
}  // namespace

size_t Utf8ToWideUnits(const char *utf8, size_t size, char16_t *out) {
  const auto *bytes = reinterpret_cast<const uint8_t *>(utf8);
  size_t units = 0;
  for (size_t i = 0; i < size;) {
    const size_t ascii = AsciiAtStart(bytes + i, size - i, 0x80808080u);
    if (out)
      for (size_t k = 0; k < ascii; ++k) out[units + k] = bytes[i + k];
    units += ascii;
    i += ascii;
    if (i == size) break;
    const char32_t c = DecodeOne(bytes, size, &i);
    if (c < 0x10000) {
      if (out) out[units] = char16_t(c);
      ++units;
    } else {
      if (out) {
        out[units] = char16_t(0xD800 + ((c - 0x10000) >> 10));
        out[units + 1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
      }
      units += 2;
    }
  }
  return units;
}

size_t WideToUtf8Bytes(const char16_t *text, size_t count, char *out) {
  size_t length = 0;
  const auto put = [&](char32_t byte) {
    if (out) out[length] = char(byte);
    ++length;
  };
  for (size_t i = 0; i < count; ++i) {
    const size_t ascii = AsciiAtStart(text + i, count - i, 0xFF80FF80u);
    if (out)
      for (size_t k = 0; k < ascii; ++k) out[length + k] = char(text[i + k]);
    length += ascii;
    i += ascii;
    if (i == count) break;
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = kReplacement;  // a surrogate without its partner
    if (c < 0x800) {
      put(0xC0 | c >> 6);
      put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      put(0xE0 | c >> 12);
      put(0x80 | (c >> 6 & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xF0 | c >> 18);
      put(0x80 | (c >> 12 & 0x3F));
      put(0x80 | (c >> 6 & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
  return length;
}

std::u16string Utf8ToWide(const std::string &utf8) {
  std::u16string wide(Utf8ToWideUnits(utf8.data(), utf8.size(), nullptr), u'\0');
  Utf8ToWideUnits(utf8.data(), utf8.size(), wide.data());
  return wide;
}

std::string WideToUtf8(const char16_t *text, size_t count) {
  std::string utf8(WideToUtf8Bytes(text, count, nullptr), '\0');
  WideToUtf8Bytes(text, count, utf8.data());
  return utf8;
}

std::string Utf8ToCodePage(const std::string &utf8) {
  const std::u16string wide = Utf8ToWide(utf8);
  return WideToCodePage(wide.data(), wide.size());
}

// The converter is opened at the first character past ASCII: most texts
// (class, property and window names) have none, and a run whose texts are
// all ASCII never loads the page's conversion library.
std::string CodePageToUtf8(const std::string &text) {
  std::string result;
  constexpr iconv_t kNotOpened = nullptr;
  iconv_t cd = kNotOpened;
  for (size_t i = 0; i < text.size();) {
    const uint8_t *at = reinterpret_cast<const uint8_t *>(text.data()) + i;
    const size_t length = CodePageCharLength(at, text.size() - i);
    i += length;
    if (*at < 0x80) {
      result.push_back(char(*at));
      continue;
    }
    if (cd == kNotOpened) cd = iconv_open("UTF-8", CodePageName());
    char out[8];
    char *in = const_cast<char *>(reinterpret_cast<const char *>(at)), *to = out;
    size_t inLeft = length, outLeft = sizeof out;
    if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &in, &inLeft, &to, &outLeft) != size_t(-1) && !inLeft)
      result.append(out, size_t(to - out));
    else
      result.push_back('?');
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  if (cd != kNotOpened && cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return result;
}
}  // namespace platform
