// The handle calls of the two zones a string handle may live in, so that
// one routine serves DS and AZ handles alike.
#pragma once

#include "zr/memory.h"

struct HandleZone {
  UHandle (*newHandle)(size_t);
  MgErr (*setSize)(UHandle, int32);
  int32 (*getSize)(UHandle);
};

inline constexpr HandleZone kDSZone{DSNewHandle, DSSetHandleSize, DSGetHandleSize};
inline constexpr HandleZone kAZZone{AZNewHandle, AZSetHandleSize, AZGetHandleSize};

inline const HandleZone &HandleZoneOf(Bool32 az) { return az ? kAZZone : kDSZone; }
