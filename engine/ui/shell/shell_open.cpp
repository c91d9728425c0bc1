// Opening documents and addresses with the desktop, and the application
// events of other platforms, which this engine does not send.
#include <string>

#include "platform/process/desktop_opener.h"
#include "zr/desktop_open.h"
#include "zr/errors.h"
#include "zr/strings.h"

namespace {
// The answer for an application-event type this engine does not know.
constexpr MgErr kErrUnknownAppEventType = 73;
// Four-character codes, first character in the high byte.
constexpr int32 kAppEventTypeBoolean = 0x626F6F6C;       // 'bool'
constexpr int32 kAppEventTypePascalString = 0x70737472;  // 'pstr'
}  // namespace

MgErr ShellOpen(LStrHandle text) {
  if (!text || !*text) return kErrMemFull;
  // A NUL would cut the text short; the opener refuses an empty text and
  // one it would take as an option.
  const std::string buffer(reinterpret_cast<const char *>(LStrBuf(*text)), size_t(LStrLen(*text)));
  if (buffer.find('\0') != std::string::npos) return kErrMemFull;
  return platform::OpenWithDesktop(buffer.c_str()) ? kErrNone : kErrMemFull;
}

MgErr SendAppEvent(const void *, int32, int32 type, const void *) {
  return type == kAppEventTypeBoolean || type == kAppEventTypePascalString ? kErrNotSupported : kErrUnknownAppEventType;
}
