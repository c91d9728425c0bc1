// The check of a subVI call when a caller's VI reference is bound: a call
// that would make a VI call itself, or whose connector pane does not match
// what the caller was compiled against, breaks the caller; a sound call
// records the caller-callee relation both ways. Unbinding undoes the
// relation, or breaks a caller whose reference was never bound.
#include "objheap/heap/objheap_internal.h"
#include "zr/data_compare.h"
#include "zr/editor.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr uInt32 kInstrCalleeBusy = 0x400800;  // instrState bits of a callee that cannot be entered now

int32 ExecStateOf(const VI *vi) { return vi->execState & 0xF; }

bool IsTopLevel(const VI *vi) { return vi->kind == kVIKindTopLevel || vi->kind == kVIKindTopLevelAlt; }

// The qualifier the caller was compiled against and the callee's connector
// pane agree (type comparison with option 8). This engine has no proxy
// type yet, so a proxy reference to a top-level VI does not match.
bool ConnectorPaneMatches(const LinkRef *ref, const VI *caller, const VI *callee) {
  if ((caller->viFlags & kVISubroutine) && IsTopLevel(callee) && !(callee->viFlags2 & kVI2Polymorphic) &&
      !(callee->viFlags & kVISubroutine))
    return false;
  if (ref->linkClass == kLinkProxy && IsTopLevel(callee)) return false;
  const TypeDesc *expected = LinkRefQualifier(ref);
  const TypeDesc *actual = callee->connPane ? *callee->connPane : nullptr;
  if (!expected || !actual) return !expected && !actual;
  return CompareTDMode8(actual, expected) == 0;
}

// The caller's bits that follow from one callee's state.
void MarkCalleeState(VI *caller, const VI *callee) {
  if (ExecStateOf(callee) == kExecStateBad) caller->viFlags |= kVISubVIBad;
  if (ExecStateOf(callee) == kExecStateRunTopLevel || (callee->viFlags & kVISubVIBusy) ||
      (callee->instrState & kInstrCalleeBusy))
    caller->viFlags |= kVISubVIBusy;
}

void Relate(LinkRef *ref, VI *caller, VI *callee) {
  bool ok = true;
  if (caller->subVIs.IndexOfKey(callee) < 0) ok = caller->subVIs.Insert(callee, -1) == kErrNone;
  if (ok && callee->callers.IndexOfKey(caller) < 0) ok = callee->callers.Insert(caller, -1) == kErrNone;
  if (ok && ref->linkClass == kLinkProxy && callee->proxyCallers.IndexOfKey(caller) < 0)
    ok = callee->proxyCallers.Insert(caller, -1) == kErrNone;
  if (!ok) objheap::LinkMarkBad(ref);  // without the relation the call cannot be made
}

// Another reference of the caller to the same VI (relation only) keeps the
// relation when this one goes.
bool RelationKeptByOther(const LinkRef *ref) {
  const LinkObj *owner = ref->owner;
  for (int32 i = 0; i < owner->references.Count(); ++i) {
    const LinkRef *other = *owner->references.At(i);
    if (other == ref || other->name != ref->name || other->target != ref->target) continue;
    if (other->linkClass != kLinkVI && other->linkClass != kLinkProxy && other->linkClass != kLinkPoly) continue;
    for (int32 k = 0; k < LinkRefOffsetCount(other); ++k)
      if (LinkRefOffsetAt(other, k) == kLinkRelationOnly) return true;
  }
  return false;
}
}  // namespace

namespace objheap {

void LinkCheckCall(LinkRef *ref, VI *caller, VI *callee) {
  if (!caller || !callee) return;
  const bool recursive = VIOrCallerHasName(caller, VIName(callee)) != 0;
  if (recursive) {
    objheap::LinkMarkBad(ref);
  } else {
    Relate(ref, caller, callee);
    PropagatePriority(callee);
  }
  const uInt32 before = caller->viFlags;
  if (recursive || !ConnectorPaneMatches(ref, caller, callee)) {
    caller->viFlags2 &= ~kVI2CallsChecked;
    caller->viFlags |= callee->kind == kVIKindControl ? kVIBadControl : kVIBadSubVI;
  }
  MarkCalleeState(caller, callee);
  if (recursive || caller->viFlags != before) VIRefreshStateDisplay(caller);
}

void LinkUncheckCall(LinkRef *ref, VI *caller) {
  if (!caller) return;
  LinkObj *target = ref->target;
  if (!target) {
    caller->viFlags |= ref->linkClass == kLinkControl ? kVIBadControl : kVIBadSubVI;
    VIRefreshStateDisplay(caller);
    return;
  }
  VI *callee = static_cast<VI *>(target->value);
  if (!callee) return;
  if (!RelationKeptByOther(ref)) {
    (void)caller->subVIs.RemoveKey(callee);
    (void)callee->callers.RemoveKey(caller);
    (void)callee->proxyCallers.RemoveKey(caller);
    PropagatePriority(callee);
  }
  if (caller->viFlags3 & kVI3BeingDisposed) return;
  caller->viFlags &= ~(kVISubVIBad | kVISubVIBusy);
  for (int32 i = 0; i < caller->subVIs.Count(); ++i) MarkCalleeState(caller, *caller->subVIs.At(i));
  VIRefreshStateDisplay(caller);
}

}  // namespace objheap
