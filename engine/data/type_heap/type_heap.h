// The type heap and type-ID tables, and the engine's constant built-in
// descriptors. The heap keeps one copy of each distinct descriptor (a type
// object), shared by everyone who interns an identical one; a type-ID
// table maps the small integer IDs that a VI uses to type objects (ID 0
// names the void descriptor). The built-in descriptors are numbered, with
// those of the event data records of user-interface events beside them.
#pragma once

#include "zr/type_desc.h"

typedef int32 TypeID;
struct TypeIDTable;

[[nodiscard]] TypeIDTable *NewTypeIDTable();
void DisposeTypeIDTable(TypeIDTable *table);

// The type object that holds a descriptor identical to td (pad bytes
// cleared first); a new one when the heap has none. NULL without memory.
// Type objects live as long as the engine.
const TypeDesc *TypeHeapIntern(const TypeDesc *td);
// Number of distinct type objects in the heap.
int32 TypeHeapCount();

// The descriptor of an ID; an ID without one reports an internal warning
// and gives NULL.
const TypeDesc *TypeIDToTD(TypeIDTable *table, TypeID id);
// A new ID in dst naming the descriptor of src's ID (void for ID 0); 0 on
// failure.
TypeID TypeIDTransfer(TypeIDTable *dst, TypeIDTable *src, TypeID id);
// Points the ID at a type object. 0, or 1 for an ID the table lacks.
[[nodiscard]] MgErr TypeIDSetTD(TypeIDTable *table, TypeID id, const TypeDesc *typeObject);
// Clears the ID's entry.
void TypeIDRelease(TypeIDTable *table, TypeID id);

// Clears the pad bytes that follow even-length names and strings in the
// descriptor and all nested ones, so that equal types are equal bytes; 1
// when a byte changed. A name that does not end where its descriptor ends
// is reported and left as it is.
int32 SetPadBytesToNULL(TypeDesc *td);

constexpr int32 kBuiltinTDCount = 495;
constexpr int32 kEventDataTDCount = 20;

// Well-known numbers: 0 void and 1-14 the numeric scalars (number = type
// code), then the common types.
enum : int32 {
  kBuiltinVoid = 0,
  kBuiltinString = 15,
  kBuiltinRefnum = 39,  // the default refnum: kind 0, nothing after the kind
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
