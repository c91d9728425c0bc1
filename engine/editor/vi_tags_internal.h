// What the readers of stored tag lists and panel tags share: the repairs
// of the forms older engines wrote.
#pragma once

#include "zr/flatten.h"
#include "zr/types.h"

namespace vitags {

// Engine versions at which the stored tag forms changed.
enum : uInt32 {
  kVersionReservedWordGone = 0x06502013,  // a reserved word before this
  kVersionObjectWordGone = 0x06502016,    // 4 reserved bytes after each object before this
};

// Counts of older engines may stand in the other byte order: such a count
// is turned; one that stays too large is refused with 1.
[[nodiscard]] MgErr RepairCount(uInt32 version, int32 *count);
// Skips the reserved word older engines wrote in the place.
void SkipReservedWord(ZRDataReader *reader);

}  // namespace vitags
