// The file primitives of compiled code: open, create, close, read, write,
// position and size files through file refnums; copy, move, delete and
// list files and folders; the path and volume primitives; refnum kind
// tests; date and time text. Each routine takes its arguments in the order
// compiled code passes them (written beside each declaration). Types
// passed as (base of the VI's type table, byte offset) pairs arrive as two
// words. Errors: 1 bad argument, 2 out of memory, 4 end of file (with the
// partial result), file manager errors unchanged.
#pragma once

#include "zr/file_refnums.h"
#include "zr/strings.h"
#include "zr/time.h"
#include "zr/type_desc.h"

// Positions passed by compiled code: 0 from the start, 1 from the end, 2
// from the current position.
constexpr int32 kFilePosModeCount = 3;

// Slot 416's parameter block, laid out by compiled code.
struct FileReadParams {
  FileRefNum refnum;
  const void *refnumTypeBase;
  int32 refnumTypeOffset;
  int16 mode;
  int16 pad;
  int32 offset;
  const void *valueTypeBase;  // null for text
  int32 valueTypeOffset;
  int32 convertLineEnds;
};
static_assert(offsetof(FileReadParams, mode) == 12 && offsetof(FileReadParams, offset) == 16 &&
              offsetof(FileReadParams, valueTypeBase) == 20 && offsetof(FileReadParams, convertLineEnds) == 28 &&
              sizeof(FileReadParams) == 32);

// Write flags of slot 410.
enum : int32 {
  kFileWriteOld450 = 0x1,        // typed data in the 4.x form
  kFileWriteConvertEOL = 0x2,    // strings to native line ends
  kFileWritePrependSize = 0x4,   // strings and arrays keep their sizes
};
// Read flags of slot 416: bit 22 asks for data of the 4.x form.
constexpr int32 kFileReadOld450 = 0x400000;

