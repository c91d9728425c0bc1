// Opening a document or an address the way the user's desktop opens it:
// the desktop's opener program ("xdg-open") is started with the text as
// its one argument, from an argument vector and never through a shell, in
// the process's own working folder, which is left as it is.
#pragma once

namespace platform {

// False for a null or empty text, for one beginning with "-" (the opener
// would take it as an option), and when the opener cannot be started (it
// is not installed, say). The opener runs on its own; it is reaped when it
// ends.
[[nodiscard]] bool OpenWithDesktop(const char *target);

// Tests put a recording opener in place of the desktop's (null puts the
// desktop's back); answers the one replaced. The opener is only handed
// texts the checks above let through.
using DesktopOpener = bool (*)(const char *target);
DesktopOpener SetDesktopOpener(DesktopOpener opener);

}  // namespace platform
