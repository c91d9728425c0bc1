// The clean-up procedures registered for the current top-level VI. They
// run once when it finishes, in the order of registration.
#include <mutex>
#include <utility>
#include <vector>

#include "zr/run_time_cleanup.h"

namespace {
std::mutex gLock;
std::vector<std::pair<CleanupProcPtr, UPtr>> gProcs;

// Call with gLock held, and use the iterator before releasing it.
auto Find(CleanupProcPtr procedure, UPtr argument) {
  for (auto it = gProcs.begin(); it != gProcs.end(); ++it)
    if (it->first == procedure && it->second == argument) return it;
  return gProcs.end();
}
}  // namespace

int32 RTSetCleanupProc(CleanupProcPtr procedure, UPtr argument, int32 mode) {
  if (!procedure) return 0;
  std::lock_guard<std::mutex> hold(gLock);
  const auto found = Find(procedure, argument);
  if (mode == kCleanupRemove) {
    if (found == gProcs.end()) return 0;
    gProcs.erase(found);
    return 1;
  }
  // The pair is the key: one procedure may be registered with two different arguments, but
  // repeating a pair answers 0 and adds nothing.
  if (mode != kCleanupOnVIFinish || found != gProcs.end()) return 0;
  try {
    gProcs.emplace_back(procedure, argument);
  } catch (...) {
    return 0;
  }
  return 1;
}

void RTRunCleanupProcs(void) {
  std::vector<std::pair<CleanupProcPtr, UPtr>> procs;
  {
    std::lock_guard<std::mutex> hold(gLock);
    // Taking the list out under the lock lets the procedures run without it, so one may call
    // RTSetCleanupProc without deadlock; a pair it adds waits for the next run.
    procs.swap(gProcs);
  }
  for (const auto &[procedure, argument] : procs) (void)procedure(argument);
}
