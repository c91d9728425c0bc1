// The least form of the animation list, which the animation timer
// replaces: decorations with animated pictures are not listed yet.
#include "zr/panel_methods.h"

void ALAddAnimationToList(ObjHeap /*heap*/, int32 /*object*/) {}
