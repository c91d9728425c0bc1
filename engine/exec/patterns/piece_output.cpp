// Pieces of an input handed to an output: copied into a long string.
#include <vector>

#include "zr/patterns.h"
#include "zr/strings.h"

// Every output pointer of compiled code addresses a handle variable. A
// 32-bit process here has real addresses above 2 GiB (its stack, its
// mappings), so a top bit cannot mark another kind of output: it would
// turn a handle variable up there into something else and write over it.
PieceOutput PieceOutputFromArg(uintptr_t arg) { return {reinterpret_cast<LStrHandle *>(arg)}; }

MgErr PutPiece(PieceOutput out, const uInt8 *bytes, int32 length) {
  if (!out.handle) return kErrNone;
  if (length == 0) {
    // An empty copy keeps a held handle, emptied, rather than freeing it.
    if (*out.handle) (**out.handle)->cnt = 0;
    return kErrNone;
  }
  // The piece may lie in the output's own string, which resizing moves.
  LStrHandle held = *out.handle;
  if (held && *held && bytes >= LStrBuf(*held) && bytes < LStrBuf(*held) + LStrLen(*held)) {
    const std::vector<uInt8> copy(bytes, bytes + length);
    return LStrFromPtr(out.handle, length, copy.data()) ? kErrMemFull : kErrNone;
  }
  return LStrFromPtr(out.handle, length, bytes) ? kErrMemFull : kErrNone;
}
