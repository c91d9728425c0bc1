// Window-manager services that manager start-up calls and that have no
// work yet: OLE start-up, text editing and the document class of the
// shell. There is no OLE and no caret yet.
#include "zr/ui_services.h"

void OleStartup(void) {}
void OleFinish(void) {}
void TFinishTextEdit(void) {}
bool IsDocClassRegistered(void) { return false; }
