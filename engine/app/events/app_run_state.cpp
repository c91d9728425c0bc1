// Words of the application's run state that the main thread's event
// handling reads: the call-instrument nesting depth, whether a VI has
// entered the running state since start-up, and whether the application
// is quitting.
#include <atomic>

#include "zr/app.h"

namespace {
// Changed on the main thread, read by posters on any thread.
std::atomic<int32> gCallInstrNesting{0};
std::atomic<bool> gVIHasRun{false};
std::atomic<bool> gQuitting{false};
}  // namespace

int32 CallInstrNestingDepth(void) { return gCallInstrNesting.load(std::memory_order_relaxed); }

void ChangeCallInstrNesting(int32 delta) { gCallInstrNesting.fetch_add(delta, std::memory_order_relaxed); }

void ResetCallInstrNesting(void) { gCallInstrNesting.store(0, std::memory_order_relaxed); }

bool AnyVIHasRun(void) { return gVIHasRun.load(std::memory_order_relaxed); }

void NoteVIRunning(void) { gVIHasRun.store(true, std::memory_order_relaxed); }

void ClearVIHasRun(void) { gVIHasRun.store(false, std::memory_order_relaxed); }

bool IsQuitting(void) { return gQuitting.load(std::memory_order_relaxed); }

void SetQuitting(bool quitting) { gQuitting.store(quitting, std::memory_order_relaxed); }
