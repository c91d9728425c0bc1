// Paths: a DS handle {i16 kind, i16 component count, Pascal-string
// components}, and their text and flat forms.
//
// An absolute path's first component is a volume: one drive letter, or for
// a network path the text "\\server\share". On this platform a drive maps
// to a folder through the volume table (drive C is "/" unless configured
// otherwise), so the POSIX text "/a/b" and the Windows text "C:\a\b" are the
// same path (C, a, b). Path text written by the engine is POSIX text; a
// volume that no folder is mapped to is written in its Windows form, so
// every path's text parses back to the same path.
#pragma once

#include "zr/strings.h"
#include "zr/types.h"

typedef UHandle Path;

enum : int16 {
  kPathAbsolute = 0,
  kPathRelative = 1,
  kPathNotAPath = 2,
  kPathUNC = 3,
};

// Construction and destruction. A NULL argument asks for a new handle;
// otherwise the given handle is resized.
ZR_EXPORT [[nodiscard]] Path FEmptyPath(Path path);
ZR_EXPORT [[nodiscard]] Path FNotAPath(Path path);
// Components are Pascal strings in a NULL-ended list. NULL when path is
// neither a path nor the not-a-path value, for a bad kind, without memory,
// or for kind 0 with an empty first component (the path is then disposed).
ZR_EXPORT [[nodiscard]] Path FMakePath(Path path, int32 kind, ...);
// Parses path text (POSIX or Windows form) into *path, creating or
// resizing the handle; NULL text gives the empty path. 2 without memory;
// 7 for POSIX text below no folder of the volume table; 1 for a drive name
// no path can hold (".:"), or a volume holding ':' left when up-levels
// climb above the drive ("C:\..\a:b").
ZR_EXPORT [[nodiscard]] MgErr FTextToPath(const uInt8 *text, int32 length, Path *path);
ZR_EXPORT [[nodiscard]] MgErr FStringToPath(LStrHandle text, Path *path);
ZR_EXPORT [[nodiscard]] MgErr FPathToPath(Path *path);
ZR_EXPORT [[nodiscard]] MgErr FPathCpy(Path destination, Path source);
ZR_EXPORT MgErr FDestroyPath(Path *path);
ZR_EXPORT MgErr FDisposePath(Path path);

// Access and tests.
ZR_EXPORT Bool32 FIsAPath(Path path);
ZR_EXPORT Bool32 FIsAPathOrNotAPath(Path path);
ZR_EXPORT Bool32 FIsEmptyPath(Path path);
ZR_EXPORT Bool32 FIsAbsPath(Path path);
ZR_EXPORT Bool32 FIsAPathOfType(Path path, int32 kind);
ZR_EXPORT [[nodiscard]] MgErr FGetPathType(Path path, int32 *kind);
ZR_EXPORT [[nodiscard]] MgErr FSetPathType(Path path, int32 kind);
ZR_EXPORT int32 FDepth(Path path);
ZR_EXPORT [[nodiscard]] MgErr FName(Path path, UHandle name);
ZR_EXPORT [[nodiscard]] MgErr FNamePtr(Path path, PStr name);
ZR_EXPORT [[nodiscard]] MgErr FNthName(Path path, int32 index, PStr name);
ZR_EXPORT [[nodiscard]] MgErr FSetNthName(Path path, ConstPStr name, int32 index);
ZR_EXPORT [[nodiscard]] MgErr FVolName(Path path, Path out);
ZR_EXPORT [[nodiscard]] MgErr FDirName(Path path, Path out);
ZR_EXPORT [[nodiscard]] MgErr FAppendName(Path path, ConstPStr name);
ZR_EXPORT [[nodiscard]] MgErr FAddPath(Path base, Path relative, Path out);
ZR_EXPORT [[nodiscard]] MgErr FRelPath(Path from, Path to, Path out);
ZR_EXPORT [[nodiscard]] MgErr FCommonPrefixPath(Path path, Path other);
ZR_EXPORT [[nodiscard]] MgErr FNormalizePath(Path path);
ZR_EXPORT int32 FPathCmp(Path a, Path b);
ZR_EXPORT Bool32 FPathEqual(Path a, Path b);
ZR_EXPORT int32 FPathCmpLexical(Path a, Path b);
ZR_EXPORT int32 FPathBodySize(Path path);
ZR_EXPORT int32 FDeflatePath(Path path);

