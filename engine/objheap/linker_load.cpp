// Loading the item a reference names, as far as this engine loads items
// by name: not at all yet, so every reference to an item that is not in
// memory waits until a public of its name appears.
#include "zr/linker.h"

int32 LinkObjLoad(ConstPStr, uInt32, Path, Path, uInt32, const TypeDesc *, int32) { return 0; }
