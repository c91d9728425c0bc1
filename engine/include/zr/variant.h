// The variant object: a value that carries its own type. Typed data of
// code 0x53 holds a pointer to one; null is the empty variant, and the
// pointer owns the object.
#pragma once

#include "zr/type_desc.h"

struct ZrVariant {
  const void *operations;  // the operation table (none yet)
  UPtr type;               // DS pointer block: a copy of the descriptor; null when empty
  UPtr data;               // DS pointer block of DataSize(type) bytes; null when empty or size 0
  UHandle attributes;      // 1-D array of {name string, variant}, or null
  int32 refCount;
  int32 transactions;
};

// A new empty variant, or null without memory.
ZrVariant *ZrVariantNew();
void ZrVariantInit(ZrVariant *v);
// Releases the value's handles, frees the data and type blocks and the
// attributes; with flags bit 0 also frees the object.
void ZrVariantDestroy(ZrVariant *v, int32 flags);
// 1 when the variant is null or empty (no type, no attributes).
int32 ZrVariantIsDefault(const ZrVariant *v);
// Estimate of the bytes the variant holds; 0 for null.
int32 ZrVariantMemSize(const ZrVariant *v);
// The descriptor of the attribute list: a 1-D array of {String, variant}.
const TypeDesc *ZrVariantAttributeListTD();
// Orders two variants (null is the empty variant): typed before empty,
// then by type and value, then by attributes.
int32 ZrVariantCompare(const ZrVariant *a, const ZrVariant *b);
// Deep copy into the variant in *slot (created when null); a null source
// destroys the slot's variant and clears it. 1 for a null slot pointer, 2
// without memory; a failure leaves the destination empty.
MgErr ZrVariantCopy(const ZrVariant *source, ZrVariant **slot);
// The variant in *slot (created when null) takes a copy of the value and
// its type; its attributes stay. A failure leaves it without a value.
MgErr ZrVariantSetValue(ZrVariant **slot, const TypeDesc *td, const void *data);
