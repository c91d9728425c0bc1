// What the library cache, the entry access, the editing and the palette
// code share inside the files subsystem.
#pragma once

#include "zr/path.h"
#include "zr/resources.h"
#include "zr/types.h"
#include "zr/vi_library.h"

namespace vilib {

// The temporary files of the library code, all in the private temporary
// folder and named after the process-unique number.
enum class TempFile : int32 {
  kWorkingCopy = 0,  // "tarc%ld.qrb": the copy of the library being changed
  kExpandVI,         // "uarc%ld.vi"
  kExpandVI2,        // "uarc2%ld.vi": a second VI expanded at the same time
  kExpandControl,    // "uarc%ld.ctl"
  kExpandExtCode,    // "uarc%ld.vuz"
  kCount,
};

// The path of a temporary file, made on first use and kept until
// RemoveTempFiles (valid until then; the caller must not dispose it). NULL
// when no temporary folder can be had or memory is short.
[[nodiscard]] Path TempFilePath(TempFile which);
// Deletes every temporary file whose path was made and forgets the paths;
// failures other than "not found" are reported. The working copy is kept
// when keepWorkingCopy is set (it holds edits that could not be saved).
void RemoveTempFiles(bool keepWorkingCopy);

// Writes the working copy back to the library path: in place, or by moving
// it there; when that fails, beside the library as "rescued.qrb", and when
// even that fails, as "rescued.qrb" in the user's documents folder or else
// in the private temporary folder (kept at shutdown). 0 when
// the edits landed somewhere (the working copy is then gone); otherwise
// the working copy stays where it is and the first error is returned.
[[nodiscard]] MgErr WriteBackWorkingCopy(Path workingCopy, Path library);

// Settings of the library code. ReadLibrarySettings reads
// `SaveBackIntoOriginalFile` (default true) and forgets the expansion
// limit, which `maxVISizeForMemoryUncompress` gives on its next use
// (default 4194304; a negative value means the default): entries larger
// than it are expanded into temporary files instead of memory.
void ReadLibrarySettings();
bool SaveBackIntoOriginalFile();
int32 MaxSizeForMemoryExpansion();

}  // namespace vilib

namespace vilib {

// An entry's data resource ('CPRF' expanded, 'UCRF' copied as it is). The
// reader holds the resource and releases it when destroyed, unless the
// resource was changed meanwhile.
class EntryReader {
 public:
  EntryReader() = default;
  ~EntryReader();
  EntryReader(const EntryReader &) = delete;
  EntryReader &operator=(const EntryReader &) = delete;

  // By entry id, or by the entry's name: the 'CPRF' resource, else the
  // 'UCRF' one (whose error is returned).
  [[nodiscard]] MgErr OpenById(ResRefnum library, int32 id);
  [[nodiscard]] MgErr OpenByName(ResRefnum library, ConstPStr name);
  // The expanded length (checked against the resource: 13 for a
  // compressed length of 0, 74 when malformed).
  [[nodiscard]] MgErr Size(int32 *size) const;
  [[nodiscard]] MgErr ReadInto(LibEntrySink *sink) const;

 private:
  UHandle data_ = nullptr;
  bool compressed_ = false;
};

// The directory entry of the name in an open library: 7 when absent, the
// directory's error when it cannot be read.
[[nodiscard]] MgErr FindEntry(ResRefnum library, ConstPStr name, ADirEntry *entry);
// The expanded entry in a new AZ handle.
[[nodiscard]] MgErr ExpandToHandle(const EntryReader &reader, UHandle *out);

}  // namespace vilib
