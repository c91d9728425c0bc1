// The engine's constant built-in descriptors, by number, and the
// descriptors of the event data records of user-interface events.
#pragma once

#include "data/type_heap/type_heap.h"
#include "zr/type_desc.h"

constexpr int32 kBuiltinTDCount = 495;
constexpr int32 kEventDataTDCount = 20;

// Well-known numbers: 0 void and 1-14 the numeric scalars (number = type
// code), then the common types.
enum : int32 {
  kBuiltinVoid = 0,
  kBuiltinString = 15,
  kBuiltinBoolean = 16,
  kBuiltinPath = 31,
  kBuiltinErrorCluster = 62,
  kBuiltinVariant = 279,
  kBuiltinDBLWaveform = 298,
  kBuiltinDBLWaveformArray = 366,
  kBuiltinTimestamp = 378,
};

// The descriptor with that number; NULL for the unused numbers and for
// numbers outside the table. Constant: never modified or freed.
const TypeDesc *BuiltinTD(int32 n);
const TypeDesc *EventDataTD(int32 n);

// A new type ID in the table naming (an interned copy of) the descriptor,
// or 0 when memory runs out.
TypeID NewTypeIDForTD(TypeIDTable *table, const TypeDesc *td);
TypeID TypeIDOfStdTD(TypeIDTable *table, int32 n);
