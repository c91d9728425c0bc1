// Pieces of an input handed to an output: copied into a long string, or
// described in place by a substring record.
#include "zr/patterns.h"
#include "zr/strings.h"

namespace {
constexpr uintptr_t kSubStringBit = uintptr_t(1) << 31;
}

PieceOutput PieceOutputFromArg(uintptr_t arg) {
  if (arg & kSubStringBit) return {nullptr, reinterpret_cast<SubStringRecord *>(arg & ~kSubStringBit)};
  return {reinterpret_cast<LStrHandle *>(arg), nullptr};
}

MgErr PutPiece(PieceOutput out, const uInt8 *bytes, int32 length) {
  if (out.substring) {
    *out.substring = {bytes, length, 1};
    return kErrNone;
  }
  if (!out.handle) return kErrNone;
  if (length == 0) {
    // An empty copy keeps a held handle, emptied, rather than freeing it.
    if (*out.handle) (**out.handle)->cnt = 0;
    return kErrNone;
  }
  return LStrFromPtr(out.handle, length, bytes) ? kErrMemFull : kErrNone;
}
