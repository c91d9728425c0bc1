// The least form of the target protocol's state, which the target protocol
// replaces.
// The target protocol's state that the loader consults. No host connects
// to this engine until the protocol exists; the protocol will report its
// host's arrival and departure through SetTargetHostConnected.
#include <atomic>

#include "zr/server.h"

namespace {
std::atomic<Bool32> gHostConnected{0};
}  // namespace

Bool32 TargetHostConnected(void) { return gHostConnected.load(); }
void SetTargetHostConnected(Bool32 connected) { gHostConnected.store(connected ? 1 : 0); }
