// Disposing every VI at shutdown (CleanUpTestSet). The engine's dialogs
// and remote panels close first. Then, from the head of the list, VIs
// that something still holds are passed over while a further VI follows;
// the chosen VI is released from its holds, its VI references are closed,
// it is closed, and the purge sweep takes what that freed. Every round
// takes the chosen VI off the list, so the loop ends even when callers,
// proxy callers or holds would otherwise keep a VI in memory.
#include "objheap/heap/objheap_internal.h"
#include "zr/editor.h"
#include "zr/server.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"

#define OH_SOURCE "instr"

namespace {
bool Held(const VI *vi) { return vi->callers.Count() > 0 || vi->proxyCallers.Count() > 0 || !VIIsPurgeable(vi); }

void MakePurgeable(VI *vi) {
  if (VIIsPurgeable(vi)) return;
  (void)CleanupTblSet(kCleanupRunForVI, vi);
  while (!VIIsPurgeable(vi)) (void)SetPurgeability(vi, 1);
}
}  // namespace

void CleanUpTestSet(int32 arg) {
  CloseOpenDialogs();
  CloseRemotePanels();
  while (VI *vi = TestSetHead()) {
    while (vi->next && Held(vi)) vi = vi->next;
    MakePurgeable(vi);
    if (vi->kind == kVIKindProxyCaller) {
      OH_PRINTF("Killing off ProxyCaller VI in CleanUpTestSet() : %p", VIName(vi));
      if (vi->subVIs.Count() > 0) DisposeVIRefList(*vi->subVIs.At(0));
      DisposeInstrument(vi, 1);
    } else {
      DisposeVIRefList(vi);
      (void)CloseInstrument(vi, arg, 0, 1);
      // Still listed: held by callers that are not on the list (or by a
      // cycle of callers); it goes all the same.
      if (IsValidVI(vi)) DisposeInstrument(vi, 1);
    }
    CloseAllDisposableVIs(arg);
  }
}

#undef OH_SOURCE
