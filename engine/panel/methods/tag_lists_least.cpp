// The name lists behind I/O-name (tag) controls, least form, which the
// lists of the special controls replace: the engine has no source of names
// yet (no VISA resource search, no installed or received list), so every
// control's list view is empty and no typed name names a known resource.
#include "zr/control_looks.h"

int32 TagListViewCount(ObjHeap, int32) { return 0; }

Bool32 TagCheckTypedName(ObjHeap, int32, int32) { return false; }
