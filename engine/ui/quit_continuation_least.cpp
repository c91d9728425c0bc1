// The least form of the quit continuation, which the window system's quit
// handling replaces.
// The quit continuation: notes what the Application Exit handlers decided
// and goes on with the shell's quit sequence, or, when the engine runs
// without the shell's sequence installed, posts the quit request that
// ends the main loop.
#include <atomic>
#include <mutex>

#include "zr/debug.h"
#include "zr/events.h"
#include "zr/quit_continuation.h"

namespace {
std::mutex gLock;
QuitContinuation gState{};
std::atomic<QuitSequenceHook> gHook{nullptr};
}  // namespace

QuitSequenceHook SetQuitSequenceHook(QuitSequenceHook hook) { return gHook.exchange(hook); }

void ContinueQuit(int32 afterFilter, int32 afterNotify, uInt8 shellFlag) {
  {
    std::lock_guard<std::mutex> l(gLock);
    ++gState.calls;
    gState.afterFilter = afterFilter;
    gState.afterNotify = afterNotify;
    gState.shellFlag = shellFlag;
  }
  if (const QuitSequenceHook hook = gHook.load()) {
    (void)hook(afterFilter, afterNotify);
    return;
  }
  if (WPostQuitRequest() != kErrNone) DWarn("the quit request could not be posted");
}

void ContinueQuitProc(intptr_t, intptr_t, intptr_t, intptr_t) { ContinueQuit(0, 0); }

QuitContinuation QuitContinuationState(void) {
  std::lock_guard<std::mutex> l(gLock);
  return gState;
}

void QuitContinuationReset(void) {
  std::lock_guard<std::mutex> l(gLock);
  gState = QuitContinuation{};
}
