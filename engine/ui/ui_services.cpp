// Window-manager services that manager start-up calls and that have no
// work yet: text editing. There is no caret yet.
#include "zr/ui_services.h"

void TFinishTextEdit(void) {}
