// UTF-8 is decoded here into UTF-16 units and handed to the wide-text
// conversion, which already stands '?' in for what the code page lacks;
// the other way, the engine's text goes through iconv one character at a
// time, so one character without a counterpart costs only itself.
#include "platform/locale/utf8_text.h"

#include <iconv.h>

#include <cstdint>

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
char32_t DecodeOne(const std::string &text, size_t *i) {
  const auto byte = [&](size_t k) { return uint8_t(text[*i + k]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) {
    ++*i;
    return lead;
  }
  for (const Lead &l : kLeads) {
    if (lead < l.first || lead > l.last) continue;
    if (text.size() - *i < l.length) break;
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
}  // namespace

std::u16string Utf8ToWide(const std::string &utf8) {
  std::u16string wide;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = DecodeOne(utf8, &i);
    if (c < 0x10000) {
      wide.push_back(char16_t(c));
    } else {
      wide.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      wide.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return wide;
}

std::string WideToUtf8(const char16_t *text, size_t count) {
  std::string utf8;
  for (size_t i = 0; i < count; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = kReplacement;  // a surrogate without its partner
    if (c < 0x80) {
      utf8.push_back(char(c));
    } else if (c < 0x800) {
      utf8.push_back(char(0xC0 | c >> 6));
      utf8.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      utf8.push_back(char(0xE0 | c >> 12));
      utf8.push_back(char(0x80 | (c >> 6 & 0x3F)));
      utf8.push_back(char(0x80 | (c & 0x3F)));
    } else {
      utf8.push_back(char(0xF0 | c >> 18));
      utf8.push_back(char(0x80 | (c >> 12 & 0x3F)));
      utf8.push_back(char(0x80 | (c >> 6 & 0x3F)));
      utf8.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return utf8;
}

std::string Utf8ToCodePage(const std::string &utf8) {
  const std::u16string wide = Utf8ToWide(utf8);
  return WideToCodePage(wide.data(), wide.size());
}

std::string CodePageToUtf8(const std::string &text) {
  std::string result;
  iconv_t cd = iconv_open("UTF-8", CodePageName());
  for (size_t i = 0; i < text.size();) {
    const uint8_t *at = reinterpret_cast<const uint8_t *>(text.data()) + i;
    const size_t length = CodePageCharLength(at, text.size() - i);
    i += length;
    if (*at < 0x80) {
      result.push_back(char(*at));
      continue;
    }
    char out[8];
    char *in = const_cast<char *>(reinterpret_cast<const char *>(at)), *to = out;
    size_t inLeft = length, outLeft = sizeof out;
    if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &in, &inLeft, &to, &outLeft) != size_t(-1) && !inLeft)
      result.append(out, size_t(to - out));
    else
      result.push_back('?');
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return result;
}
}  // namespace platform
