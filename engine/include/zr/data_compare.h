// Comparing type descriptors and comparing values.
//
// CompareTD answers how the type a value is offered in (B) differs from
// the type that receives it (A): 0 when identical for the options chosen,
// otherwise a mask of differences. Bits 0x1, 0x2, 0x8 and 0x10 are
// differences a copy with conversion bridges; 0x100 and above mean the
// types are incompatible.
#pragma once

#include "zr/type_desc.h"

// Options of the core comparison.
enum : int32 {
  kTDCmpNames = 0x1,            // names differ: 0x8000, at every level
  kTDCmpElementLists = 0x2,     // implies names; compares kind-23 element lists
  kTDCmpWrappersStrict = 0x4,   // NamedType differences are incompatible
  kTDCmpWrappersIgnored = 0x8,  // (without 0x4) NamedType differences ignored
  kTDCmpIgnoreSizes = 0x10,     // string/array bounds and sub-types ignored
  kTDCmpTerminalFlagsOnly = 0x20,
  kTDCmpRefnumU32 = 0x100,
  kTDCmpBooleanAsU8 = 0x1000,
  kTDCmpCoerce = 0x2000,
  kTDCmpLenient = 0x4000,
  kTDCmpIgnoreInstance = 0x8000,
  kTDCmpDigitalStrict = 0x10000,
  kTDCmpFlavourBlind = 0x20000,
};

// Result bits.
enum : int32 {
  kTDDiffRepresentation = 0x1,
  kTDDiffMayNotHold = 0x2,
  kTDDiffSizes = 0x8,
  kTDDiffCoercion = 0x10,
  kTDDiffAutoClass = 0x40,
  kTDDiffEnumItems = 0x80,
  kTDDiffIncompatible = 0x100,
  kTDDiffDims = 0x200,
  kTDDiffArrayOfOther = 0x400,
  kTDDiffUnits = 0x800,
  kTDDiffElementCount = 0x1000,
  kTDDiffSignature = 0x2000,
  kTDDiffRefnum = 0x4000,
  kTDDiffNames = 0x8000,
};

int32 CompareTDCore(const TypeDesc *a, const TypeDesc *b, int32 options);
ZR_EXPORT int32 CompareTD(const TypeDesc *a, const TypeDesc *b);
int32 CompareTDFlags(const TypeDesc *a, const TypeDesc *b, bool lenient);
// Names and kind-23 element lists compared, NamedType wrappers ignored.
int32 CompareTDNames(const TypeDesc *a, const TypeDesc *b);
// Names compared; a name difference also makes the types incompatible.
int32 CompareTDNamesStrict(const TypeDesc *a, const TypeDesc *b);
int32 CompareTDMode8(const TypeDesc *a, const TypeDesc *b);
int32 CompareTDMode28(const TypeDesc *a, const TypeDesc *b);
int32 CompareTDFlavourBlind(const TypeDesc *a, const TypeDesc *b);
// Clusters of exactly one element stand for that element on both sides.
ZR_EXPORT int32 CompareTDForCopy(const TypeDesc *a, const TypeDesc *b);
int32 TDMeasureCompare(const TypeDesc *a, const TypeDesc *b, int32 options);
// 0 both unnamed or equal names, 1 exactly one named, 2 different names.
int32 TDNamesDiffer(const TypeDesc *a, const TypeDesc *b);
// 1 when one of the item names both enums have differs.
int32 TDEnumItemsDiffer(const TypeDesc *a, const TypeDesc *b);
// Index of the item with that name, 0xFFFF when absent.
int32 TDEnumItemIndex(ConstPStr name, const TypeDesc *enumTd);

// Values of one type, in place (handle-valued types: pointers to the
// handle variables). 0 when equal; otherwise the sign tells which
// differs first, by bytes in memory order: not a numeric order.
ZR_EXPORT int32 CompareData(const TypeDesc *td, const void *a, const void *b);
// -1, 0 or 1: the numeric order of two numbers of a code 1-30. A NaN
// compares as less, in either order.
ZR_EXPORT int32 CompareNumeric(const TypeDesc *td, const void *a, const void *b);
