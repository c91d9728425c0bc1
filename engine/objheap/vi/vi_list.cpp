// The VI list (the "test set"): every listed VI stands after all of its
// subVIs that are listed, callees before callers, so that a walk from the
// tail meets callers before the VIs they call. A VI arriving after some of
// its callers is put after its last listed subVI, and callers that now
// stand before it are taken off and added again, which moves each after
// it (and, in turn, their own callers after them). Without cycles of
// calls a chain of such moves is shorter than the list; in a cycle no
// order can satisfy the rule and the moves would go on for ever, so a
// chain stops once it is as long as the list. Once the list is empty, the
// next panel window is placed first again. Main thread only.
#include "objheap/heap/objheap_internal.h"
#include "zr/panel_windows.h"
#include "zr/vi.h"

#define OH_SOURCE "instr"

namespace {
VI *gHead;
VI *gTail;
int32 gListed;     // VIs on the list
int32 gMoveDepth;  // callers being moved, one inside the other

bool Listed(const VI *vi) { return vi == gHead || vi->prev != nullptr; }
bool Holds(const PtrList<VI *> &list, const VI *vi) { return list.IndexOfKey(vi) >= 0; }

void InsertAfter(VI *vi, VI *before) {
  vi->prev = before;
  vi->next = before ? before->next : gHead;
  (vi->next ? vi->next->prev : gTail) = vi;
  (before ? before->next : gHead) = vi;
  ++gListed;
}

// Puts vi after its last listed subVI, then moves the callers that stood
// before that subVI.
void Insert(VI *vi) {
  int32 listedSubVIs = 0;
  for (int32 i = 0; i < vi->subVIs.Count(); ++i)
    if (Listed(*vi->subVIs.At(i))) ++listedSubVIs;
  VI *lastSubVI = nullptr;
  bool callerBeforeSubVI = false;
  for (VI *v = gHead; v && listedSubVIs > 0; v = v->next) {
    if (Holds(vi->subVIs, v)) {
      lastSubVI = v;
      --listedSubVIs;
    } else if (Holds(vi->callers, v)) {
      callerBeforeSubVI = true;
    }
  }
  InsertAfter(vi, lastSubVI);
  if (!callerBeforeSubVI || gMoveDepth >= gListed) return;
  ++gMoveDepth;
  for (int32 i = 0; i < vi->callers.Count(); ++i) {
    VI *caller = *vi->callers.At(i);
    if (caller == vi || !Listed(caller)) continue;
    (void)RemoveFromTestSet(caller);
    Insert(caller);
  }
  --gMoveDepth;
}
}  // namespace

VI *TestSetHead(void) { return gHead; }
VI *TestSetTail(void) { return gTail; }

void AddToTestSet(VI *vi) {
  if (!vi) return;
  if (Listed(vi)) {
    OH_INTERNAL("VI already on TestSet");
    return;
  }
  Insert(vi);
}

Bool32 RemoveFromTestSet(VI *vi) {
  if (!vi || !Listed(vi)) return 0;
  (vi->prev ? vi->prev->next : gHead) = vi->next;
  (vi->next ? vi->next->prev : gTail) = vi->prev;
  vi->next = vi->prev = nullptr;
  if (--gListed == 0) ResetPanelStagger();
  return 1;
}

Bool32 IsValidVI(const VI *vi) {
  if (!vi) return 0;
  if (vi == gTail) return 1;
  for (const VI *v = gHead; v; v = v->next)
    if (v == vi) return 1;
  return 0;
}

#undef OH_SOURCE
