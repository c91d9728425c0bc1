// Least forms of control data that drawing asks for, which the controls
// replace: range checks and selections. Each answers "none" until its
// control exists.
#include "zr/panel_methods.h"

int32 CheckObjRange(ObjHeap /*heap*/, int32 /*object*/) { return 0; }

Bool32 IsObjSelected(ObjHeap /*heap*/, int32 /*object*/) { return false; }
