// Paths: a DS handle {i16 kind, i16 component count, Pascal-string
// components}.
#pragma once

#include "zr/types.h"

typedef UHandle Path;

enum : int16 {
  kPathAbsolute = 0,
  kPathRelative = 1,
  kPathNotAPath = 2,
  kPathUNC = 3,
};

// Converts path text (POSIX form "/a/b" or relative "a/b") into a new path
// handle stored in *path. 1 for text that is not a path, 2 without memory.
ZR_EXPORT MgErr FTextToPath(const uInt8 *text, int32 length, Path *path);
ZR_EXPORT MgErr FDisposePath(Path path);
// The path's text in POSIX form (empty on a bad path).
int32 FPathToCText(Path path, char *buffer, int32 size);
