// The recursion test before a subVI is linked: does the VI, or any VI that
// calls it through any chain of callers, carry the subVI's name? The walk
// is depth-first over the callers, last caller first, and marks each VI it
// enters, so a cycle of callers (which a damaged set of links can make)
// ends instead of recursing for ever.
#include "zr/strings.h"
#include "zr/vi.h"

namespace {
void ClearVisited(VI *vi) { vi->instrState &= ~kInstrVisited; }

bool Walk(VI *vi, ConstPStr name) {
  if (vi->instrState & kInstrVisited) return false;
  vi->instrState |= kInstrVisited;
  if (PStrCaseCmp(VIName(vi), name) == 0) return true;
  for (int32 i = vi->callers.Count() - 1; i >= 0; --i)
    if (Walk(*vi->callers.At(i), name)) return true;
  return false;
}

// The mark of every VI the walk may enter: the listed VIs, the VI itself
// and, for callers that are not listed, whatever the walk reaches.
void ClearMarksFrom(VI *vi) {
  if (!(vi->instrState & kInstrVisited)) return;
  ClearVisited(vi);
  for (int32 i = 0; i < vi->callers.Count(); ++i) ClearMarksFrom(*vi->callers.At(i));
}
}  // namespace

Bool32 VIOrCallerHasName(VI *vi, ConstPStr name) {
  if (!vi || !name) return 0;
  for (VI *v = TestSetHead(); v; v = v->next) ClearVisited(v);
  ClearVisited(vi);
  const bool found = Walk(vi, name);
  ClearMarksFrom(vi);
  return found ? 1 : 0;
}
