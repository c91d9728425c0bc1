// Long strings that the library operations hand to VIs.
#include <cstring>

#include "files/library_operations/library_operations_internal.h"
#include "zr/memory.h"

namespace libops {

// The 4 extra bytes hold the count ahead of the characters. *h is assigned only once the new
// handle exists, so a failed allocation leaves it NULL.
MgErr PutText(LStrHandle *h, const void *bytes, int32 length) {
  UHandle u = reinterpret_cast<UHandle>(*h);
  if (!u) {
    u = DSNewHandle(size_t(4 + length));
    if (!u) return kErrMemFull;
    *h = reinterpret_cast<LStrHandle>(u);
  } else if (DSSetHandleSize(u, 4 + length) != kErrNone) {
    return kErrMemFull;
  }
  (**h)->cnt = length;
  // With length 0 nothing is copied, so bytes may be NULL then.
  if (length) std::memcpy(LStrBuf(**h), bytes, length);
  return kErrNone;
}

}  // namespace libops
