// Whole resource files as plain data: every resource of a file read into
// one handle, and such a handle written back as a new resource file.
#pragma once

#include "zr/path.h"
#include "zr/types.h"

// The resource data handle (DS): an i32 count, then per resource four
// words: type (four characters), id, name (DS long-string handle, null
// for an unnamed resource) and data (DS long-string handle of its bytes).
constexpr int32 kResEditHeader = 4;
constexpr int32 kResEditEntrySize = 16;

// Reads every resource of the file at path, type by type in the file's
// order, into a new resource data handle (*data). openWord is accepted
// for the callers' sake; this engine's open takes no such word. 0, or
// the error, with *data null and nothing left allocated.
ZR_EXPORT [[nodiscard]] MgErr REdLoadResFile(Path path, UHandle *data, int32 openWord);
// Writes the resources of the handle as a new resource file at path
// (creator 'ZORL', the given file type, default permissions), replacing a
// file there. 0, or the error; a file this call created is removed again
// when a later step fails.
ZR_EXPORT [[nodiscard]] MgErr REdSaveResFile(Path path, UHandle data, uInt32 fileType);
