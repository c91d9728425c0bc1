// UTF-8 is decoded here into UTF-16 units and handed to the wide-text
// conversion, which already stands '?' in for what the code page lacks;
// the other way, the engine's text goes through iconv one character at a
// time, so one character without a counterpart costs only itself.
#include "platform/utf8_text.h"

#include <iconv.h>

#include <cstdint>

#include "platform/codepage.h"
#include "platform/wide_text.h"

namespace platform {
namespace {
constexpr char16_t kReplacement = 0xFFFD;

// The code point of the well-formed sequence at text[i] (moving i past
// it), or kReplacement for one malformed byte.
char32_t DecodeOne(const std::string &text, size_t *i) {
  const auto byte = [&](size_t k) { return uint8_t(text[k]); };
  const uint8_t lead = byte(*i);
  size_t length;
  char32_t c, least;
  if (lead < 0x80) return ++*i, lead;
  if (lead >= 0xC2 && lead < 0xE0) length = 2, c = lead & 0x1F, least = 0x80;
  else if (lead >= 0xE0 && lead < 0xF0) length = 3, c = lead & 0x0F, least = 0x800;
  else if (lead >= 0xF0 && lead < 0xF5) length = 4, c = lead & 0x07, least = 0x10000;
  else return ++*i, kReplacement;
  if (text.size() - *i < length) return ++*i, kReplacement;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(*i + k) & 0xC0) != 0x80) return ++*i, kReplacement;
    c = c << 6 | (byte(*i + k) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return ++*i, kReplacement;
  *i += length;
  return c;
}
}  // namespace

std::string Utf8ToCodePage(const std::string &utf8) {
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
