/*
 * Sends size and disposal requests to the zone that the handle's kind selects; Dispose clears the
 * held handle first, whatever result comes back.
 */
#include "zr/zone_handle.h"

#include "zr/memory.h"

int32 ZoneHandle::Size() const {
  if (!h_) return 0;
  switch (kind_) {
    case kAZ:
    case kAZOther: return AZGetHandleSize(h_);
    case kDS: return DSGetHandleSize(h_);
    default: return 0;
  }
}

MgErr ZoneHandle::Dispose() {
  UHandle h = h_;
  h_ = nullptr;
  switch (kind_) {
    case kAZ:
    case kAZOther: return AZDisposeHandle(h);
    case kDS: return DSDisposeHandle(h);
    default: return kErrBadHandle;
  }
}
