// Loading what link info names when it is not in memory: VIs and controls
// through the VI file loader, subroutine code files, external libraries
// and their functions; opening a VI by name; and the progress of a load,
// which lets the user skip an item, go on without the missing ones or
// stop the whole load. Main thread only.
#pragma once

#include "zr/linker.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/types.h"
#include "zr/vi_loader.h"

struct VI;

// Load statuses passed between the loaders (LinkObjLoad returns them):
// the VI loader's (zr/vi_loader.h), and the answers of a user who skips an
// item or looks for it himself. 1 and 2 count as success.
enum : int32 {
  kLoadStatusSkipped = 3,
  kLoadStatusBrowse = 4,
};
inline bool LoadStatusSucceeded(int32 status) {
  return status == kLoadStatusPresent || status == kLoadStatusLoaded;
}

// Opens a VI by name and path: the VI in memory of that name (*found 1),
// else the file loaded with its subVIs (*found 0). 1 with *vi; 0 with
// *vi NULL when no VI resulted (a load the user stopped disposes what it
// loaded). *err (when given) gets the load's error. Flags: 0x1
// (kLoadOpenPanel) opens the panel, 0x80 (kLoadNoProgress) shows no load
// progress; the rest go to the load.
int32 LinkLoadVIByName(ConstPStr name, Path path, VI **vi, int32 flags, Bool32 *found, MgErr *err);

// Finds, opens and loads one VI file (fileType 'ZRIN', 'ZRCC' or
// "VI* ") with the VIs embedded in it: the load status. The owner's path
// places a relative link path.
int32 LinkLoadVIFromFile(ConstPStr name, Path ownerPath, uInt32 fileType, Path linkPath, uInt32 publicClass,
                         const TypeDesc *qualifier, int32 loadFlags, MgErr *err);

// Loads a subroutine code file ('ZRSB'), from the current VI file when the
// linker has one, else found by name near the link path: the load status,
// with *out (when given) the loaded record.
int32 SubrLoadMethod(ConstPStr name, Path ownerPath, Path linkPath, uInt32 publicClass, const TypeDesc *qualifier,
                     SubrRecord **out);

// The VI file the linker reads while it loads a VI (0 and NULL outside a
// load): subroutines named by the VI are looked for in it first.
ResRefnum LinkCurrentVIFile(void);
Path LinkCurrentVIPath(void);
// Records file and path (not copied, not closed) as the current VI file
// until the matching call with the previous ones.
void LinkSetCurrentVIFile(ResRefnum file, Path path);

// The progress of one top-level load. Begin installs the progress
// callback: 1 when it did, 0 when a progress runs already (only one at a
// time). End removes what its begin installed.
int32 LoadProgressBegin(void);
void LoadProgressEnd(int32 started);
// Items loaded since the progress began (action 1 reports), and its title
// (the name of the first item); 0 and empty without a progress.
int32 LoadProgressItemCount(void);
void LoadProgressTitle(PStr out);
// The clock (milliseconds) by which the progress dialog spaces its
// updates 500 ms apart; NULL: MilliSecs. Tests inject their own.
typedef uInt32 (*LoadProgressClock)(void);
void LoadProgressSetClock(LoadProgressClock clock);
// After the user cancelled a file dialog: asks the load progress (action
// 2 with the path and class) until it answers 3 (skip), 4 (browse), 5 or
// 6, or until 2000 ms have passed on the progress's clock: the answer, or
// -1 for none. Without a "corelib" folder beside the engine the answer is
// 3 at once; without a progress running, -1.
enum : int32 { kLoadAnswerSkip = 3, kLoadAnswerBrowse = 4 };
int32 LoadProgressPollAfterCancel(Path path, uInt32 linkClass);
// The progress dialog opens at the first search after the first report
// (when a dialog can be loaded). It is never drawn: the next time it runs
// it takes the button a script pressed (3 skip, 4 browse, 5 stop, which
// the three-button alert of the dialog script confirms: 1 goes on without
// the missing items (6), 2 stops (5), anything else takes it back); -1
// presses none.
void LoadProgressScriptButton(int32 answer);
// What the dialog of the running progress shows: whether it is open, the
// text and state of its controls (1 item, 2 folder, 3 class, 6 action,
// 7 count) and how often it was updated.
bool LoadProgressDialogOpen(void);
void LoadProgressControlText(int32 control, PStr out);
bool LoadProgressControlEnabled(int32 control);
int32 LoadProgressUpdates(void);

// Routine slot 759: fills the error cluster with status and code and, as
// its source, the name the failing node keeps (a long string; up to its
// first NUL) or, when it keeps none, item nodeIndex of the engine's
// diagram name list; with the call chain of chainContext as
// SetErrorCluster joins it (zr/error_cluster.h).
extern "C" MgErr SetErrorFromNodeName(UPtr cluster, int32 status, int32 code, LStrHandle nodeName, int32 nodeIndex,
                                      UPtr chainContext);
// Puts the routines of subroutine loading into the routine table.
void FillSubrLoadRoutineSlots(void **table);
