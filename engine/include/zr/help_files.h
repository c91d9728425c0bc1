// Help files, opened with the desktop's opener. Main thread only.
#pragma once

#include "zr/events.h"
#include "zr/path.h"
#include "zr/types.h"

// Help commands.
enum : int32 {
  kHelpContext = 1,
  kHelpQuit = 2,
  kHelpContents = 3,
  kHelpFinder = 11,
  kHelpKeyword = 257,
};

// Shows the help file: every command but quit hands the file, as an
// absolute path, to the desktop's opener, which shows the whole file (the
// topic or context data, the second path and the folder have no use
// there, and the working folder is never changed). Quit answers 0 without
// needing a file: the opener's windows belong to other programs. 0; 1 for
// a file that is not a path or when the opener cannot be started; 2 when
// the path has no system file name (it is not absolute, say).
int32 WShowHelp(WindHandle window, Path helpFile, int32 command, intptr_t data, int32 changeDirectory, Path secondPath,
                Path folder);
