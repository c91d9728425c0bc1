// Priority propagation: every data space of a VI runs at the highest
// priority of the data spaces that call it, never below the VI's own.
// A data space whose priority changes starts the threads that priority
// needs and passes the change on to the VI's subVIs.
#include "exec/kernel/exec_internal.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr int32 kSubroutinePriority = 5;
// A chain of subVIs deeper than this is taken to be a cycle.
constexpr int32 kMaxDepth = 1000;

uInt8 &Byte(UPtr ds, int32 offset) { return DSField<uInt8>(ds, offset); }

void SetCurrentPriority(UPtr ds, int32 priority) {
  Byte(ds, ZR_DS_PRIORITY) = uInt8(priority);
  DSField<int32>(ds, ZR_DS_SYSTEM_INDEX) = ESysLookup(priority, Byte(ds, ZR_DS_EXEC_SYSTEM));
  const int32 row = priority == kSubroutinePriority ? 1 : priority;
  DSField<const int32 *>(ds, ZR_DS_LOOKUP_ROW) =
      row >= 0 && row < kESysPriorities ? gExec.lookup[row] : nullptr;
}

// The highest current priority among the data spaces of every caller of
// vi; false when vi has no callers.
bool CallersPriority(VI *vi, int32 *priority) {
  bool any = false;
  for (int32 i = 0; i < vi->callers.Count(); ++i) {
    VI *caller = *vi->callers.At(i);
    for (UHandle h = caller->dataSpace; h && *h; h = DSField<UHandle>(*h, ZR_DS_NEXT_CLONE)) {
      const int32 p = Byte(*h, ZR_DS_PRIORITY);
      if (!any || p > *priority) *priority = p;
      any = true;
    }
  }
  return any;
}

void Propagate(VI *vi, int32 depth) {
  if (depth > kMaxDepth) return;
  const bool reentrant = (vi->viFlags & kVIReentrant) != 0;
  int32 callersPriority = 0;
  const bool viHasCallers = !reentrant && CallersPriority(vi, &callersPriority);
  for (UHandle h = vi->dataSpace; h && *h; h = DSField<UHandle>(*h, ZR_DS_NEXT_CLONE)) {
    UPtr ds = *h;
    Byte(ds, ZR_DS_START_PRIORITY) = uInt8(vi->priority);
    Byte(ds, ZR_DS_EXEC_SYSTEM) = uInt8(vi->execSystem);
    SetCurrentPriority(ds, Byte(ds, ZR_DS_PRIORITY));

    int32 p = Byte(ds, ZR_DS_START_PRIORITY);
    bool hasCallers = viHasCallers;
    if (reentrant) {
      UPtr caller = DSField<UPtr>(ds, ZR_DS_CLONE_CALLER);
      hasCallers = caller != nullptr;
      if (caller && Byte(caller, ZR_DS_PRIORITY) > p) p = Byte(caller, ZR_DS_PRIORITY);
    } else if (viHasCallers && callersPriority > p) {
      p = callersPriority;
    }
    if (p == kSubroutinePriority || (hasCallers && p == Byte(ds, ZR_DS_PRIORITY))) continue;
    StartESysThreadsForVIs(p);
    SetCurrentPriority(ds, p);
    for (int32 i = vi->subVIs.Count() - 1; i >= 0; --i) Propagate(*vi->subVIs.At(i), depth + 1);
  }
}
}  // namespace

void PropagatePriority(VI *vi) {
  if (!vi || (vi->kind != kVIKindTopLevel && vi->kind != kVIKindTopLevelAlt)) return;
  Propagate(vi, 0);
}
