// Whether an error a node reports goes to the automatic error dialog
// (routine slot 691). The dialog belongs to the local user: a VI run for
// a proxy caller or watched from a remote panel has nobody at this screen
// to answer it, and a subroutine VI or one made without automatic error
// handling reports through its error cluster alone.
#include <atomic>

#include "zr/call_chain.h"
#include "zr/error_cluster.h"
#include "zr/exec_abi.h"
#include "zr/panel_observers.h"
#include "zr/vi.h"

namespace {
constexpr uInt32 kVI2AutoErrorHandling = kVI2CreationSwitch;

std::atomic<bool> gAutoErrorHandling{false};
std::atomic<bool> gDialogForAnyCaller{false};

// The outermost caller reached from ds through the chain of current
// callers is a proxy caller.
bool IsProxyCallChain(UPtr ds) {
  UPtr outermost = ds;
  VI *caller = nullptr;
  for (int32 depth = 0; depth < kMaxCallerDepth; ++depth) {
    UPtr up = GetCallerInfo(outermost, &caller);
    if (!up) break;
    outermost = up;
  }
  const VI *vi = DSOwnerVI(outermost);
  return vi && vi->kind == kVIKindProxyCaller;
}
}  // namespace

void SetAutoErrorHandling(Bool32 on) { gAutoErrorHandling.store(on != 0); }
void SetErrorDialogForAnyCaller(Bool32 on) { gDialogForAnyCaller.store(on != 0); }

int32 ErrorDialogCheck(UPtr ds) {
  if (!gAutoErrorHandling.load() || !ds) return 1;
  const VI *vi = DSOwnerVI(ds);
  if (!vi) return 1;
  if (!gDialogForAnyCaller.load() && (IsProxyCallChain(ds) || VIActiveObserverCount(vi) > 0)) return 1;
  if (!(vi->viFlags2 & kVI2AutoErrorHandling) || (vi->viFlags & kVISubroutine)) return 1;
  return 0;
}
