// Wide text to the code page through iconv, one run at a time: where iconv
// meets a character the page lacks, a '?' stands in and the conversion
// goes on after that character.
#include "platform/locale/wide_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/locale/codepage.h"

namespace platform {
namespace {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr char kMachineUtf16[] = "UTF-16LE";
#else
constexpr char kMachineUtf16[] = "UTF-16BE";
#endif
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }
}  // namespace

bool CodePageToWide(const uint8_t *bytes, size_t length, std::u16string *wide, int *error) {
  wide->clear();
  // A character of a single- or double-byte page is at most two units.
  wide->resize(2 * length);
  iconv_t cd = iconv_open(kMachineUtf16, CodePageName());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *error = errno;
    return false;
  }
  char *in = const_cast<char *>(reinterpret_cast<const char *>(bytes));
  char *out = reinterpret_cast<char *>(wide->data());
  size_t inLeft = length, outLeft = wide->size() * sizeof(char16_t);
  bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1) &&
            iconv(cd, nullptr, nullptr, &out, &outLeft) != size_t(-1);
  *error = ok ? 0 : errno;
  iconv_close(cd);
  wide->resize(wide->size() - outLeft / sizeof(char16_t));
  return ok;
}

size_t WideLength(const char16_t *text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

size_t WideUnitsBeforeNul(const uint8_t *bytes, size_t size) {
  const size_t units = size / sizeof(char16_t);
  for (size_t n = 0; n < units; ++n) {
    char16_t unit;
    memcpy(&unit, bytes + n * sizeof unit, sizeof unit);
    if (unit == 0) return n;
  }
  return units;
}

std::string WideToCodePage(const char16_t *text, size_t count) {
  std::string result;
  iconv_t cd = iconv_open(CodePageName(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter: plain ASCII still passes.
    for (size_t i = 0; i < count; ++i) result.push_back(text[i] < 0x80 ? char(text[i]) : '?');
    return result;
  }
  size_t done = 0;
  char out[256];
  while (done < count) {
    char *inPtr = const_cast<char *>(reinterpret_cast<const char *>(text + done));
    size_t inLeft = (count - done) * 2;
    char *outPtr = out;
    size_t outLeft = sizeof out;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    result.append(out, size_t(outPtr - out));
    done = count - inLeft / 2;
    if (rc != size_t(-1) || error == E2BIG) continue;
    // An unconvertible or malformed character: skip it (a surrogate pair
    // counts as one) and put '?' in its place.
    result.push_back('?');
    done += (IsHighSurrogate(text[done]) && done + 1 < count && IsLowSurrogate(text[done + 1])) ? 2 : 1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return result;
}
}  // namespace platform
