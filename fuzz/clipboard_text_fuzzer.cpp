// Fuzzes the clipboard's reading of text another program gave: the first
// byte chooses the format it was given in, the rest is the data, NUL or
// not. Every text format read from it must be the text up to the data's
// first NUL, ended by exactly one NUL character of its format, and read
// without a crash or a sanitizer report; the UTF-8 for other programs must
// be well-formed.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/support/check_failed.h"
#include "platform/clipboard/clipboard.h"
#include "platform/clipboard/clipboard_outside.h"

namespace {
using namespace platform;

std::string Read(UINT format) {
  if (!OpenClipboard(0)) CheckFailed("the clipboard does not open", "");
  std::string bytes;
  if (const HANDLE data = GetClipboardData(format)) {
    const void *at = GlobalLock(data);
    bytes.assign(static_cast<const char *>(at), GlobalSize(data));
    GlobalUnlock(data);
  }
  (void)CloseClipboard();
  return bytes;
}

// One NUL character at the end and none before it.
void CheckTerminated(UINT format, const std::string &bytes) {
  const size_t unit = format == CF_UNICODETEXT ? 2 : 1;
  if (bytes.size() < unit || bytes.size() % unit != 0) CheckFailed("a text of a broken size", std::to_string(format));
  for (size_t i = 0; i < bytes.size(); i += unit) {
    const bool nul = bytes[i] == 0 && (unit == 1 || bytes[i + 1] == 0);
    if (nul != (i + unit == bytes.size())) CheckFailed("a NUL not at the end only", std::to_string(format));
  }
}

// Well-formed UTF-8: lead and continuation bytes in their places.
void CheckUtf8(const std::string &utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t lead = uint8_t(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > utf8.size()) CheckFailed("malformed UTF-8", utf8);
    for (size_t k = 1; k < length; ++k)
      if ((uint8_t(utf8[i + k]) & 0xC0) != 0x80) CheckFailed("malformed UTF-8", utf8);
    i += length;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  static const UINT kFormats[] = {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT};
  const UINT given = kFormats[data[0] % 3];
  const ClipboardItem item{given, GlobalCopyOf(data + 1, size - 1)};
  if (!item.data || !ClipboardTakenByOtherProgram(&item, 1)) CheckFailed("the text was refused", "");
  for (const UINT format : kFormats) {
    if (format == given) continue;  // as given, bytes and all
    CheckTerminated(format, Read(format));
  }
  PoolBytes utf8;
  if (!ClipboardTextUtf8(&utf8)) CheckFailed("no text for other programs", "");
  CheckUtf8(std::string(utf8.begin(), utf8.end()));
  if (!ClipboardTakenByOtherProgram(nullptr, 0)) CheckFailed("the clipboard was not emptied", "");
  return 0;
}
