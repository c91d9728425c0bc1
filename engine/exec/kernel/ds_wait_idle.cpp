// Waiting until no execution thread runs an element of a data space.
#include "exec/kernel/exec_internal.h"
#include "platform/threads/os_thread.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr int32 kIdlePollMs = 10;

// A context whose current element belongs to the data space, or null.
ExecCtx *BusyContext(UPtr ds) {
  const int32 slots = gExec.contextCount + kESysExtra;
  for (int32 i = 0; gExec.contexts && i < slots; ++i) {
    ExecCtx *ctx = gExec.contexts[i];
    if (!ctx) continue;
    const QE *current = __atomic_load_n(&ctx->current, __ATOMIC_ACQUIRE);
    if (current && current->dataSpace == ds) return ctx;
  }
  return nullptr;
}
}  // namespace

void WaitDSIdle(UPtr ds) {
  while (ExecCtx *ctx = BusyContext(ds)) {
    // A background thread is raised while it is waited for, so that it
    // finishes its element.
    const bool raise = ctx->priority < kThPriNormal && ctx->thread;
    if (raise) (void)ThThreadSetPriority(ctx->thread, kThPriNormal);
    platform::OsThreadSleep(kIdlePollMs);
    if (raise) (void)ThThreadSetPriority(ctx->thread, ctx->priority);
  }
}
