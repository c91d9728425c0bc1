// The variant family's shared pieces: the consistency checks every method
// runs, the value operations of the variant table, and the text form.
#pragma once

#include "zr/path.h"
#include "zr/type_desc.h"
#include "zr/variant.h"

// The consistency checks that every variant method runs on entry and
// after a change.

// Reports an insane variant found on entry; returns 1.
[[nodiscard]] MgErr ReportInsaneVariant();
// After a change: 0 when the variant is sane, else a report and 1. A
// variant built from outside data must never end the process.
[[nodiscard]] MgErr CheckVariantOnExit(const ZrVariant *v);

// Operations of the variant table that read and write the value: numbers,
// Booleans, strings, paths and flex data.

// True for the variant type (names skipped).
inline bool IsVariantType(const TypeDesc *td) { return TDCode(TDPSkipNames(td)) == TypeCode::ZrVariant; }

int32 ZR_STDCALL VariantSetBool(ZrVariant *v, uInt8 value);
int32 ZR_STDCALL VariantGetBool(ZrVariant *v, uInt8 *out);
int32 ZR_STDCALL VariantSetI32(ZrVariant *v, int32 value);
int32 ZR_STDCALL VariantGetI32(ZrVariant *v, int32 *out);
int32 ZR_STDCALL VariantSetU32(ZrVariant *v, uInt32 value);
int32 ZR_STDCALL VariantGetU32(ZrVariant *v, uInt32 *out);
int32 ZR_STDCALL VariantSetDBL(ZrVariant *v, double value);
int32 ZR_STDCALL VariantGetDBL(ZrVariant *v, double *out);
int32 ZR_STDCALL VariantSetCSG(ZrVariant *v, float real, float imaginary);
int32 ZR_STDCALL VariantGetCSG(ZrVariant *v, float *real, float *imaginary);
int32 ZR_STDCALL VariantSetCDB(ZrVariant *v, double real, double imaginary);
int32 ZR_STDCALL VariantGetCDB(ZrVariant *v, double *real, double *imaginary);
int32 ZR_STDCALL VariantSetString(ZrVariant *v, FlexBuffer *buffer);
int32 ZR_STDCALL VariantGetString(ZrVariant *v, FlexBuffer *buffer);
int32 ZR_STDCALL VariantGetPath(ZrVariant *v, Path *out);
int32 ZR_STDCALL VariantSetFlexData(ZrVariant *v, FlexBuffer *buffer);
int32 ZR_STDCALL VariantGetFlexData(ZrVariant *v, FlexBuffer *buffer);

// The client's code for a type code as stored; 0 for types it has none for.
int32 VariantFlexType(uInt8 code);

// The text form of a variant that variant displays show: its value
// (recursively through arrays, clusters and nested variants) and then its
// attributes, one per line, in an AZ long string. Modes 1 and 3 describe
// (3 asks automation objects for their long form); any other mode gives an
// empty text.

// A new AZ long-string handle with the text of the variant (null is the
// empty variant), or null without memory. The caller frees it.
[[nodiscard]] LStrHandle ZrVariantText(const ZrVariant *v, int32 mode);
// Replaces the text of the AZ long string *h (made when null: 2 without
// memory) with the variant's; 1 for an insane variant. After an append
// fails the text holds what was appended before.
[[nodiscard]] MgErr ZrVariantTextCore(const ZrVariant *v, LStrHandle *h, int32 mode);
// Appends the text of one value of type td, with depth levels allowed.
[[nodiscard]] MgErr ZrValueText(LStrHandle h, const TypeDesc *td, const void *data, int32 depth, int32 mode);
