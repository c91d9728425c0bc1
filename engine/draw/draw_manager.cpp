// Start-up and shutdown of the drawing manager. Pens, brushes and ports are
// not built yet.
#include "zr/draw.h"

MgErr DMgrInit(void) { return kErrNone; }
void DMgrFinish(void) {}
