// Files and folders by name for the engine's file manager: status,
// listings, renaming without replacing, copying, removing, folders, volume
// sizes, the current folder and the private temporary folder. Names are
// system text (UTF-8); errors are errno values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/file_stamp.h"

namespace platform {
struct FileStatus {
  bool folder = false;
  bool regular = false;   // a plain file: no folder, device, FIFO or socket
  bool readOnly = false;  // the owner may not write
  int64_t size = 0;
  int64_t created = 0;    // seconds since 1970; the modification time when the system keeps none
  int64_t modified = 0;
  bool link = false;  // a symbolic link, seen when links are not followed
  FileStamp stamp;    // the same look's stamp, as ReadFileStamp gives it
};
// Follows symbolic links unless told not to.
int FileStatusOf(const char *name, bool followLinks, FileStatus *status);

struct FolderEntry {
  std::string name;
  bool folder = false;
  bool unreadable = false;  // its status could not be read
};
// The entries of a folder other than "." and "..", in the system's order.
int ListFolder(const char *name, std::vector<FolderEntry> *entries);
// The names alone, in the same order: no status is read.
int ListFolderNames(const char *name, std::vector<std::string> *names);

// Renames a file or folder; EEXIST when the destination exists. Across
// file systems a file is copied and removed, a folder copied whole and
// removed.
int RenameNoReplace(const char *from, const char *to);
// Renames a file over the destination in one step: a file of that name is
// replaced, never missing in between. Both lie on one file system.
int RenameReplacing(const char *from, const char *to);
// Copies a file's bytes, permissions and modification time into a new
// file; EEXIST when the destination exists.
int CopyFileTo(const char *from, const char *to);
// Removes a file, a symbolic link itself, or an empty folder.
int RemoveEntry(const char *name);
int MakeFolder(const char *name);
int SetReadOnly(const char *name, bool readOnly);
// Sets the modification time (seconds since 1970); the system keeps no
// settable creation time.
int SetModified(const char *name, int64_t modified);
int VolumeSizes(const char *name, uint64_t *total, uint64_t *free);
int CurrentFolder(std::string *name);
int SetCurrentFolder(const char *name);
// The name made absolute against the current folder, with ".", ".." and
// repeated separators resolved by the text alone (links are not followed).
int AbsoluteName(const char *name, std::string *absolute);
// The process's default permission mask.
unsigned DefaultPermissionMask();
// The process's private temporary folder, made on first use with mode 0700
// as "zr-run-" and six unpredictable characters in the user's own folder
// "zr-" and the effective user id under TempFolderBase() (mode 0700; in
// TempFolderBase() itself when that folder is not the user's alone). The
// process holds a lock on it while it lives; making it first removes the
// folders of runs that ended without removing theirs (none holds its lock
// any more).
int PrivateTempFolder(std::string *name);
// The folder the private temporary folder is made in: $TMPDIR when it is
// an absolute name, else /tmp.
std::string TempFolderBase();
// Removes the private temporary folder when nothing is left in it, and
// lets its lock go. In a forked child it only forgets the folder, which
// stays its parent's.
void ReleasePrivateTempFolder();
// Writes the bytes to a new file in the folder (mode 0600) whose name is
// the prefix and six unpredictable characters, and syncs it; *name is its
// full name. A failed write leaves no file behind.
int WriteNewFile(const char *folder, const char *prefix, const void *bytes, size_t size, std::string *name);
}  // namespace platform
