// File refnums: the cookies under which VIs hold open files, each naming a
// record with the file's path and the open file.
#pragma once

#include "zr/cookie_jar.h"
#include "zr/files.h"
#include "zr/path.h"

typedef Cookie FileRefNum;

// A new refnum for an already open file: 0, 1 when the path cannot be
// copied, 2 without memory; on error *refnum is 0 and nothing is kept.
ZR_EXPORT [[nodiscard]] MgErr FNewRefNum(Path path, File file, FileRefNum *refnum);
// Forgets the refnum (the file stays open): 0, or 1 for a dead refnum.
ZR_EXPORT [[nodiscard]] MgErr FDisposeRefNum(FileRefNum refnum);
// 1 for a live file refnum.
ZR_EXPORT int32 FIsARefNum(FileRefNum refnum);
// The open file of the refnum; 0 and the jar's error when it is dead.
ZR_EXPORT [[nodiscard]] MgErr FRefNumToFD(FileRefNum refnum, File *file);
// Copies the refnum's path into path; on an error path becomes not-a-path.
ZR_EXPORT [[nodiscard]] MgErr FRefNumToPath(FileRefNum refnum, Path path);

// Copies the engine's VI library folder into path; on an error path
// becomes not-a-path.
ZR_EXPORT [[nodiscard]] MgErr FPVILib(Path path);
// A path from a handle of name strings {i32 count, LStrHandle names...}:
// relative (1) or absolute (0), each name appended in order, an empty name
// going one level up. 1 for an absolute path whose first name is empty;
// on any error path becomes not-a-path.
ZR_EXPORT [[nodiscard]] MgErr FArrToPath(UHandle names, Bool32 relative, Path path);
// The names of path, outermost first, into the string array *names (made
// when null); *relative is 1 for a relative path. A not-a-path gives an
// empty array; errors empty the array and clear the flag.
ZR_EXPORT [[nodiscard]] MgErr FPathToArr(Path path, uInt8 *relative, UHandle *names);

// The unit's start and finish: the file refnum jar. A jar missing because
// the start step never ran is made with the first refnum.
[[nodiscard]] MgErr InitFileRefNums(void);
void FinishFileRefNums(void);
