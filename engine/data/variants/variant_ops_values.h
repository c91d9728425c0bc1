// Operations of the variant table that read and write the value: numbers,
// Booleans, strings, paths and flex data.
#pragma once

#include "zr/path.h"
#include "zr/variant.h"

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
