// DSGetHandleSize, inline for the engine's own hot paths (the point that
// running code appends to a chart's history): the same validation and the
// same report of a bad handle, without a call through the library's
// table. Everyone else calls the exported function.
#pragma once

#include "manager/memory/memory_zone.h"

inline int32 DSGetHandleSizeInline(UHandle h) {
  const memzone::Zone &zone = *memzone::gDS;
  if (!memzone::ZoneValidate(zone, h, "DSGetHandleSize")) return -1;
  return memzone::HandleSize(zone, h);
}
