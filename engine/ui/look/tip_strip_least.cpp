// The least form of the tip strip: no tip is ever shown yet, so there is
// none to hide.
#include "zr/ui_services.h"

void HideTipStrip(void) {}
