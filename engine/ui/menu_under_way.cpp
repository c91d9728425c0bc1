// The mark of a pop-up menu being tracked. Main thread only.
#include "ui/menu_under_way.h"

namespace {
bool gMenuUnderWay;
}  // namespace

void MSetMenuUnderWay(bool underWay) { gMenuUnderWay = underWay; }
bool MMenuUnderWay(void) { return gMenuUnderWay; }
