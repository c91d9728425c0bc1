// The display of a VI's run state (its run button, broken arrow and
// state text). No VI windows are drawn yet: a refresh is only counted, so
// that the code that asks for it can be checked.
#include "zr/editor.h"

namespace {
int32 gRefreshes = 0;
}  // namespace

void VIRefreshStateDisplay(VI *vi) {
  if (vi) ++gRefreshes;
}

int32 VIStateDisplayRefreshCount(void) { return gRefreshes; }
