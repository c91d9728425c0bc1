// Small services of the application shell that the rest of the engine
// calls: the status log, data-space memory statistics, the top-level VIs
// opened at start-up and a few helpers of the start-up code.
#pragma once

#include "zr/path.h"
#include "zr/strings.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// The status log: formats one line with the engine's printf (at most 997
// characters), ends it with CR LF and appends it to the log, when the key
// "numStatusItemsToLog" is non-zero. The log is the path of the key
// "statusLogPath", else "ZRStatus.txt" in the temporary folder; the first
// write of a run renames an existing log to "<log>.bk" (an older one is
// removed) and starts a new file.
void StatusLogPrintf(const char *format, ...);
// A new run: the next write starts a new log.
void StatusLogNewRun(void);

// Sets *out to an empty long string (made when NULL): 0, 1 for a NULL out,
// 2 without memory. The first argument is not used.
[[nodiscard]] MgErr CopyEmptyLStr(void *unused, LStrHandle *out);
// Turns every complete 32-bit word of the AZ handle from big-endian into
// machine order.
void SwapLongList(UHandle list);
// The floating-point error alert: the text of 'STR ' 2002 of the engine's
// resources, on standard error (there is no display).
void ShowFPUErrorAlert(void);
// Destroys the start-up splash window and ends the start-up dialog; with
// no display there are none.
void CloseStartupWindows(void);

// Data-space memory statistics: walks the value at data (dataSize bytes)
// by the descriptor at byte typeOffset of types and reports how many
// handles it holds (strings, paths, AZ handles, arrays and the handles
// inside their elements) and the sum of their sizes. A handle that is not
// one is logged and not counted. Fatal: an array whose sizes multiply past
// what it may hold ("allocated array too large"), and a function or
// reserved descriptor ("what?").
void CalcDSStats(const void *data, int32 dataSize, const TypeDesc *types, int32 typeOffset, int32 *handleCount,
                 int32 *bytes);

// The top-level VIs of start-up: unless the key "skipAutoLaunchVIs" is
// true, LaunchTopLevelVIs of path list 200. The last step of the start;
// it never stops the start (0).
MgErr AutoLaunchVIs(void);
// Opens (flags 0x10C) each absolute path of the path list of the engine's
// resources, symbolic folders resolved; any other path is logged "Could
// not launch VI <path> (bad path type)" and skipped.
void LaunchTopLevelVIs(int32 listId);
