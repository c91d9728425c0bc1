// The least form of the system look of tab controls, which the tab
// controls replace: until they draw, no tab control has the system look.
#include "zr/panel_draw.h"

Bool32 IsDialogTabControl(ObjHeap /*heap*/, int32 /*tab*/) { return false; }
