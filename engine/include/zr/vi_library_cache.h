// Working with VI libraries: opening them through a small cache that keeps
// recently used libraries open, changing a library on a working copy that
// is written back afterwards, finding, expanding, adding, removing and
// listing entries, and keeping the palette lists in step.
//
// A file inside a library is named by the library's path followed by the
// file's name, so the folder of such a path is the library file itself.
#pragma once

class RFReadWrite;

#include "zr/files.h"
#include "zr/geometry.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/types.h"
#include "zr/zone_handle.h"

// Open modes of OpenArchive.
enum : int32 {
  kArchiveForChange = 0,  // on a working copy, written back when its slot is flushed
  kArchiveReadOnly = 1,
};

// States of a cache slot.
enum : int32 {
  kArchiveSlotEmpty = 0,
  kArchiveSlotReadOnly = 1,       // a library open read-only
  kArchiveSlotWorkingCopy = 2,    // a working copy open
  kArchiveSlotWorkingChanged = 3, // a working copy closed with changes not yet written back
};

// Opens the library through the cache: a library already held by a slot
// gives the slot's refnum again. 1 for a mode other than 0 and 1 or a file
// that is not a library.
ZR_EXPORT [[nodiscard]] MgErr OpenArchive(Path path, ResRefnum *refnum, int32 mode, uInt32 *type, uInt32 *creator);
// Ends one use of a refnum from OpenArchive; a refnum no slot holds is
// closed with RCloseFile.
ZR_EXPORT [[nodiscard]] MgErr CloseArchive(ResRefnum refnum);
// on: keeps libraries open until the calling top-level VI finishes; off:
// ends that again. The result of the clean-up registration (non-zero when
// one was made or removed).
ZR_EXPORT int32 RTSetArchiveCache(Bool32 on);

// Used inside the engine.
// Raises and lowers the caching depth around an operation that opens
// libraries several times (each library operation does).
void ArchiveRaiseCaching(void);
void ArchiveEndCaching(void);
// What a slot holds, for the library operations and tests: slot 0 is the
// read slot (mode 1), slot 1 the write slot (mode 0).
struct ArchiveSlotInfo {
  ResRefnum refnum;
  int32 state;
  int32 uses;
};
ArchiveSlotInfo ArchiveSlotState(int32 slot);
int32 ArchiveCachingDepth(void);
// Start of the library code: reads `gCachedArc.extreme`,
// `SaveBackIntoOriginalFile` and (again, on first use)
// `maxVISizeForMemoryUncompress`, and makes the working copy's path.
[[nodiscard]] MgErr ArchiveStart(void);
// Shutdown: writes pending edits back to their library, closes the cached
// libraries and deletes the temporary files.
[[nodiscard]] MgErr CleanUpArchive(void);

// Finding entries.
//
// The directory entry named name (case ignored) inside the library's
// loaded directory, or NULL (also when the directory cannot be read).
ZR_EXPORT UPtr GetADEntryForName(ResRefnum library, ConstPStr name);
// Whether the library holds an entry of that name, and its file type: 7
// when absent. In a built application the application's own library is
// asked first, and its answer stands unless it is 7.
ZR_EXPORT [[nodiscard]] MgErr FileInArchive(Path library, ConstPStr name, uInt32 *type);

// What the directory tells of a file inside a library.
struct ArchiveEntryInfo {
  uInt32 type;
  uInt32 creator;  // always the engine's
  uInt32 created;  // seconds since 1904-01-01
  uInt32 modified;
};
// The entry of a path inside a library (the application's library asked
// first, as FileInArchive): 7 when absent.
[[nodiscard]] MgErr ArchiveGetEntryInfoForPath(Path path, ArchiveEntryInfo *info);

// Expanding entries.
//
// The named entry ('CPRF', else 'UCRF', by name) expanded into a new AZ
// handle; *out NULL on failure.
ZR_EXPORT [[nodiscard]] MgErr ArchiveExtractResourceHandle(ResRefnum library, ConstPStr name, UHandle *out);
// As ArchiveExtractResourceHandle; on success the handle also goes into
// the holder when one is given.
[[nodiscard]] MgErr ArchiveExtractToZone(ResRefnum library, ConstPStr name, UHandle *out, ZoneHandle *holder);
// Opens the library of the path (read-only, through the cache) and
// extracts the entry named by the path's last component: to the
// destination file when one is given (dated as the entry; *refnum then
// gets that file opened read-only when asked for), else as a resource
// file over memory (entries up to `maxVISizeForMemoryUncompress` bytes)
// or over a temporary file (larger ones) whose refnum goes to *refnum.
// *type gets the entry's file type, *where (-1, -1).
[[nodiscard]] MgErr ArchiveExtractFileForPath(Path path, Path destination, ResRefnum *refnum, uInt32 *type,
                                              Point *where);
