// Where input-method composition goes. Main thread only.
#pragma once

#include "zr/events.h"
#include "zr/types.h"

// Makes the window's top-level window the target (null clears it) and
// answers the target. A destroyed window stops being the target.
WindHandle WSetIMEWindow(WindHandle window);
void WClearIMEWindow(void);
WindHandle WGetIMEWindow(void);
// The window whose composition the window's typing goes to: its top-level
// window, or the front document for a floater that does not behave as a
// document.
WindHandle WGetIMETargetWindow(WindHandle window);
// Composition placement (the point packed) and control. No window has an
// input context of its own (composition reaches the engine as typed
// characters), so these do nothing.
void WUpdateIMEPosition(WindHandle window);
void WSetIMECompositionPos(WindHandle window, int32 packedPoint);
void WCancelIMEComposition(WindHandle window);
void WCompleteIMEComposition(WindHandle window);
void WCloseIME(WindHandle window);
void WOpenIME(WindHandle window);
