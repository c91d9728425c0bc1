// The system colours the widgets' text and states are drawn in.
#include "zr/look.h"

DColor SysTabTextColor(int32 state) { return LookColor(state == 5 ? 51 : 52); }

DColor SysStateColor(DColor base, int32 state) { return state >= 0 && state <= 3 ? base + uInt32(state) : base; }

void SysTextStateColor(DColor *out, int32 state) {
  if (out) *out = SysStateColor(LookColor(39), state);
}

DColor SysHighlightTextColor(void) { return LookColor(9); }
