// The VI record: one per VI in memory. Its front-panel heap's root record
// names it (the owner word), and it caches the position of its instrument
// type record in the type manager, so that finding a type ID's descriptor
// costs a fixed number of steps.
#pragma once

#include "zr/types.h"

struct VI {
  int32 typeRecordIndex = -1;  // index in the type manager's list of instrument type records
};
