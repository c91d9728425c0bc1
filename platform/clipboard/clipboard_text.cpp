// The clipboard's text formats meet in UTF-16: a format is read into wide
// text and written out of it. The engine's code page goes through the
// locale layer's converters; the OEM page (437) through iconv here.
#include "platform/clipboard/clipboard_text.h"

#include <iconv.h>

#include <cstring>

#include "platform/clipboard/clipboard.h"
#include "platform/locale/utf8_text.h"
#include "platform/locale/wide_text.h"

namespace platform {
namespace {
constexpr char kOemPage[] = "CP437";
constexpr char16_t kReplacement = 0xFFFD;

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr char kMachineUtf16[] = "UTF-16LE";
#else
constexpr char kMachineUtf16[] = "UTF-16BE";
#endif

size_t BytesBeforeNul(const uint8_t *data, size_t size) {
  const void *nul = memchr(data, 0, size);
  return nul ? size_t(static_cast<const uint8_t *>(nul) - data) : size;
}

// Bytes that are no text of their page: ASCII stays, the rest is U+FFFD.
std::u16string AsciiOrReplacement(const uint8_t *bytes, size_t length) {
  std::u16string wide;
  for (size_t i = 0; i < length; ++i) wide.push_back(bytes[i] < 0x80 ? char16_t(bytes[i]) : kReplacement);
  return wide;
}

// The engine's page one byte at a time, so that a byte the page does not
// define becomes U+FFFD alone and the text around it stays.
std::u16string CodePageBytesToWide(const uint8_t *bytes, size_t length) {
  std::u16string wide;
  int error = 0;
  if (CodePageToWide(bytes, length, &wide, &error)) return wide;
  wide.clear();
  for (size_t i = 0; i < length; ++i) {
    std::u16string one;
    if (bytes[i] >= 0x80 && CodePageToWide(bytes + i, 1, &one, &error) && one.size() == 1) {
      wide.push_back(one[0]);
    } else {
      wide += AsciiOrReplacement(bytes + i, 1);
    }
  }
  return wide;
}

std::u16string OemToWide(const uint8_t *bytes, size_t length) {
  iconv_t cd = iconv_open(kMachineUtf16, kOemPage);
  if (cd == reinterpret_cast<iconv_t>(-1)) return AsciiOrReplacement(bytes, length);
  std::u16string wide(length, u'\0');  // every OEM byte is one unit
  char *in = const_cast<char *>(reinterpret_cast<const char *>(bytes));
  char *out = reinterpret_cast<char *>(wide.data());
  size_t inLeft = length, outLeft = length * sizeof(char16_t);
  const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1);
  iconv_close(cd);
  if (!ok) return AsciiOrReplacement(bytes, length);
  wide.resize(length - outLeft / sizeof(char16_t));
  return wide;
}

// One unit at a time, so that a unit the page lacks becomes '?' alone.
std::string WideToOem(const std::u16string &wide) {
  std::string oem;
  iconv_t cd = iconv_open(kOemPage, kMachineUtf16);
  for (const char16_t unit : wide) {
    if (unit < 0x80 || cd == reinterpret_cast<iconv_t>(-1)) {
      oem.push_back(unit < 0x80 ? char(unit) : '?');
      continue;
    }
    char16_t in16 = unit;
    char *in = reinterpret_cast<char *>(&in16);
    char converted = '?';
    char *out = &converted;
    size_t inLeft = sizeof in16, outLeft = 1;
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
      converted = '?';
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    oem.push_back(converted);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return oem;
}

std::u16string ToWide(UINT from, const uint8_t *data, size_t size) {
  if (from == CF_UNICODETEXT) {
    const size_t units = WideUnitsBeforeNul(data, size);
    std::u16string wide(units, u'\0');
    memcpy(wide.data(), data, units * sizeof(char16_t));
    return wide;
  }
  const size_t length = BytesBeforeNul(data, size);
  return from == CF_OEMTEXT ? OemToWide(data, length) : CodePageBytesToWide(data, length);
}
}  // namespace

bool IsClipboardTextFormat(UINT format) {
  return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

std::string ConvertClipboardText(UINT from, const uint8_t *data, size_t size, UINT to) {
  if (from == to && from != CF_UNICODETEXT) {
    std::string same(reinterpret_cast<const char *>(data), BytesBeforeNul(data, size));
    same.push_back('\0');
    return same;
  }
  const std::u16string wide = ToWide(from, data, size);
  if (to == CF_UNICODETEXT) {
    std::string bytes(reinterpret_cast<const char *>(wide.data()), wide.size() * sizeof(char16_t));
    bytes.append(2, '\0');
    return bytes;
  }
  std::string bytes = to == CF_OEMTEXT ? WideToOem(wide) : WideToCodePage(wide.data(), wide.size());
  bytes.push_back('\0');
  return bytes;
}

void ClipboardTextToUtf8(UINT from, const uint8_t *data, size_t size, PoolBytes *utf8) {
  const auto put = [utf8](const char16_t *units, size_t count) {
    utf8->resize(WideToUtf8Bytes(units, count, nullptr));
    WideToUtf8Bytes(units, count, utf8->data());
  };
  // Wide text is read where it lies when its units are aligned, as a
  // global block's always are: a long text is then not copied first.
  if (from == CF_UNICODETEXT && reinterpret_cast<uintptr_t>(data) % alignof(char16_t) == 0) {
    put(reinterpret_cast<const char16_t *>(data), WideUnitsBeforeNul(data, size));
  } else {
    const std::u16string wide = ToWide(from, data, size);
    put(wide.data(), wide.size());
  }
}
}  // namespace platform
