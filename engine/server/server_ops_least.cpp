// The least form of the VI server's running operations, which the VI server
// replaces.
// Whether the VI server or the target protocol is busy on this engine's
// behalf, for callers that must not ask the user meanwhile: the nesting
// count of running VI-server operations, and whether the engine runs as
// the target side of the target protocol (it never does until that side
// exists).
#include "zr/server.h"

namespace {
int32 gServerOps;
}  // namespace

void VIServerOpBegin(void) { ++gServerOps; }

void VIServerOpEnd(void) {
  if (gServerOps > 0) --gServerOps;
}

int32 VIServerOpsRunning(void) { return gServerOps; }

Bool32 RTIsEmbeddedTarget(void) { return 0; }
