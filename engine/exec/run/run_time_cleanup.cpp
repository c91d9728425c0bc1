// The clean-up procedures registered for top-level VIs. A registration
// made while a VI's code runs is tied to the data space at the top of the
// calling element's call chain (the chain of callers its entry records
// name); one made outside any VI's code is tied to no data space. They run
// once when the VI finishes (modes 2 and 4) or when its run ends aborted
// (modes 3 and 5), or when their data space is disposed, in the order of
// registration.
#include <mutex>
#include <vector>

#include "zr/clump_cleanup.h"
#include "zr/exec.h"
#include "zr/exec_abi.h"
#include "zr/run_time_cleanup.h"

namespace {
struct Registration {
  CleanupProcPtr procedure;
  UPtr argument;
  UPtr scope;  // the top-level data space, or null
  int32 mode;
};

std::mutex gLock;
std::vector<Registration> gProcs;

// A chain deeper than this is taken to be damaged (a cycle).
constexpr int32 kMaxCallDepth = 10000;

bool RegistersForRun(int32 mode) { return mode >= kCleanupOnVIFinish && mode <= kCleanupAfterResetIfNotTop; }
bool RunsAfterReset(int32 mode) { return mode == kCleanupAfterReset || mode == kCleanupAfterResetIfNotTop; }

// The data space of the calling thread's element.
UPtr CallerDataSpace() {
  ExecCtx *ctx = GetCurrentECtx();
  return ctx && ctx->current ? ctx->current->dataSpace : nullptr;
}

// The data space of the calling thread's element, followed up its callers.
UPtr CallerScope() {
  UPtr ds = CallerDataSpace();
  for (int32 depth = 0; ds && depth < kMaxCallDepth; ++depth) {
    const VIEntryRec *record = DSEntryRecord(ds);
    if (record->tag != kTagVENT || !record->caller || !record->caller->dataSpace) break;
    ds = record->caller->dataSpace;
  }
  return ds;
}

auto Find(CleanupProcPtr procedure, UPtr argument) {
  for (auto it = gProcs.begin(); it != gProcs.end(); ++it)
    if (it->procedure == procedure && it->argument == argument) return it;
  return gProcs.end();
}

// Takes the registrations that match out of the list, then runs them
// without the lock, so that a procedure may register or remove others.
template <class Matches>
void RunAndForget(Matches matches) {
  std::vector<Registration> due;
  {
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<Registration> kept;
    for (const Registration &r : gProcs) (matches(r) ? due : kept).push_back(r);
    gProcs.swap(kept);
  }
  for (const Registration &r : due) (void)r.procedure(r.argument);
}
}  // namespace

int32 RTSetCleanupProc(CleanupProcPtr procedure, UPtr argument, int32 mode) {
  if (mode == kCleanupOnElementReset) {
    // The calling thread's current element: its entry in its data space's
    // table, which a reset of that data space runs.
    ExecCtx *ctx = GetCurrentECtx();
    if (!ctx || !ctx->current) return 0;
    return SetCleanupProcForQE(ctx->current, procedure, argument) == kErrNone ? 1 : 0;
  }
  if (!procedure) return 0;
  const UPtr scope = RegistersForRun(mode) ? CallerScope() : nullptr;
  const bool fromTop = scope && scope == CallerDataSpace();
  if ((mode == kCleanupOnVIFinishIfNotTop || mode == kCleanupAfterResetIfNotTop) && fromTop) return 0;
  std::lock_guard<std::mutex> hold(gLock);
  const auto found = Find(procedure, argument);
  if (mode == kCleanupRemove) {
    if (found == gProcs.end()) return 0;
    gProcs.erase(found);
    return 1;
  }
  if (!RegistersForRun(mode) || found != gProcs.end()) return 0;
  try {
    gProcs.push_back({procedure, argument, scope, mode});
  } catch (...) {
    return 0;
  }
  return 1;
}

void RTRunCleanupProcs(void) {
  RunAndForget([](const Registration &) { return true; });
}

void RTRunDataSpaceCleanupProcs(UPtr ds) {
  if (!ds) return;
  RunAndForget([ds](const Registration &r) { return r.scope == ds; });
}

void RTRunRunEndCleanupProcs(UPtr ds, bool afterReset) {
  if (!ds) return;
  RunAndForget([ds, afterReset](const Registration &r) { return r.scope == ds && RunsAfterReset(r.mode) == afterReset; });
}
