// Help files. There is no help viewer of the system's own: a help file is
// handed to the desktop's opener, which shows it in the program the user
// chose for its kind.
#include "zr/help_files.h"

#include <climits>

#include "platform/process/desktop_opener.h"
#include "zr/files.h"

int32 WShowHelp(WindHandle, Path helpFile, int32 command, intptr_t, int32, Path, Path) {
  if (command == kHelpQuit) return 0;
  if (!FIsAPath(helpFile)) return 1;
  char name[PATH_MAX];
  if (FPathToNativeText(helpFile, name, int32(sizeof name), 0) != kErrNone) return 2;
  if (name[0] != '/') return 1;  // the opener is handed absolute paths only
  return platform::OpenWithDesktop(name) ? 0 : 1;
}
