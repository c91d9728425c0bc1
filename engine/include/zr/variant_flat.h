// The external forms of a variant.
//
// Binary: inside flattened data (zr/flatten.h) a variant is {i32 length of
// the whole form, these 4 bytes included; its type descriptor in stored
// form (the void descriptor when empty); its value; its attribute list as
// {i32 count, per attribute {name string, variant}}}, all big-endian.
//
// Flat-string pair: the value's flattened data in one long string and its
// type, without element names, as an array of 16-bit words {i32 count,
// words} in the half-swapped word form.
//
// VI flex data: a machine-order tree of 16-bit codes, length-prefixed
// attribute records and data, exchanged with the data-sharing client: a
// buffer is {i32 total length counting itself, attribute records, one type
// record, the data}.
#pragma once

#include "zr/flatten.h"
#include "zr/variant.h"

// Nesting of variants inside variants that readers accept.
constexpr int32 kVariantMaxDepth = 64;

// Writes the variant's binary form (null is the empty variant); the length
// written, 0 when the writer holds an error.
int32 ZrVariantFlatten(const ZrVariant *v, ZRDataWriter *w);
// Reads one binary form into *slot (an empty slot gets a new variant, an
// empty result leaves the slot null); a null slot reads and drops it. 1
// for a length field of 3 or less or an insane variant, 2 without memory,
// 74 for a form whose length, attribute list or nesting does not hold.
[[nodiscard]] MgErr ZrVariantUnflatten(ZrVariant **slot, ZRDataReader *r);

// The flat-string pair (routine-table slots 532 and 533).
[[nodiscard]] MgErr ZrVariantFromFlatString(LStrHandle data, UHandle typeWords, ZrVariant **slot);
[[nodiscard]] MgErr ZrVariantToFlatGData(const ZrVariant *v, LStrHandle *dataOut, UHandle *typeOut);

// Flex data. GetFlexData describes the value v holds into the long string
// *buffer (created or resized; its text is the flex buffer): 42 when its
// type has no flex form.
// UnflattenFromVIFlexData fills v from the buffer of length bytes at p
// (length counting the total-length word): 42 for a malformed buffer, 1
// for one that describes nothing. SetFlexData gives v a variant holding
// what the buffer describes.
[[nodiscard]] MgErr GetFlexData(const ZrVariant *v, LStrHandle *buffer);
[[nodiscard]] MgErr UnflattenFromVIFlexData(ZrVariant *v, const uInt8 *p, int32 length);
[[nodiscard]] MgErr SetFlexData(ZrVariant *v, const uInt8 *p, int32 length);
ZR_EXPORT void FlattenToVIFlexDataDLL(ZrVariant **pv, LStrHandle *ph);
