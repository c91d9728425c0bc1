// Scripting object references held on panel objects. No reference is made
// on panel objects yet, so an object has none to drop.
#include "zr/server.h"

void ScriptingObjRefsDrop(ObjHeap /*heap*/, int32 /*object*/, int32 /*flag*/) {}
