// The two recent path lists kept in the configuration file: the recently
// opened VIs, and a second list only carried from start to shutdown. Each is
// read at start-up, pinned to its maximum length (0 to 50, default 10).
#pragma once

#include "zr/path.h"
#include "zr/types.h"

// Each returns 2 when an entry cannot be kept (the list is then freed).
[[nodiscard]] MgErr RecentVIsLoad(void);
[[nodiscard]] MgErr KeptPathListLoad(void);
void RecentPathListsFree(void);

// -1 while the list is not loaded.
int32 RecentVIsCount(void);
// The entry at `index` (0 is the most recent; owned by the list), NULL past the end.
Path RecentVIsEntry(int32 index);
// True when two entries share a file name: the menu then shows full paths.
bool RecentVIsAmbiguous(void);
// The "show full paths" setting of the list.
bool RecentVIsShowFullPaths(void);
int32 KeptPathCount(void);
Path KeptPathEntry(int32 index);
