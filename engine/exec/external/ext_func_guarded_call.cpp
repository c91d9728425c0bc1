// The guard around a call into an outside library. The compiled wrapper
// of a call-library node runs with the floating-point state outside code
// expects, with the processor faults of that code caught (as the setting
// allows), and with the calling element marked as being in outside code,
// since the outside code may call back into the engine and let another
// element run on this thread.
//
// A C++ exception thrown by outside code cannot be caught here: the
// compiled wrapper between this guard and that code has no unwind
// information, so such an exception ends the process.
#include <atomic>

#include "platform/process/debugger.h"
#include "platform/threads/fault_guard.h"
#include "zr/clump_cleanup.h"
#include "zr/config.h"
#include "zr/exec.h"
#include "zr/ext_func.h"
#include "zr/fpu.h"
#include "zr/ui_loop.h"

namespace {
// Values of "extFuncCatching".
constexpr int32 kCatchNever = 0;
constexpr int32 kCatchUnlessDebugged = 1;
constexpr uInt8 kStageInOutsideCode = 255;

std::atomic<int32> gCatching{kCatchUnlessDebugged};

bool CatchesOutsideFaults() {
  const int32 catching = gCatching.load(std::memory_order_relaxed);
  if (catching == kCatchNever) return false;
  return catching != kCatchUnlessDebugged || !platform::DebuggerAttached();
}

struct WrapperCall {
  ExtFuncWrapper wrapper;
  UPtr ds;
};

void CallWrapper(void *argument) {
  const auto *call = static_cast<const WrapperCall *>(argument);
  call->wrapper(call->ds);
}

// A clean-up procedure the outside code registered for the element while
// it ran belongs to that call, which is over.
void DropCleanupProc(QE *element) {
  CleanupProcPtr procedure;
  UPtr argument;
  if (CleanupProcOfQE(element, &procedure, &argument)) (void)SetCleanupProcForQE(element, nullptr, nullptr);
}
}  // namespace

void ReadExtFuncSettings(void) {
  int32 catching = kCatchUnlessDebugged;
  (void)CfgGetDefaultC(kCfgInt, "extFuncCatching", &catching);  // missing or bad: the default
  gCatching.store(catching, std::memory_order_relaxed);
}

MgErr ExtFuncGuardedCall(ExtFuncWrapper wrapper, UPtr ds, int32 elementOffset) {
  QE *element = reinterpret_cast<QE *>(ds + elementOffset);
  ExecCtx *ctx = element->runningCtx ? element->runningCtx : GetCurrentECtx();
  const uInt8 stage = element->stage;
  element->stage = kStageInOutsideCode;
  QE *outerOutsideElement = nullptr;
  if (ctx) {
    outerOutsideElement = ctx->inOutsideCode;
    ctx->inOutsideCode = element;
  }
  // Outside code called from the user-interface system may wait for the
  // main loop: the loop then wakes by posted messages until the call ends.
  const bool onUISystem = ctx && ctx->system == 0;
  const int32 wakeMode = onUISystem ? WSetWakeMode(kWakeModePostedMessage) : kWakeModeDefault;
  FPUPrepareOutsideCode();

  MgErr result = kErrNone;
  WrapperCall call{wrapper, ds};
  if (!CatchesOutsideFaults())
    CallWrapper(&call);  // a fault takes its default action and ends the process
  else if (platform::RunGuarded(CallWrapper, &call) != 0)
    result = kErrExternalException;

  DropCleanupProc(element);
  element->stage = stage;
  if (ctx) {
    ctx->inOutsideCode = outerOutsideElement;
    if (ctx->current != element) {
      EnQ(ctx->preq, element);
      result = kErrElementRequeued;
    }
  }
  FPUReset();
  if (onUISystem) (void)WSetWakeMode(wakeMode);
  return result;
}
