// Window-manager services that manager start-up calls and that have no
// work yet: OLE start-up and text editing. There is no OLE and no caret
// yet.
#include "zr/ui_services.h"

void OleStartup(void) {}
void OleFinish(void) {}
void TFinishTextEdit(void) {}
