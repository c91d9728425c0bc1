// The least form of the run-state display of VI windows, which the VI
// document services replace.
// The display of a VI's run state (its run button, broken arrow and
// state text). No VI windows are drawn yet, so a refresh draws nothing
// (refreshes are counted, so that the code that asks for them can be
// checked); what it does is make the state follow the VI's reasons not to
// run. An idle VI with such a reason (an unbound, recursive or mismatched
// call, an unbound control, code that cannot run, a broken subVI) becomes
// broken, and every caller above it learns that a subVI is broken and,
// when idle, becomes broken too: a run of any of them is then refused
// instead of calling into code whose links were never made.
#include "zr/editor.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
// viFlags bits that keep a VI from running.
constexpr uInt32 kCannotRun = 0x8041000Fu;

int32 gRefreshes = 0;

void MarkBrokenWhenIdle(VI *vi) {
  if (VIExecStateOf(vi->execState) == kExecStateIdle) SetVIExecState(vi, kExecStateBad);
}

// Every caller above the VI, once: one already told stops the walk, so a
// cycle of calls ends.
void MarkCallersBroken(VI *vi) {
  for (int32 i = 0; i < vi->callers.Count(); ++i) {
    VI *caller = *vi->callers.At(i);
    if (!caller || (caller->viFlags & kVISubVIBad)) continue;
    caller->viFlags |= kVISubVIBad;
    MarkBrokenWhenIdle(caller);
    MarkCallersBroken(caller);
  }
}
}  // namespace

void VIRefreshStateDisplay(VI *vi) {
  if (!vi) return;
  ++gRefreshes;
  if (!(vi->viFlags & kCannotRun)) return;
  MarkBrokenWhenIdle(vi);
  MarkCallersBroken(vi);
}

int32 VIStateDisplayRefreshCount(void) { return gRefreshes; }
