// Two words of the application's run state that the main thread's event
// handling reads: the call-instrument nesting depth and whether a VI has
// entered the running state since start-up.
#include <atomic>

#include "zr/app.h"

namespace {
// Changed on the main thread, read by posters on any thread.
std::atomic<int32> gCallInstrNesting{0};
std::atomic<bool> gVIHasRun{false};
}  // namespace

int32 CallInstrNestingDepth(void) { return gCallInstrNesting.load(std::memory_order_relaxed); }

void ChangeCallInstrNesting(int32 delta) { gCallInstrNesting.fetch_add(delta, std::memory_order_relaxed); }

bool AnyVIHasRun(void) { return gVIHasRun.load(std::memory_order_relaxed); }

void NoteVIRunning(void) { gVIHasRun.store(true, std::memory_order_relaxed); }

void ClearVIHasRun(void) { gVIHasRun.store(false, std::memory_order_relaxed); }
