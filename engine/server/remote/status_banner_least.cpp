// The least form of the remote-panel status banner, which remote panels
// replace: no panel shows a banner yet, so none is drawn.
#include "zr/panel_methods.h"

void FPDrawStatusBanner(ObjHeap /*heap*/, const int32 * /*object*/) {}
