// The file manager: open files, files and folders named by paths, folder
// listings, file information, volumes and the system's folders.
#pragma once

#include "zr/path.h"
#include "zr/types.h"

// An open file.
struct PlatformFile;
typedef PlatformFile *File;

// Access modes.
enum : int32 {
  kAccessReadWrite = 0,
  kAccessRead = 1,
  kAccessWrite = 2,
  kAccessWriteTruncate = 3,  // FMOpen only
};
// Deny modes: what other opens of the same file may do.
enum : int32 {
  kDenyAll = 0,
  kDenyWrite = 1,
  kDenyNone = 2,
};
// Seek modes.
enum : int32 {
  kSeekFromStart = 1,
  kSeekFromEnd = 2,
  kSeekFromCurrent = 3,
};

// Four-character codes as stored: the bytes in memory spell the code.
constexpr uInt32 kUnknownFileType = FourCharTag("????");
constexpr uInt32 kEngineCreator = FourCharTag("ZORL");
constexpr uInt32 kVolumeFixedDisk = FourCharTag("hdsk");

// File information, 552 bytes.
struct FileInfo {
  uInt32 type;
  uInt32 creator;
  int32 permissions;
  uInt32 size;  // bytes (0x7FFFFFFF from 4 GiB on), entries of a folder, volumes of the computer level
  uInt32 reserved;
  uInt32 created;   // seconds since 1904-01-01 UTC
  uInt32 modified;  // seconds since 1904-01-01 UTC
  int32 folder;
  int32 zero1;
  int16 zero2;
  int16 zero3;
  uInt8 owner[256];
  uInt8 group[256];
};
static_assert(offsetof(FileInfo, permissions) == 8 && offsetof(FileInfo, created) == 20 &&
              offsetof(FileInfo, folder) == 28 && offsetof(FileInfo, zero2) == 36 && offsetof(FileInfo, owner) == 40 &&
              offsetof(FileInfo, group) == 296 && sizeof(FileInfo) == 552);

// Volume sizes in bytes; 0xFFFFFFFF where a value does not fit.
struct VolumeInfo {
  uInt32 total;
  uInt32 used;
  uInt32 free;
};
static_assert(sizeof(VolumeInfo) == 12);

// Flags of a folder listing's types list {u32 flags, u32 type}.
enum : uInt32 {
  kListIsFile = 0x01,
  kListTypeValid = 0x02,
  kListShortcut = 0x04,
  kListUnreadable = 0x20,
};

// Open files. File out-parameters are set to NULL first.
ZR_EXPORT [[nodiscard]] MgErr FMOpen(File *file, Path path, int32 access, int32 deny);
// FMOpen of an existing regular file for the engine's own readers (resource
// files, libraries, menu files): the open never waits, so a FIFO or device
// in the file's place cannot stop the engine, and is refused with 1.
[[nodiscard]] MgErr FMOpenRegular(File *file, Path path, int32 access, int32 deny);
ZR_EXPORT [[nodiscard]] MgErr FCreate(File *file, Path path, int32 permissions, int32 access, int32 deny, void *unused);
ZR_EXPORT [[nodiscard]] MgErr FCreateAlways(File *file, Path path, int32 permissions, int32 access, int32 deny,
                                            void *unused);
ZR_EXPORT [[nodiscard]] MgErr FMClose(File file);
ZR_EXPORT [[nodiscard]] MgErr FMRead(File file, int32 count, int32 *actual, UPtr buffer);
ZR_EXPORT [[nodiscard]] MgErr FMWrite(File file, int32 count, int32 *actual, const void *buffer);
ZR_EXPORT [[nodiscard]] MgErr FMSeek(File file, int32 offset, int32 mode);
ZR_EXPORT [[nodiscard]] MgErr FMTell(File file, int32 *position);
ZR_EXPORT [[nodiscard]] MgErr FGetEOF(File file, int32 *size);
ZR_EXPORT [[nodiscard]] MgErr FSetEOF(File file, int32 size);
ZR_EXPORT [[nodiscard]] MgErr FFlush(File file);
ZR_EXPORT [[nodiscard]] MgErr FLockOrUnlockRange(File file, int32 mode, int32 offset, int32 count, int32 lock);

// Files and folders.
ZR_EXPORT int32 FExists(Path path);  // 0 missing, 1 file, 2 folder
ZR_EXPORT [[nodiscard]] MgErr FGetInfo(Path path, FileInfo *info);
ZR_EXPORT [[nodiscard]] MgErr FSetInfo(Path path, const FileInfo *info);
ZR_EXPORT [[nodiscard]] MgErr FGetAccessRights(Path path, PStr owner, PStr group, int32 *permissions);
ZR_EXPORT [[nodiscard]] MgErr FSetAccessRights(Path path, ConstPStr owner, ConstPStr group, const int16 *permissions);
ZR_EXPORT [[nodiscard]] MgErr FMove(Path from, Path to);
ZR_EXPORT [[nodiscard]] MgErr FCopy(Path from, Path to);
ZR_EXPORT [[nodiscard]] MgErr FRemove(Path path);
ZR_EXPORT [[nodiscard]] MgErr FNewDir(Path path, int32 permissions);
ZR_EXPORT [[nodiscard]] MgErr FListDir(Path folder, UHandle names, UHandle types);
ZR_EXPORT int32 FGetDefPerm(int32 permissions);
ZR_EXPORT UHandle FGetDefGroup(UHandle group);
ZR_EXPORT int32 FileNameChk(ConstPStr name, Path folder, int32 skip, PStr offending);
ZR_EXPORT [[nodiscard]] MgErr FMGetVolPath(Path path, Path *out);
ZR_EXPORT [[nodiscard]] MgErr FGetVolInfo(Path path, VolumeInfo *info);
ZR_EXPORT [[nodiscard]] MgErr FMGetVolInfo(Path path, double *freeBytes, double *totalBytes);
// Wildcard matching of file names ('*', '?', '`' escapes; without case).
ZR_EXPORT Bool32 FStrFitsPat(const uInt8 *pattern, const uInt8 *name, int32 patternLength, int32 nameLength);
ZR_EXPORT Bool32 FFindMatchCh(const uInt8 *text, int32 *position, int32 length);
// The application program's file name; the folder it lies in.
ZR_EXPORT [[nodiscard]] MgErr FAppCStr(char *buffer, int32 size);
ZR_EXPORT [[nodiscard]] MgErr FAppPath(Path path);

