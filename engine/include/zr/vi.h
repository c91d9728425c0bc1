// The VI record: one per VI in memory. Its front-panel heap's root record
// names it (the owner word), and it caches the position of its instrument
// type record in the type manager, so that finding a type ID's descriptor
// costs a fixed number of steps.
#pragma once

#include "zr/types.h"

struct VI {
  int32 typeRecordIndex = -1;  // index in the type manager's list of instrument type records

  // Compiled code: whether the VI has code it may run.
  uInt32 viFlags = 0;
};

// viFlags bits of the compiled code: no runnable code, and (with it) a code
// block whose activation found a bad entry.
constexpr uInt32 kVICompileBadMask = 0x10000;
constexpr uInt32 kVIBadCodeFlags = 0x90000;
