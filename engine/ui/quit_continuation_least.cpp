// The quit continuation: the shell keeps no quit steps after Application
// Exit yet, so continuing the quit notes what the handlers decided and
// posts the quit request that ends the main loop.
#include <mutex>

#include "zr/debug.h"
#include "zr/events.h"
#include "zr/quit_continuation.h"

namespace {
std::mutex gLock;
QuitContinuation gState{};
}  // namespace

void ContinueQuit(int32 afterFilter, int32 afterNotify, uInt8 shellFlag) {
  {
    std::lock_guard<std::mutex> l(gLock);
    ++gState.calls;
    gState.afterFilter = afterFilter;
    gState.afterNotify = afterNotify;
    gState.shellFlag = shellFlag;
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
