// Opening a file the way the user's desktop opens it: the desktop's opener
// program ("xdg-open") is started with the file's absolute path as its one
// argument, from an argument vector and never through a shell, in the
// process's own working folder, which is left as it is.
#pragma once

namespace platform {

// False when the opener cannot be started (it is not installed, say) or
// the path is not absolute. The opener runs on its own; it is reaped when
// it ends.
[[nodiscard]] bool OpenWithDesktop(const char *absolutePath);

// Tests put a recording opener in place of the desktop's (null puts the
// desktop's back).
using DesktopOpener = bool (*)(const char *absolutePath);
void SetDesktopOpener(DesktopOpener opener);

}  // namespace platform