// Opens the path as a resource file; when that fails, opens its folder as
// a library (read-only, outside the cache) and looks the last name up:
// *refnum is then the library's and *entryId the entry's (0 for a plain
// file). *modified gets the date of the file or library when asked for.
// With an unbound reader given, it is also opened on the same file (in the
// same mode); on any error nothing stays open.
[[nodiscard]] MgErr ArchiveOpenFileOrEntry(Path path, int32 mode, ResRefnum *refnum, RFReadWrite *readWrite,
                                           int32 *entryId, uInt32 *modified);

// Adding and removing entries.
//
// Flags of an addition.
enum : uInt32 {
  kArchiveAddTopLevel = 0x10000,  // the entry is a top-level VI (never cleared on replace)
  kArchiveAddStored = 0x1000000,  // stored unchanged ('UCRF') instead of compressed
};
// Adds the file held in data as the entry name, or replaces the entry of
// that name (which keeps its id and creation date). VIs and controls get
// their icon and other id-0 resources copied and, unless skipPalette is
// set, a palette item. *entryId gets the entry's id. Data stored unchanged
// belongs to the library from the call on (a failed add disposes it);
// data that is compressed stays the caller's.
ZR_EXPORT [[nodiscard]] MgErr ArchiveAddMemoryFile(ResRefnum library, UHandle data, uInt32 modified, uInt32 created,
                                                   ConstPStr name, uInt32 fileType, uInt32 version, int32 *entryId,
                                                   uInt8 skipPalette, uInt32 flags);
// As ArchiveAddMemoryFile with the file at path (dated as the file).
[[nodiscard]] MgErr ArchiveAddFile(ResRefnum library, Path path, ConstPStr name, uInt32 fileType, uInt32 version,
                                   int32 *entryId, uInt8 skipPalette, uInt32 flags);
// Removes the entry with its copied resources and palette item: 15 when
// absent; a palette error is returned before anything is removed.
ZR_EXPORT [[nodiscard]] MgErr ArchiveRemoveFile(ResRefnum library, ConstPStr name);

// Palette lists: 'PLM2' and 'CPST' of id -1 (VIs) or -2 (controls).
ZR_EXPORT [[nodiscard]] MgErr ExistsPALMEntry(ResRefnum library, ConstPStr name, uInt32 fileType, int32 *exists);
// 1 when the list holds no such name.
ZR_EXPORT [[nodiscard]] MgErr RenamePALMEntry(ResRefnum library, uInt32 fileType, ConstPStr oldName, ConstPStr newName);
ZR_EXPORT [[nodiscard]] MgErr AddPALMEntry(ResRefnum library, int32 entryId, uInt32 fileType, ConstPStr name);
// Removes the name from both lists.
ZR_EXPORT [[nodiscard]] MgErr RmvPALMEntry(ResRefnum library, ConstPStr name);
// Sets and clears bits of the flag byte of the name's palette item; the
// flags before in *oldFlags (0 when the name has no item).
[[nodiscard]] MgErr ArchiveSetEntryPalmFlags(ResRefnum library, uInt32 fileType, ConstPStr name, uInt8 set, uInt8 clear,
                                             uInt8 *oldFlags);

// Listing.
//
// Sort modes.
enum : int32 {
  kArchiveSortNone = 0,
  kArchiveSortByName = 1,
  kArchiveSortTopLevelFirst = 2,
  kArchiveSortTopLevelLast = 3,
};
// Option bit 0: VIs and controls named with a template extension report
// the template type.
constexpr int32 kArchiveListTemplates = 1;
// Fills names with the entries' names as a concatenated Pascal-string list
// {i32 count, names}, info12 with {u32 flags, u32 type, i32 id} and info8
// with {u32 flags, u32 type} per entry (either may be NULL); flags are the
// directory's top-level bit or'ed with 3.
[[nodiscard]] MgErr ArchiveListRefnum(ResRefnum library, UHandle names, UHandle info12, UHandle info8, int32 sortMode,
                                      int32 options);
// Opens the library read-only through the cache and lists it.
[[nodiscard]] MgErr ArchiveListDir(Path library, UHandle names, UHandle info8, int32 sortMode, int32 options);

// Creating and inspecting libraries.
//
// An empty library with its directory and both palette lists.
[[nodiscard]] MgErr ArchiveCreate(Path path, ConstPStr name, Bool32 replace);
// True when the file's header names the library file type.
bool ArchiveIsLibrary(Path path, MgErr *err);
// The saved version of an open VI or control file.
[[nodiscard]] MgErr ArchiveFileVersion(ResRefnum file, uInt32 *version);
// Writes the zone handle's bytes to a new or replaced file.
[[nodiscard]] MgErr WriteZoneToFile(Path path, const ZoneHandle &data);
