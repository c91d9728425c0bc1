// Support start-up and shutdown. The shared constants, system colours and
// version texts that it sets up are not built yet.
#include "zr/support.h"

MgErr SupportInit(void) { return kErrNone; }
void SupportFini(void) {}
