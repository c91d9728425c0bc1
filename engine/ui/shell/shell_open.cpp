// Opening documents and addresses with the desktop, and the application
// events of other platforms, which this engine does not send.
#include <string>

#include "platform/process/run_program.h"
#include "zr/desktop_open.h"
#include "zr/errors.h"
#include "zr/strings.h"

namespace {
// The answer for an application-event type this engine does not know.
constexpr MgErr kErrUnknownAppEventType = 73;
// Four-character codes, first character in the high byte.
constexpr int32 kAppEventTypeBoolean = 0x626F6F6C;       // 'bool'
constexpr int32 kAppEventTypePascalString = 0x70737472;  // 'pstr'

bool OpenWithDesktopOpener(const std::string &text) { return platform::RunProgramAndWait("xdg-open", {text}) == 0; }

DesktopOpener gOpener = OpenWithDesktopOpener;
}  // namespace

DesktopOpener SetDesktopOpener(DesktopOpener opener) {
  const DesktopOpener previous = gOpener;
  gOpener = opener ? opener : OpenWithDesktopOpener;
  return previous;
}

MgErr ShellOpen(LStrHandle text) {
  if (!text || !*text) return kErrMemFull;
  // The opener takes its argument as an option when it begins with "-";
  // such a text is no document or address.
  const std::string buffer(reinterpret_cast<const char *>(LStrBuf(*text)), size_t(LStrLen(*text)));
  if (buffer.empty() || buffer[0] == '-' || buffer.find('\0') != std::string::npos) return kErrMemFull;
  return gOpener(buffer) ? kErrNone : kErrMemFull;
}

MgErr SendAppEvent(const void *, int32, int32 type, const void *) {
  return type == kAppEventTypeBoolean || type == kAppEventTypePascalString ? kErrNotSupported : kErrUnknownAppEventType;
}
