// The input-method target: the top-level window whose typing an input
// method composes for. Windows here never get an input context of their
// own: composition happens in the desktop's input method and reaches the
// engine as typed characters, so placing, cancelling, completing, opening
// and closing a composition have nothing to act on and do nothing, as for
// any window without an input context.
#include "ui/windows/window_record.h"
#include "zr/ime.h"
#include "zr/window_ops.h"

namespace {
WindHandle gIMETarget;
}  // namespace

WindHandle WSetIMEWindow(WindHandle window) {
  gIMETarget = window ? WGetTopLevelWindow(window) : 0;
  return gIMETarget;
}

void WClearIMEWindow(void) { gIMETarget = 0; }

WindHandle WGetIMEWindow(void) { return gIMETarget; }

WindHandle WGetIMETargetWindow(WindHandle window) {
  const WindHandle top = WGetTopLevelWindow(window);
  const int32 style = WGetStyle(top);
  return IsFloater(style) && !(style & kWStyleFloaterAsDocument) ? WActiveDocWind() : top;
}

void WUpdateIMEPosition(WindHandle) {}
void WSetIMECompositionPos(WindHandle, int32) {}
void WCancelIMEComposition(WindHandle) {}
void WCompleteIMEComposition(WindHandle) {}
void WCloseIME(WindHandle) {}
void WOpenIME(WindHandle) {}