// File types from file-name extensions: the type of the last component's
// (or the name's) extension, 0 when unknown; appending and stripping the
// extension of a type.
ZR_EXPORT uInt32 HasRezExt(Path path);
ZR_EXPORT uInt32 PStrHasRezExt(ConstPStr name);
ZR_EXPORT [[nodiscard]] MgErr PStrAppendRezExt(PStr name, uInt32 type);
ZR_EXPORT int32 PStrStripRezExt(PStr name, uInt32 type);

// Internal operations of the file manager.
// Takes over the two extension tables, AZ handles {i32 count, entries {u32
// type, 4 bytes of extension}} (either may be NULL), disposing earlier ones.
void FSetExtensionTables(UHandle primary, UHandle secondary);
void FDisposeExtensionTables(void);
// The system's file name of an absolute path (UTF-8, NUL-ended): 1 for a path that is
// not absolute, a bad volume or a component that fails FileNameChk, 7 for
// a volume without a folder. A component missing in exact case is matched
// once more ignoring case in its folder. With resolveShortcuts, a name
// ending in ".lnk" has its shell shortcut files replaced by their targets;
// symbolic links are followed by the system itself.
[[nodiscard]] MgErr FPathToNativeText(Path path, char *name, int32 size, Bool32 resolveShortcuts);
// A path from the system's text for a file name (UTF-8), converted to the
// engine's code page: 1 when it cannot be written in it.
[[nodiscard]] MgErr FNativeTextToPath(const char *name, Path *path);
[[nodiscard]] MgErr FErrnoToMgErr(int32 error, Bool32 missingIsArgument);
[[nodiscard]] MgErr FWin32ErrToMgErr(int32 error);
[[nodiscard]] MgErr FNewDirTree(Path path);
[[nodiscard]] MgErr FCheckIsFolder(Path path);  // 0 folder, 1 file, 7 missing
[[nodiscard]] MgErr FCurrentDirPath(Path *path);
// The private temporary folder of the process (made on first use).
[[nodiscard]] MgErr FGetTempDir(Path *path);
[[nodiscard]] MgErr FAppExePath(Path *path);
[[nodiscard]] MgErr FEngineDirPath(Path *path);
// The folder named by the path-typed configuration key of the token into
// *path (made when NULL); when the key is missing or names no existing
// folder, the fallback (when given) is copied in. 0, or 2 without memory.
[[nodiscard]] MgErr FGetConfigFolder(int32 token, Path *path, Path fallback);
[[nodiscard]] MgErr FTargetsFolderPath(Path *path);
// Modification time (seconds since 1904) and read-only flag, from the open
// file when one is given, else from the path; 0 for a volume.
[[nodiscard]] MgErr FGetModDateOfFile(Path path, File file, uInt32 *modified, int32 *readOnly);
[[nodiscard]] MgErr FTouchModDate(Path path);
// Replaces each component after the volume by its name as stored on disk;
// 7 (the path unchanged) when one does not exist.
[[nodiscard]] MgErr FLongNamePath(Path path);
// The path that the path's system name reads back as, in out or a new
// handle; NULL on failure.
Path FNativePathRoundTrip(Path out, Path path);
// Copies a file's data into an existing file, then removes the source.
[[nodiscard]] MgErr FMoveByCopy(Path from, Path to);
// FMWrite at the end of the file as it is when the bytes land (they are
// never written over bytes that another writer has just added), leaving
// the position after them: a seek to the end and a write, in one system
// call for each of a run of appends. Answers as FMWrite does; a count of
// 0 only moves the position to the end.
[[nodiscard]] MgErr FMAppend(File file, int32 count, int32 *actual, const void *buffer);

// Holds a path for a scope and destroys it at the end.
class PathHolder {
 public:
  explicit PathHolder(Path path = nullptr) : path_(path) {}
  ~PathHolder() { FDestroyPath(&path_); }
  PathHolder(const PathHolder &) = delete;
  PathHolder &operator=(const PathHolder &) = delete;
  Path get() const { return path_; }
  Path *out() { return &path_; }

 private:
  Path path_;
};

// Start-up and shutdown of the file manager (manager start-up).
[[nodiscard]] MgErr FMgrInit(void);
void FMgrExit(void);
