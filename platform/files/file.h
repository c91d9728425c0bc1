// Open files for the engine's file manager. The engine asks for an access
// (read, write or both) and a sharing mode (none, read, read and write).
// The file system does not enforce sharing, so the layer keeps a table of
// the engine's own open files by device and inode and refuses an open that
// conflicts with one of them: it is refused when its access is not shared
// by an open already there, or when an open already there has an access
// the new sharing mode does not allow. Opens by other processes are not
// seen. Errors are errno values; a sharing conflict is kFileShareViolation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/file_stamp.h"

struct PlatformFile;

namespace platform {
constexpr int kFileShareViolation = -32;

enum class FileAccess { kReadWrite, kRead, kWrite };
enum class FileShare { kNone, kRead, kReadWrite };
enum class FileCreation {
  kExisting,          // the file must exist
  kExistingTruncate,  // it must exist and is cut to length 0 once admitted
  kNew,               // it must not exist
  kAlways,            // created, or an existing one cut to length 0 once admitted
};

int FileOpen(const char *name, FileAccess access, FileShare share, FileCreation creation, PlatformFile **file);
// Opens an existing regular file. The open never waits, so a FIFO or device
// put in the file's place cannot stop the caller; anything but a regular
// file is refused with EINVAL.
int FileOpenRegular(const char *name, FileAccess access, FileShare share, PlatformFile **file);
int FileClose(PlatformFile *file);
int FileRead(PlatformFile *file, void *buffer, size_t count, size_t *done);
// Writes at the file's position.
int FileWrite(PlatformFile *file, const void *buffer, size_t count, size_t *done);
// Writes at the end of the file as it is when the bytes land, and leaves
// the position there: the system's append mode, which stays on for the
// appends that follow (no seek before each) and is turned off by the next
// FileWrite. A file that cannot seek takes the bytes as FileWrite does.
// No bytes: the position moves to the end (a file without one: nothing).
int FileAppend(PlatformFile *file, const void *buffer, size_t count, size_t *done);
int FileTell(PlatformFile *file, int64_t *position);
int FileSetPosition(PlatformFile *file, int64_t position);
// Moves to the end of the file in one call, without asking its size.
int FileSetPositionToEnd(PlatformFile *file);
int FileSize(PlatformFile *file, int64_t *size);
int FileSetSize(PlatformFile *file, int64_t size);
// Locks or unlocks count bytes from offset (an advisory record lock).
int FileLockRange(PlatformFile *file, int64_t offset, int64_t count, bool lock);
// Modification time (seconds since 1970) and whether the owner may not write.
int FileTimes(PlatformFile *file, int64_t *modified, bool *readOnly);
// The open file's stamp (see file_stamp.h).
int FileGetStamp(PlatformFile *file, FileStamp *stamp);

// Reads a whole named regular file (opened as FileOpenRegular does) of at
// most limit bytes (EFBIG when larger), as readers of shortcuts and settings
// need.
int ReadRegularFile(const char *name, size_t limit, std::string *bytes);
// Reads exactly count bytes at offset of an open descriptor; false when
// the file ends first or the read fails.
bool ReadExactlyAt(int fd, void *buffer, size_t count, int64_t offset);
}  // namespace platform
