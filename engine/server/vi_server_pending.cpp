// The pending records of VI-server operations that complete later. The
// node makes a record current before it starts an operation; an operation
// that cannot answer at once keeps it, answers 55 and completes it later.
#include "zr/memory.h"
#include "zr/vi_server_ops.h"

namespace {
VIServerPending *gCurrent;  // main thread only
}  // namespace

VIServerPending *VIServerPendingBegin(void) {
  gCurrent = reinterpret_cast<VIServerPending *>(DSNewPClr(sizeof(VIServerPending)));
  return gCurrent;
}

VIServerPending *VIServerPendingCurrent(void) { return gCurrent; }

VIServerPending *VIServerPendingEnd(MgErr answer) {
  VIServerPending *pending = gCurrent;
  gCurrent = nullptr;
  if (answer == kErrOpPending) return pending;
  if (pending) DSDisposePtr(reinterpret_cast<UPtr>(pending));
  return nullptr;
}

void VIServerPendingComplete(VIServerPending *pending, MgErr result, uInt32 value) {
  pending->result = result;
  pending->value = value;
  if (pending->callback) pending->callback(pending, pending->request);
  if (pending->values) DSDisposeHandle(pending->values);
  DSDisposePtr(reinterpret_cast<UPtr>(pending));
}
