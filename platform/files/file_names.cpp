// Conversion of file names between the engine's code page and UTF-8. Plain
// ASCII needs none and is passed through.
#include "platform/files/file_names.h"

#include <iconv.h>

#include "platform/locale/codepage.h"

namespace platform {
namespace {
bool IsAscii(const std::string &text) {
  // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and pass for
  // ASCII.
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

bool Convert(const char *to, const char *from, const std::string &in, std::string *out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Room for four bytes out per byte in, plus 8: a 10-byte name gets 48. If that were too little,
  // iconv would fail and so would the conversion.
  std::string result(in.size() * 4 + 8, '\0');
  char *inPtr = const_cast<char *>(in.data());
  char *outPtr = result.data();
  size_t inLeft = in.size(), outLeft = result.size();
  // The second call, without input, writes out a character the converter may still hold back;
  // without it the end of a name could be lost.
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
                  iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
  iconv_close(cd);
  if (!ok) return false;
  result.resize(result.size() - outLeft);
  *out = std::move(result);
  return true;
}
}  // namespace

bool FileNameToSystem(const std::string &engineText, std::string *systemText) {
  // Plain ASCII succeeds even where iconv does not know the code page.
  if (IsAscii(engineText)) {
    *systemText = engineText;
    return true;
  }
  return Convert("UTF-8", CodePageName(), engineText, systemText);
}

bool FileNameFromSystem(const std::string &systemText, std::string *engineText) {
  if (IsAscii(systemText)) {
    *engineText = systemText;
    return true;
  }
  return Convert(CodePageName(), "UTF-8", systemText, engineText);
}
}  // namespace platform
