// The application file: the launcher's own file, which may carry the
// application's VI library and a 16-byte trailer behind its image.
#pragma once

#include "zr/types.h"

struct AppFileTrailer {
  uInt8 tag[4];     // "APPB"
  uInt32 version;   // 4
  uInt32 flags;     // bit 0: built application; bit 2: keep every argument
  uInt32 offset;    // file offset of the appended VI library
};

// Reads the trailer (words converted from big-endian): 0, 101 when the last
// 16 bytes are not a version-4 trailer, 1 when the file cannot be read or
// is shorter than 16 bytes.
[[nodiscard]] MgErr ReadAppFileTrailer(AppFileTrailer *out);
// The same for the named file; 1 also when it is not a regular file.
MgErr ReadAppFileTrailerOf(const char *name, AppFileTrailer *out);
// True when the trailer is valid and flag bit 0 is set; computed once.
bool IsBuiltApp(void);
