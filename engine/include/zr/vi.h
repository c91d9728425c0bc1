// The VI record: one per VI in memory. Its front-panel heap's root record
// names it (the owner word), and it caches the position of its instrument
// type record in the type manager, so that finding a type ID's descriptor
// costs a fixed number of steps.
#pragma once

#include "zr/objheap.h"
#include "zr/path.h"
#include "zr/types.h"

struct VI {
  int32 typeRecordIndex = -1;  // index in the type manager's list of instrument type records

  // ---- What data spaces read and write of a VI ----
  Path path = nullptr;          // the file the VI came from; not owned by its data spaces
  uInt32 viFlags = 0;           // 0x10000 no runnable code; 0x20000 no entry-point table of its own
  uInt32 viFlags2 = 0;
  uInt32 viFlags3 = 0;
  uInt32 instrState = 0;
  int32 execState = 0;          // low 4 bits: the execution state; 2, 6 and 14 are running
  int16 priority = 1;
  int16 kind = 0;               // VI kind 0 to 10
  ObjHeap fpHeap = nullptr;     // the front-panel heap
  UHandle code = nullptr;       // the compiled code; its first word is the address the code runs at
  UHandle dataSpace = nullptr;  // the main data space; clones chain from it
  UHandle dsTypeMap = nullptr;  // the type map of a data space made with the VI (owned)
  void *dataSharingBindings = nullptr;
  void *remotePanel = nullptr;
  // ---- end of the data-space fields ----
};

// Whether the VI's execution state is one of the running ones.
inline bool VIIsRunning(const VI *vi) {
  const int32 state = vi->execState & 0xF;
  return state == 2 || state == 6 || state == 14;
}