// Text forms. The long-string buffer protocol: a negative count on entry
// asks for the length only, stored in the count; otherwise the text is
// written (no NUL) and the count set to its length.
ZR_EXPORT [[nodiscard]] MgErr FPathToText(Path path, LStrPtr text);
ZR_EXPORT [[nodiscard]] MgErr FPathToDSString(Path path, LStrHandle *text);
ZR_EXPORT [[nodiscard]] MgErr FPathToFileSystemDSString(Path path, LStrHandle *text);
ZR_EXPORT [[nodiscard]] MgErr FPathToAZString(Path path, LStrHandle *text);
ZR_EXPORT UHandle PathToCString(Path path);
ZR_EXPORT [[nodiscard]] MgErr FPathToCStrPtr(Path path, char **text);
// Components joined with '/', an absolute path starting with '/' before
// its volume ("/C/a/b").
ZR_EXPORT [[nodiscard]] MgErr FPathToSlashText(Path path, LStrPtr text);
ZR_EXPORT [[nodiscard]] MgErr FPathToSlashAZString(Path path, LStrHandle *text);
ZR_EXPORT [[nodiscard]] MgErr FPathToUNCPath(Path path, Path *out);
ZR_EXPORT void FGetFileExtension(const char *name, char *extension);
// The path's text into a C buffer of size bytes, NUL-ended and cut to fit;
// returns the length written.
int32 FPathToCText(Path path, char *buffer, int32 size);

// The display text of the not-a-path value (default "<Not A Path>"); the
// application shell sets its localised text at start-up.
ConstPStr FNotAPathText(void);
void FSetNotAPathText(ConstPStr text);

// Flat form "PTH0". FFlattenPath returns the size and writes the bytes when
// buffer is given. FUnFlattenPath returns the bytes read, 0 on failure;
// FUnFlattenPathLen reads at most length bytes and returns length + 1 on
// failure. FUnFlattenPathBytes is the checked reader under both: 0, 74 for
// malformed or short input, 2 without memory, 1 when *path already held a
// handle and the input is a NULL path; *used receives the bytes read.
ZR_EXPORT int32 FFlattenPath(Path path, UPtr buffer);
ZR_EXPORT int32 FUnFlattenPath(const uInt8 *flat, Path *path);
ZR_EXPORT int32 FUnFlattenPathLen(const uInt8 *flat, Path *path, int32 length);
[[nodiscard]] MgErr FUnFlattenPathBytes(const uInt8 *flat, int32 length, Path *path, int32 *used);
// Path number index (from 1) of a path list {u32 count, flat paths each
// padded to a multiple of 4 bytes} held in length bytes: 15 for an index
// outside the list or an entry that is no flat path, 74 for a list cut
// short or a malformed path.
[[nodiscard]] MgErr FPathListGetIndPath(const uInt8 *list, int32 length, int32 index, Path *path);

// The volume table: which folder a drive letter, or a network share
// "\\server\share", stands for. Drive C is "/" until configured otherwise;
// a NULL folder removes the entry. 1 for a bad volume or a folder that is
// not an absolute POSIX text.
[[nodiscard]] MgErr FSetVolumeFolder(ConstPStr volume, const char *folder);
void FResetVolumeTable(void);
// Adds the entries of the configuration key "driveTable" to the volume
// table (items "C:=/folder" or "\\server\share=/folder").
void FReadVolumeTable(void);
// The drive letters that have a folder, in order, as a C string.
int32 FMappedDriveLetters(char *letters, int32 size);
