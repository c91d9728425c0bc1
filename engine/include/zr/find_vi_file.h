// Finding VI files before they are loaded: by name near an expected path,
// in the application's own library, in VI libraries, among the VIs
// embedded in a caller's file, along the VI search path and last by asking
// the user. A set of names known to be missing keeps one load from asking
// twice for the same file.
#pragma once

#include <vector>

#include "zr/path.h"
#include "zr/resources.h"
#include "zr/types.h"

// Results of FindVIFile. 5 and 6 are answers of the load-progress dialog
// and are passed up unchanged.
enum : int32 {
  kFindNotFound = 0,
  kFindFound = 1,         // in the application library, a neighbouring library, the search path or by the user
  kFindFoundHere = 2,     // in the folder of the given path, or as an embedded instance
  kFindCancelled = 3,     // by the user, or no search allowed
  kFindContinue = 4,
  kFindStopLoad = 5,      // stop the whole load
  kFindGoOnWithout = 6,   // go on without the missing items
};

// File types searched for; "VI* " accepts a VI or a control.
constexpr uInt32 kFindAnyVIType = FourCharTag("VI* ");
constexpr uInt32 kFindSubroutineType = FourCharTag("ZRSB");

// Finds the file named name near path (which names the file where its
// caller expects it) and opens it with the permission: on 1 or 2 *path
// names the file, *file holds it open and *inLibrary is 1 when it lies
// inside a VI library (or the application's library).
int32 FindVIFile(Path path, ConstPStr name, uInt32 type, int32 permission, ResRefnum *file, int32 *inLibrary);
// 1 when path names an existing file of the type (in a folder or inside a
// library); *err gets the error that decided otherwise.
Bool32 IsVIFileOfType(Path path, uInt32 type, MgErr *err);
// The type of the file the path names: read from the file system, or from
// the VI library the path leads into (a built application's own library
// first).
MgErr VIFileType(Path path, uInt32 *type);
// Asks the user for the file (name may be NULL): 1 with *path the chosen
// file, 3 when the user gives up.
int32 AskUserToFindVIFile(Path path, uInt32 type, ConstPStr name);
// True when the file type is the wanted one ("VI* " takes "ZRIN" and
// "ZRCC").
bool VIFileTypeMatches(uInt32 wanted, uInt32 actual);

// The missing-name set and the folders the user found files in: cleared
// before and after each top-level load and at start-up.
void ClearMissingVINames(void);
bool IsMissingVIName(ConstPStr name);
int32 FoundVIFolderCount(void);

// The caller file the linker has open while it loads (0 when none): an
// embedded instance's caller is looked for there first.
void FindVISetLoadingFile(ResRefnum file);

// Embedded instances (named as DecodeInstanceName reads).
// The instance ids the caller's 'VINS' 0 lists: 0, the resource
// manager's error when the caller has no list, 74 for a damaged one (*ids
// then empty).
[[nodiscard]] MgErr ReadInstanceList(ResRefnum caller, std::vector<int32> *ids);
// Writes the caller's instance to the first free temporary instance file
// and opens it: 0 with *file open and *instancePath its path (a new path),
// 7 when the caller does not list the instance or holds no data for it,
// 74 for a damaged instance list, or the error of writing or opening.
[[nodiscard]] MgErr ExtractInstanceFile(ResRefnum caller, int32 instanceId, int32 permission, ResRefnum *file,
                                        Path *instancePath);
// The highest temporary instance index used so far, -1 for none.
int32 InstanceFileHighestIndex(void);
// Removes every temporary instance file made so far (at shutdown).
void RemoveInstanceFiles(void);

// Reads a VI's connector-pane type map without loading the VI: the stored
// map ('CPTM' 0) of the VI file at path (in a folder or a library),
// checked and brought from the saving engine's layout to this engine's
// machine form. 0 with a new AZ handle in *map; 7 when there is none,
// 1059 for a file that is not a VI, 74 for a damaged map, or the error of
// reading the saving version ('ZRSR' 0, else the word at 96 of 'ZRIN' 0).
[[nodiscard]] MgErr ReadConnectorPaneTypeMap(Path path, UHandle *map);
