// The resource manager: resource files (blocks of bytes named by a
// four-character type, a 32-bit id and optionally a name) opened by refnum,
// their resources handed out as AZ handles that stay owned by the file.
#pragma once

#include "zr/path.h"
#include "zr/types.h"
#include "zr/zone_handle.h"

// Attribute bits. File attributes: opened read-only (kept in memory only),
// map changed since read or written. Resource attributes: data changed and
// not yet written, protected from removal.
enum : int32 {
  kResFileReadOnly = 0x80,
  kResFileChanged = 0x20,
  kResChanged = 0x02,
  kResProtected = 0x08,
};

// File types of the engine's resource files.
constexpr uInt32 kResTypeVI = FourCharTag("ZRIN");
constexpr uInt32 kResTypeControl = FourCharTag("ZRCC");
constexpr uInt32 kResTypeLibrary = FourCharTag("ZRAR");
constexpr uInt32 kResTypePlain = FourCharTag("ZRRS");
// The resource type of version records.
constexpr uInt32 kResVersionType = FourCharTag("vers");
// The resource type of the platform a subroutine's code is for, and the
// value that names this engine's.
constexpr uInt32 kResPlatformType = FourCharTag("PLAT");
inline constexpr char kResThisPlatform[4] = {'i', '3', '8', '6'};

typedef int32 ResRefnum;

// Files. A file is opened for reading and writing (mode 0) or for reading
// only (kResOpenReadOnly).
constexpr int32 kResOpenReadOnly = 1;
ZR_EXPORT [[nodiscard]] MgErr ROpenFile(Path path, int32 mode, ResRefnum *refnum, uInt32 *type, uInt32 *creator);
ZR_EXPORT [[nodiscard]] MgErr RCreateFile(Path path, Bool32 replace, uInt32 creator, uInt32 type, int32 permissions);
ZR_EXPORT [[nodiscard]] MgErr RCloseFile(ResRefnum refnum);
ZR_EXPORT [[nodiscard]] MgErr RUpdateFile(ResRefnum refnum);

// Resources by type and id, name (ignoring case) or position.
ZR_EXPORT [[nodiscard]] MgErr RGet(ResRefnum refnum, uInt32 type, int32 id, UHandle *out);
ZR_EXPORT [[nodiscard]] MgErr RGetNamed(ResRefnum refnum, uInt32 type, ConstPStr name, UHandle *out);
ZR_EXPORT [[nodiscard]] MgErr RGetInd(ResRefnum refnum, uInt32 type, int32 index, UHandle *out);
ZR_EXPORT [[nodiscard]] MgErr RGetString(ResRefnum refnum, int32 id, UHandle *out);
ZR_EXPORT [[nodiscard]] MgErr RGetIndString(ResRefnum refnum, PStr out, int32 id, int32 index);
// Item `index` (from 1) of the list resource of that type and id (a
// 'STR#' or 'DNm#' list) as a Pascal string; 0 or the lookup's error.
[[nodiscard]] MgErr GetResListEntry(ResRefnum refnum, PStr out, int32 id, int32 index, uInt32 type);
ZR_EXPORT [[nodiscard]] MgErr RAdd(UHandle h, ResRefnum refnum, uInt32 type, int32 id, ConstPStr name);
ZR_EXPORT [[nodiscard]] MgErr RRemove(UHandle h, ResRefnum refnum);
ZR_EXPORT [[nodiscard]] MgErr RCount(ResRefnum refnum, uInt32 type, int32 *count);
ZR_EXPORT [[nodiscard]] MgErr RCountTypes(ResRefnum refnum, int32 *count);
ZR_EXPORT [[nodiscard]] MgErr RGetIndType(ResRefnum refnum, uInt32 *type, int32 index);
ZR_EXPORT int32 RUniqueID(ResRefnum refnum, uInt32 type);

// A resource named by its handle.
ZR_EXPORT [[nodiscard]] MgErr RGetInfo(UHandle h, int32 *id, uInt32 *type, PStr name);
ZR_EXPORT [[nodiscard]] MgErr RGetAttrs(UHandle h, int32 *attributes);
ZR_EXPORT [[nodiscard]] MgErr RSetAttrs(UHandle h, int32 attributes);
ZR_EXPORT [[nodiscard]] MgErr RSize(UHandle h, int32 *size);
ZR_EXPORT [[nodiscard]] MgErr RChanged(UHandle h);
ZR_EXPORT [[nodiscard]] MgErr RDetach(UHandle h);
ZR_EXPORT [[nodiscard]] MgErr RRelease(UHandle h);

// Used inside the engine.
// Opens the image in h (read-only) when h is given, else over the open OS
// file; on success the resource file owns h or the file, on failure the
// caller keeps it.
struct PlatformFile;
[[nodiscard]] MgErr ROpenImageOrFile(PlatformFile *file, int32 mode, ResRefnum *refnum, uInt32 *type, uInt32 *creator,
                                     UHandle h, int32 zoneKind);
// Opens the file at path, or the engine library's own file for a NULL or
// empty path.
[[nodiscard]] MgErr ROpenAppFile(Path path, int32 mode, ResRefnum *refnum);
// A refnum that searches the given open files in order.
[[nodiscard]] MgErr ROpenChain(ResRefnum *refnum, int32 count, const ResRefnum *files);
[[nodiscard]] MgErr RFileTypeAndCreator(Path path, uInt32 *type, uInt32 *creator);
[[nodiscard]] MgErr RExists(ResRefnum refnum, uInt32 type, int32 id, int32 *flag);
// Pointer to item index (from 1) of the u16-counted Pascal-string list
// resource (type, id); valid while the resource stays loaded.
[[nodiscard]] MgErr RGetListItem(ResRefnum refnum, const uInt8 **out, int32 id, int32 index, uInt32 type);
[[nodiscard]] MgErr RGetPStr(ResRefnum refnum, int32 id, PStr out);
// Item index (from 1) of a long-string list resource as a new AZ handle
// {u32 length, bytes}.
[[nodiscard]] MgErr RGetIndLStr(ResRefnum refnum, UHandle *out, int32 id, int32 index, uInt32 type);
[[nodiscard]] MgErr RGetPath(ResRefnum refnum, uInt32 type, int32 id, Path *out);
// Path index (from 1) of the 'PTH#' resource id.
[[nodiscard]] MgErr RGetIndPath(ResRefnum refnum, Path *out, int32 id, int32 index);
[[nodiscard]] MgErr RGetModDate(Path path, ResRefnum refnum, uInt32 *seconds, int32 *readOnly);
[[nodiscard]] MgErr RGetFileAttrs(ResRefnum refnum, int32 *attributes);
[[nodiscard]] MgErr RSetFileAttrs(ResRefnum refnum, int32 attributes);
[[nodiscard]] MgErr RPreAllocFile(ResRefnum refnum, int32 count);

// Start-up and shutdown of the resource manager (manager start-up).
[[nodiscard]] MgErr RMgrInit(void);
void RMgrExit(void);
