// A buffer for one system file name.
#pragma once

#include <climits>

#include "zr/files.h"

struct NativeName {
  char text[PATH_MAX];
  // 0 with the path's system name in text.
  [[nodiscard]] MgErr From(Path path, bool resolveShortcuts = true) {
    return FPathToNativeText(path, text, int32(sizeof text), resolveShortcuts);
  }
};
