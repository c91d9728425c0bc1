// What the reference-object files share: record building and the order of
// the registry's lists.
#pragma once

#include "zr/ref_objects.h"

// A new record of the kind, cleared, with a copy of the name (and for
// kind 5 the class name, empty when its length byte is above 252; for
// kinds 3 and 4 both mutexes and use count 1). 2 when memory runs out;
// nothing is left behind then.
[[nodiscard]] MgErr RefObjNewCandidate(LStrHandle name, int32 kind, ConstPStr className, RefObj **out);
// The order of the registry's lists (negative, 0 or positive).
int32 RefObjOrder(const RefObj *a, const RefObj *b);
