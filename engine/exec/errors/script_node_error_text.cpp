// Messages of script-node errors. Each is the error's text from the
// engine's error-text file, filled with what the code names: the refused
// terminal, the position of a failed execution or the script folder, and
// the server's own message. The texts come from a file, so a text is only
// used as a format when its conversions are exactly the ones the code
// fills; any other text is shown as it stands.
#include <cstring>
#include <string_view>

#include "zr/error_text.h"
#include "zr/files.h"
#include "zr/printf.h"
#include "zr/script_node.h"
#include "zr/strings.h"

namespace {

// The conversion letters of a format, in order ("%%" is none).
bool ConversionsAre(const char *format, std::string_view expected) {
  size_t next = 0;
  for (const char *p = std::strchr(format, '%'); p; p = std::strchr(p, '%')) {
    ++p;
    if (*p == '%') {
      ++p;
      continue;
    }
    while (*p && std::strchr("-+ #0123456789.lh", *p)) ++p;
    if (next >= expected.size() || *p != expected[next]) return false;
    ++next;
  }
  return next == expected.size();
}

// The format filled with the arguments, or the format itself when its
// conversions are not `expected`.
template <typename... Args>
void FillText(char *text, const char *format, std::string_view expected, Args... args) {
  if (ConversionsAre(format, expected))
    SNPrintf(text, kScriptMessageSize, format, args...);
  else
    SNPrintf(text, kScriptMessageSize, "%s", format);
}

void ScriptFolderText(char *text, int32 size) {
  text[0] = 0;
  PathHolder folder;
  if (ScriptFolderPath(folder.out()) != kErrNone || FPathToNativeText(folder.get(), text, size, 0) != kErrNone)
    text[0] = 0;
}

}  // namespace

void ScriptNodeErrorText(MgErr code, char *text, const char *terminalName, int32 line, int32 column) {
  char serverMessage[kScriptMessageSize];
  std::memcpy(serverMessage, text, sizeof serverMessage);
  serverMessage[kScriptMessageSize - 1] = 0;
  uInt8 stored[256];
  char format[256];
  (void)GetEngineErrorText(code, stored);
  PToCStr(stored, format);
  switch (code) {
    case kErrScriptNoInstance:
    case kErrScriptRefused:
      FillText(text, format, "");
      return;
    case kErrScriptInputRefused:
    case kErrScriptOutputRefused: {
      char named[kScriptMessageSize];
      FillText(named, format, "s", terminalName);
      SNPrintf(text, kScriptMessageSize, "%s Server:\"%s\"", named, serverMessage);
      return;
    }
    case kErrScriptExecuteFailed:
      FillText(text, format, "dds", int(line), int(column), serverMessage);
      return;
    case kErrScriptNoServer: {
      char folder[1024];
      ScriptFolderText(folder, sizeof folder);
      FillText(text, format, "s", folder);
      return;
    }
    case kErrScriptFailedNoPosition:
      FillText(text, format, "s", serverMessage);
      return;
    default:
      text[0] = 0;
  }
}
