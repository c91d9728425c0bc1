// Window-manager services that manager start-up calls and that have no
// work yet: OLE start-up, window timers, text editing and the document
// class of the shell. There is no OLE, no timer and no caret yet.
#include "zr/ui_services.h"

void OleStartup(void) {}
void OleFinish(void) {}
MgErr WTimerInit(void) { return kErrNone; }
void WTimerTerm(void) {}
void TFinishTextEdit(void) {}
bool IsDocClassRegistered(void) { return false; }
