// The input of a resource-file fuzz target as an open resource file: the
// bytes become an in-memory image opened read-only. The memory zones,
// threads and resource manager are started on the first call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/thread.h"

// True with *refnum open over the image (close it with RCloseFile); false
// for an input that is too large or does not open.
inline bool OpenResourceImage(const uint8_t *data, size_t size, ResRefnum *refnum) {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    return RMgrInit() == 0;
  }();
  if (!started || size > 1 << 20) return false;
  UHandle image = nullptr;
  if (AZNewHandleFromPtr(data, &image, int32(size)) != 0) return false;
  if (ROpenImageOrFile(nullptr, 1, refnum, nullptr, nullptr, image, ZoneHandle::kAZ) != 0) {
    AZDisposeHandle(image);
    return false;
  }
  return true;
}
