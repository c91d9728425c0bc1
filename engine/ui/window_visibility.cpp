// Whether a window is shown on the screen. The window system has no
// display yet, so no window is ever shown.
#include "zr/events.h"

bool WIsVisible(WindHandle) { return false; }
