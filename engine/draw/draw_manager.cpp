// Start-up and shutdown of the drawing manager. Pens, brushes and ports are
// not built yet.
#include "zr/draw.h"

uintptr_t gDefaultWinPalette;

MgErr DMgrInit(void) { return kErrNone; }
void DMgrFinish(void) {}
