// A fence across every thread of the process, for a pair of code paths of
// which one runs on every operation and the other rarely: the frequent
// path orders its store before its load with a compiler barrier only, and
// the rare path calls OsProcessFence between its store and its load. The
// fence makes every other thread of the process that runs at that moment
// execute a full memory barrier (a thread that does not run has passed
// one in its last switch), so that either the rare path's load sees the
// frequent path's store, or the frequent path's load sees the rare path's
// store: what a full fence on both sides gives, without the frequent
// path's locked instruction.
#pragma once

namespace platform {
// Registers the process for the fence once; true when the system gives
// it, and then for the rest of the process's life. Without it the
// frequent path must keep its own full fence.
bool OsProcessFenceStart();

// The fence across the process; only after OsProcessFenceStart returned
// true. False when the system refused it.
[[nodiscard]] bool OsProcessFence();
}  // namespace platform