extern "C" {
// 386: path, new owner, new group, new permissions (each may be null) ->
// owner, group, permissions.
MgErr RTFileAccessRights(Path path, LStrHandle newOwner, LStrHandle newGroup, const int16 *newPermissions,
                         LStrHandle *owner, LStrHandle *group, int16 *permissions);
// 387: names, relative flag, path out.
MgErr RTArrayToPath(UHandle names, int32 relative, Path *path);
// 388: base path (null: the empty path), name as its type code says
// (0x30 a long-string handle, 0x32 a path, 0x3F a sub-string), path out.
MgErr RTBuildPath(Path base, const void *name, int32 nameCode, Path *path);
// 389: refnum.
MgErr RTFileClose(FileRefNum refnum);
// 390 and 398: source, target, new path out.
MgErr RTFileCopy(Path source, Path target, Path *newPath);
MgErr RTFileMove(Path source, Path target, Path *newPath);
// 391: path.
MgErr RTFileDelete(Path path);
// 392: refnum, refnum type (base, offset), mode, offset, end out.
MgErr RTFileEOF(FileRefNum refnum, const void *typeBase, int32 typeOffset, int32 mode, int32 offset, int32 *end);
// 393: path -> folder flag, size (entries of a folder), modification time.
MgErr RTFileInfo(Path path, uInt8 *folder, int32 *size, QJTime *modified);
// 394: refnum.
MgErr RTFileFlush(FileRefNum refnum);
// 395, 426, 408: a folder into *path (made when null).
MgErr RTDefaultDataDir(Path *path);
MgErr RTTempDir(Path *path);
// 396: folder, pattern (null: all), datalog type (base null: none) ->
// file names, folder names (string arrays, made when null).
MgErr RTListFolder(Path folder, LStrHandle pattern, const void *typeBase, int32 typeOffset, UHandle *files,
                   UHandle *folders);
// 397: refnum, mode, offset, count, lock flag.
MgErr RTFileLockRange(FileRefNum refnum, int32 mode, int32 offset, int32 count, int32 lock);
// 399: path, deny mode, group (null: none), permissions (null: default),
// record type (base, offset), refnum out, replace flag.
MgErr RTFileCreateDatalog(Path path, int32 deny, LStrHandle group, const int16 *permissions, const void *typeBase,
                          int32 typeOffset, FileRefNum *refnum, int32 replace);
// 400: path, group (null: none), permissions (null: default).
MgErr RTNewFolder(Path path, LStrHandle group, const int16 *permissions);
// 401: path, access (0..3), deny (0..2), datalog type (base null: none),
// refnum out, convert flag.
MgErr RTFileOpen(Path path, int16 access, int16 deny, const void *typeBase, int32 typeOffset, FileRefNum *refnum,
                 int32 convert);
// 402: path -> relative flag, names.
MgErr RTPathToArray(Path path, uInt8 *relative, UHandle *names);
// 403: path -> 0 absolute, 1 relative, 2 not a path.
MgErr RTPathType(Path path, int16 *type);
// 404: refnum, path out (made when null).
MgErr RTRefNumToPath(FileRefNum refnum, Path *path);
// 405: refnum, refnum type, mode, offset, position out, read flags.
MgErr RTFileSetPos(FileRefNum refnum, const void *typeBase, int32 typeOffset, int32 mode, int32 offset,
                   int32 *position, int32 readFlags);
// 406: path in and parent out, last name out.
MgErr RTStripPath(Path *path, LStrHandle *name);
// 407: path -> copy (made when null).
MgErr RTCopyPath(Path path, Path *copy);
// 409: path (replaced by its volume's) -> total, used, free bytes.
MgErr RTVolumeInfo(Path *path, double *total, double *used, double *free);
// 410: refnum, refnum type, mode, offset, data type, data, position out,
// write flags.
MgErr RTFileWrite(FileRefNum refnum, const void *typeBase, int32 typeOffset, int32 mode, int32 offset,
                  const TypeDesc *dataType, const void *data, int32 *position, int32 flags);
// 411: path, new type, new creator (must be null) -> type, creator.
MgErr RTFileTypeCreator(Path path, LStrHandle newType, LStrHandle newCreator, LStrHandle *type,
                        LStrHandle *creator);
// 412: path, operation (0 open, 1 open or create, 2 and 3 replace or
// create, 4 create), access, refnum out.
MgErr RTFileOpenCreateReplace(Path path, uInt8 operation, uInt8 access, FileRefNum *refnum);
// 413: path or refnum (isPath tells), count (-1: to the end), convert line
// ends, refnum out (null: close a file opened here), text out.
MgErr RTFileReadAuto(uintptr_t fileOrPath, int32 isPath, int32 count, int32 convertLineEnds, FileRefNum *refnum,
                     LStrHandle *text);
// 416: parameter block, count (one i32 per dimension; null: none), line
// mode, position out, data out, array type, a word for the array reader,
// flags.
MgErr RTFileRead(const FileReadParams *params, int32 *count, int32 lineMode, int32 *position, void *data,
                 const TypeDesc *arrayType, int32 arrayWord, int32 flags);
// 417: refnum, refnum kind, VI-server object type -> 1 live, 0 not.
int32 IsRefNumOfKind(uInt32 refnum, int32 kind, int32 objectType);
// 561, 562: seconds since 1904, style or with-seconds flag, text out.
MgErr RTDateString(uInt32 seconds, int32 style, LStrHandle *text);
MgErr RTTimeString(uInt32 seconds, int32 withSeconds, LStrHandle *text);
}

// Puts the routines above into their slots of the routine table.
void FillFilePrimRoutineSlots(void **table);

// The open of the datalog access dialogs: slot 401's open of path with the
// record type (null: a byte stream) but no clean-up registration. A datalog
// of an older form is converted once the two-button alert made of engine
// strings 701/8 (with the path) and 701/12 (the first button) is answered
// with its first button, or at once when the configuration key
// "silentDatalogConvert" is true; any other answer gives 43, a missing
// string the string list's error, each with the refnum disposed, the file
// closed and *refnum 0.
[[nodiscard]] MgErr DatalogOpen(Path path, int16 access, int16 deny, const TypeDesc *recordType, FileRefNum *refnum);
