// User events: event types that a VI creates at run time with a data type
// of its own, generates with values of that type and destroys when done;
// event structures receive them through registration refnums. Outside code
// generates them through the export PostZRUserEvent.
#pragma once

#include "zr/event_records.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// Slot 741: a new user-event refnum for the data type at base + *offset;
// 0 when memory runs out.
extern "C" uInt32 CreateUserEvent(const int32 *tdOffset, const uInt8 *typeBase);
// Slot 742: 0, or 1 when the refnum is not live.
extern "C" MgErr DestroyUserEvent(uInt32 refnum);
// Slot 743: generates the value (of the type at base + *offset): 0, the
// jar's lookup error, or 2 for a dead holder or no memory.
extern "C" MgErr GenerateUserEvent(uInt32 refnum, const int32 *tdOffset, const uInt8 *typeBase, const void *value);
// The export: generates a value of the event's own data type.
ZR_EXPORT MgErr PostZRUserEvent(uInt32 refnum, const void *value);
