// A buffer for one system file name, with what the conversion saw of the
// file while it made the name.
#pragma once

#include <climits>

#include "platform/files/file_system.h"
#include "zr/files.h"

// FPathToNativeText, which looks at the name it makes (to tell whether its
// components must be matched ignoring case); *found tells whether that
// look found the name as it was written, and *seen is what it found there,
// a symbolic link not followed. *found is false when the name was retried
// ignoring case or could not be made.
[[nodiscard]] MgErr FPathToNativeTextSeen(Path path, char *name, int32 size, Bool32 resolveShortcuts,
                                          platform::FileStatus *seen, bool *found);

struct NativeName {
  char text[PATH_MAX];
  platform::FileStatus seen;  // what From found at text, when found
  bool found = false;
  // 0 with the path's system name in text.
  [[nodiscard]] MgErr From(Path path, bool resolveShortcuts = true) {
    return FPathToNativeTextSeen(path, text, int32(sizeof text), resolveShortcuts, &seen, &found);
  }
  // The status of the file text names, links followed, as FileStatusOf
  // gives it: what From saw, when it found no link there (following one
  // would change nothing), else a new look.
  [[nodiscard]] int StatusFollowingLinks(platform::FileStatus *status) const {
    if (found && !seen.link) {
      *status = seen;
      return 0;
    }
    return platform::FileStatusOf(text, true, status);
  }
};
