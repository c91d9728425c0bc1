// The application file: the launcher's own file, which may carry the
// application's VI library and a 16-byte trailer behind its image.
#pragma once

#include "zr/resources.h"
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
// The trailer of the application file as ReadAppFileTrailer gives it,
// without its log line. The file is read once per run; every later call
// gives the same answer.
[[nodiscard]] MgErr ApplicationFileTrailer(AppFileTrailer *out);
// True when the trailer is valid and flag bit 0 is set; computed once.
bool IsBuiltApp(void);
// True for the launcher alone: its file carries no trailer and nothing
// behind its program (or is no program of ours). A damaged application is
// no bare launcher.
bool IsBareLauncher(void);
// Whether the application file is a plain launcher or a whole application,
// given openErr, the result of opening it as a resource file (appFile when
// it opened). A damaged application is reported on standard error in one
// line naming the file and what is wrong, and its error is returned; it
// ends the start, and so the run's exit status is that error:
//   101  bytes follow the program but no version-4 trailer ends them (a
//        copy cut short, a trailer removed), or the file ends inside the
//        program;
//   the resource manager's error when the trailer's library does not
//        open: 13 (no resource file there), 4 (the file ends before its
//        header or map), 6 (a damaged resource map);
//   74 (or 15 when it is missing) when the library's VI directory is
//        damaged.
// A launcher with nothing behind its program is no application: 0 (any
// openErr). A file that is no program of ours keeps openErr, but for 13
// (no resources: no application).
[[nodiscard]] MgErr CheckAppFile(MgErr openErr, ResRefnum appFile);
