// Comparing type descriptors. The core walks A (the receiving type) and B
// (the offered type) together and collects a mask of differences; the
// options decide how strict it is. Walks over clusters and function
// terminals stop as soon as the types are known to be incompatible.
#include <algorithm>

#include "zr/config.h"
#include "zr/data_compare.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/om_id.h"
#include "zr/strings.h"

#include "data/layout/layout.h"

namespace {
// Once one of these is set, CompareElementRuns leaves the remaining elements uncompared, so the
// mask then need not list every difference.
constexpr int32 kStopBits = kTDDiffIncompatible | kTDDiffDims | kTDDiffElementCount;
// Differences a conversion can bridge; CompareTDCore uses them to decide whether an array's
// element would fit the other side.
constexpr int32 kConvertibleBits = kTDDiffRepresentation | kTDDiffSizes | kTDDiffCoercion;

bool IsNumericCode(uInt8 c) { return c >= 1 && c <= 30; }
bool IsEnumCode(uInt8 c) { return c >= TypeCode::EB && c <= TypeCode::EL; }
bool IsUnitCode(uInt8 c) { return c >= TypeCode::SGLUnit && c <= TypeCode::CXTUnit; }
// Looking at the low four bits lets unit types answer like their plain types. The test means
// something only for numeric codes, so callers check or know that first.
bool IsFloatOrComplex(uInt8 c) { return (c & 0x0F) >= 9 && (c & 0x0F) <= 14; }
bool IsComplex(uInt8 c) { return (c & 0x0F) >= 12 && (c & 0x0F) <= 14; }
bool IsStringOrSub(uInt8 c) { return c == TypeCode::String || c == TypeCode::SubString; }
bool IsArrayCode(uInt8 c) { return c == TypeCode::Array || c == TypeCode::SubArray; }
int32 Coercion(int32 o) { return (o & kTDCmpCoerce) ? kTDDiffCoercion : 0; }

bool IsNamedRefnum(const TypeDesc *td) {
  return TDCode(td) == TypeCode::Refnum && TDIsNamedRefKind(TDGetU16(td, 4));
}

// The i-th item name of an enum (items are unpadded Pascal strings).
ConstPStr EnumItem(const TypeDesc *td, int32 i) {
  // The item count is the word at 4 and the names start at 6. Names have different lengths, so
  // reaching item i means stepping over all those before it.
  ConstPStr p = td + 6;
  while (i-- > 0) p += 1 + p[0];
  return p;
}

// Compares item by item up to the shorter list. {a, b} and {a, b, c} do not differ here;
// CompareNumbers reports the unequal counts itself.
bool EnumItemsDifferOnCommon(const TypeDesc *a, const TypeDesc *b) {
  const int32 n = std::min<int32>(TDGetU16(a, 4), TDGetU16(b, 4));
  ConstPStr pa = a + 6, pb = b + 6;
  for (int32 i = 0; i < n; ++i, pa += 1 + pa[0], pb += 1 + pb[0])
    if (!PStrEqual(pa, pb)) return true;
  return false;
}

int32 CompareNumbers(const TypeDesc *a, const TypeDesc *b, uInt8 cA, uInt8 cB, int32 o) {
  int32 r = 0;
  const int32 termsA = IsUnitCode(cA) ? TDGetU16(a, 4) : 0;
  const int32 termsB = IsUnitCode(cB) ? TDGetU16(b, 4) : 0;
  // Each unit term is two 16-bit words starting at offset 6. Terms are compared in stored order,
  // so the same terms in another order count as different.
  if (IsUnitCode(cA) && IsUnitCode(cB)) {
    if (termsA != termsB) r |= kTDDiffUnits;
    for (int32 i = 0; i < std::min(termsA, termsB); ++i)
      if (TDGetU16(a, 6 + 4 * i) != TDGetU16(b, 6 + 4 * i) || TDGetU16(a, 8 + 4 * i) != TDGetU16(b, 8 + 4 * i))
        r |= kTDDiffUnits;
  } else if ((termsA > 0) != (termsB > 0) && !(o & kTDCmpLenient)) {
    // A unit type with zero terms is treated like a type without units; only a side with real
    // terms against one without them is a difference.
    r |= kTDDiffUnits;
  }
  const bool sizesDiffer = NumericSize(cA) != NumericSize(cB);
  // Different names on shared positions give kTDDiffEnumItems; a list that merely continues
  // further needs just a coercion.
  if (IsEnumCode(cA) && IsEnumCode(cB)) {
    if (EnumItemsDifferOnCommon(a, b))
      r |= kTDDiffEnumItems;
    else if (TDGetU16(a, 4) != TDGetU16(b, 4))
      r |= kTDDiffCoercion;
    if (sizesDiffer) r |= kTDDiffCoercion;
  } else if (IsEnumCode(cA) || IsEnumCode(cB)) {
    r |= kTDDiffCoercion;
  }
  // Clearing bit 4 leaves the underlying number type of an enum or unit code. I32 against U32 has
  // equal sizes and gives kTDDiffRepresentation; I16 against I32, or DBL against I32, gives
  // kTDDiffCoercion.
  const uInt8 baseA = cA & ~0x10, baseB = cB & ~0x10;
  if (baseA != baseB) {
    if (IsFloatOrComplex(baseA) || IsFloatOrComplex(baseB))
      r |= kTDDiffCoercion;
    else
      r |= sizesDiffer ? kTDDiffCoercion : kTDDiffRepresentation;
  }
  return r;
}

// Bound words of strings, paths and DAQ channels.
int32 CompareBounds(const TypeDesc *a, const TypeDesc *b, int32 o) {
  const int32 la = TDGetI32(a, 4), lb = TDGetI32(b, 4);
  if (la == lb) return 0;
  const bool bothFixed = BoundIsFixed(la) && BoundIsFixed(lb);
  // Two different fixed bounds are reported even under kTDCmpIgnoreSizes, which excuses a mismatch
  // only where at least one bound is not fixed.
  return bothFixed || !(o & kTDCmpIgnoreSizes) ? kTDDiffSizes : 0;
}

int32 CompareStrings(const TypeDesc *a, const TypeDesc *b, uInt8 cA, uInt8 cB, int32 o) {
  int32 r = 0;
  if (IsStringOrSub(cB)) {
    if (cA != cB && !(o & kTDCmpIgnoreSizes)) r |= kTDDiffSizes;
  } else if (cB == TypeCode::DAQChannel) {
    // A DAQ channel still goes on to the bound comparison, as it keeps its bound word at the same
    // offset as a string.
    r |= kTDDiffMayNotHold;
  } else if (IsNamedRefnum(b)) {
    return kTDDiffCoercion;  // a refnum has no bound word to compare
  } else {
    return kTDDiffIncompatible;
  }
  return r | CompareBounds(a, b, o);
}

// Takes no options: bounds are compared with 0, so a size mismatch is reported even when the
// caller ignores sizes elsewhere.
int32 CompareDAQ(const TypeDesc *a, const TypeDesc *b, uInt8 cB) {
  int32 r = 0;
  const uInt16 kindA = TDGetU16(a, 8);
  if (cB == TypeCode::DAQChannel) {
    const uInt16 kindB = TDGetU16(b, 8);
    // Kinds 1 and 2 convert into each other; other unequal kinds are incompatible.
    if (kindA != kindB) r |= (kindA == 1 && kindB == 2) || (kindA == 2 && kindB == 1) ? kTDDiffCoercion : kTDDiffIncompatible;
  } else if (cB == TypeCode::String) {
    r |= kTDDiffMayNotHold;
  } else if (cB == TypeCode::SubString) {
    r |= kTDDiffMayNotHold | kTDDiffSizes;
  } else if (IsNamedRefnum(b) && kindA == 15) {
    ConstPStr cls = OMIdGenClassName(RefnumTDOMId(b));
    // A Pascal string: the leading octal 005 is its length.
    static const uInt8 kQJDAQ[] = "\005QJDAQ";
    if (!cls || !PStrCaseEqual(cls, kQJDAQ)) return kTDDiffIncompatible;
    return kTDDiffCoercion;
  } else {
    return kTDDiffIncompatible;
  }
  return r | CompareBounds(a, b, 0);
}

bool IsScalarLike(const TypeDesc *td) {
  const uInt8 c = TDCode(TDPSkipNames(td));
  return c == TypeCode::Boolean || (IsNumericCode(c) && !IsComplex(c));
}

int32 CompareArrays(const TypeDesc *a, const TypeDesc *b, uInt8 cA, uInt8 cB, int32 o) {
  const TypeDesc *elemA = TDPArrayElement(a);
  const int32 dimsA = TDGetU16(a, 4);
  // A one-dimensional array of variable size can take a cluster when each cluster element suits
  // the array element. A DBL array offered {DBL, DBL} gives kTDDiffCoercion alone, and an empty
  // cluster gives the same.
  if ((o & kTDCmpLenient) && cB == TypeCode::Cluster) {
    if (dimsA != 1 || !BoundIsVariable(TDGetI32(a, 6))) return kTDDiffIncompatible;
    int32 r = kTDDiffCoercion;
    const TypeDesc *e = b + 6;
    for (int32 i = 0, n = TDGetU16(b, 4); i < n; ++i, e = TDPNext(e))
      r |= (TDIsDynamicData(elemA) != TDIsDynamicData(e)) ? kTDDiffIncompatible : CompareTDCore(elemA, e, o);
    return r;
  }
  if (!IsArrayCode(cB)) return kTDDiffIncompatible;
  int32 r = 0;
  if (cA != cB && !(o & kTDCmpIgnoreSizes)) r |= kTDDiffSizes;
  const int32 dimsB = TDGetU16(b, 4);
  if (dimsA != dimsB) r |= kTDDiffDims;
  for (int32 i = 0; i < std::min(dimsA, dimsB); ++i) {
    const int32 l = TDGetI32(a, 6 + 4 * i), k = TDGetI32(b, 6 + 4 * i);
    if (l == k || (o & kTDCmpIgnoreSizes)) continue;
    // A receiving bound that can hold the offered count is merely a size difference: bounded 10
    // takes 8. Bounded 5 offered 8 adds kTDDiffMayNotHold.
    r |= BoundIsVariable(l) || (BoundIsBounded(l) && l >= BoundCount(k)) ? kTDDiffSizes
                                                                          : kTDDiffSizes | kTDDiffMayNotHold;
  }
  const TypeDesc *elemB = TDPArrayElement(b);
  // Tested before comparing the elements, because WaveformRules would call a dynamic type and a
  // number convertible, which is not accepted between array elements.
  if (TDIsDynamicData(elemA) != TDIsDynamicData(elemB) && (IsScalarLike(elemA) || IsScalarLike(elemB)))
    return r | kTDDiffIncompatible;
  return r | CompareTDCore(elemA, elemB, o);
}

// The i32 word of a 0xF2 descriptor; one too short to hold it reads as 0.
int32 ReservedWord(const TypeDesc *td) { return TDSize(td) >= 8 ? TDGetI32(td, 4) : 0; }

// Elements one after another, as for clusters; stops at incompatibility.
int32 CompareElementRuns(const TypeDesc *ea, const TypeDesc *eb, int32 n, int32 o, int32 r) {
  // The incoming r takes part in the test, so a stop bit set by the caller means no element is
  // looked at.
  for (int32 i = 0; i < n && !(r & kStopBits); ++i, ea = TDPNext(ea), eb = TDPNext(eb)) r |= CompareTDCore(ea, eb, o);
  return r;
}

int32 CompareFunctions(const TypeDesc *a, const TypeDesc *b, int32 o) {
  const int32 n = TDGetU16(a, 4);
  if (n != TDGetU16(b, 4)) return kTDDiffElementCount;
  int32 r = 0;
  if (!(o & kTDCmpTerminalFlagsOnly) && TDGetU16(a, 2) != TDGetU16(b, 2)) r |= kTDDiffSignature;
  if (TDGetU16(a, 6) != TDGetU16(b, 6)) r |= kTDDiffSignature;
  // In the terminal-only mode just bits 0x1000 and 0x0100 of each terminal's word count, and the
  // descriptor's flag word is not compared. Signature differences do not stop the walk over the
  // terminal types.
  const uInt16 mask = (o & kTDCmpTerminalFlagsOnly) ? 0x1100 : 0xFFFF;
  for (int32 i = 0; i < n; ++i)
    if ((TDGetU16(a, 8 + 2 * i) & mask) != (TDGetU16(b, 8 + 2 * i) & mask)) r |= kTDDiffSignature;
  return CompareElementRuns(TDFirstTerminal(a), TDFirstTerminal(b), n, o, r);
}

int32 CompareSameKindRefnums(const TypeDesc *a, const TypeDesc *b, uInt16 kind, int32 o) {
  const uInt8 *idA = RefnumTDOMId(a), *idB = RefnumTDOMId(b);
  const int32 mode = (o & kTDCmpCoerce) ? 3 : 1;
  int32 r = 0;
  switch (kind) {
    case 1: case 17: case 18: case 25: {
      // These kinds carry a whole descriptor at offset 6. Strict wrapper handling has to be
      // cleared because it takes precedence over ignoring wrappers in CompareTDCore. Whatever
      // differs inside becomes the single bit kTDDiffRefnum.
      const int32 inner = (o & ~kTDCmpWrappersStrict) | kTDCmpWrappersIgnored;
      return CompareTDCore(a + 6, b + 6, inner) ? kTDDiffRefnum : 0;
    }
    case 7:
      // The result of OMIdEqual is used as a difference, so zero means the ids match; kind 23
      // relies on the same sense.
      if (!OMIdEqual(idA, idB)) return 0;
      return (a[7] & 0x0F) || (b[7] & 0x0F) ? kTDDiffMayNotHold : kTDDiffAutoClass;
    case 20: case 21: case 26: case 28: case 29:
      // Two class-only descriptors match without comparing ids. If either is not class-only, the
      // kinds fall through to the class comparison below.
      if ((TDFlags(a) & kTDFlagClassOnly) && (TDFlags(b) & kTDFlagClassOnly)) return 0;
      [[fallthrough]];
    case 8: case 11: case 14: case 15: case 27:
      r = OMIdCmp(idA, idB, mode);
      // Equal ids are not enough for a generic class: the pair is still reported as different
      // refnums.
      if (!r && OMIdIsGenericClass(idA)) r = kTDDiffRefnum;
      return r;
    case 23: {
      r = OMIdEqual(idA, idB);
      // The element lists are read only when the ids match and the caller asked for them. They are
      // compared with names, since CompareTDCore adds kTDCmpNames to that option.
      if (r || !(o & kTDCmpElementLists)) return r;
      const int32 countA = TDGetU16(a, 8), countB = TDGetU16(b, 8);
      const TypeDesc *ea = a + 10, *eb = b + 10;
      for (int32 i = 0; i < std::min(countA, countB) && !r; ++i, ea = TDPNext(ea), eb = TDPNext(eb))
        r = CompareTDCore(ea, eb, o);
      // Lists of different lengths are never the same list.
      if (!r && countA != countB) r = kTDDiffElementCount;
      return r;
    }
    case 24:
      return OMIdCmp(idA, idB, mode);
    default:
      return 0;
  }
}

int32 CompareRefnums(const TypeDesc *a, const TypeDesc *b, uInt8 cB, int32 o) {
  const uInt16 kindA = TDGetU16(a, 4);
  // Dispatch has the mirror rule for a U32 receiving a refnum, so the option works in both
  // directions.
  if ((o & kTDCmpRefnumU32) && cB == TypeCode::U32) return 0;
  int32 r = 0;
  if (TDIsNamedRefKind(kindA) && IsStringOrSub(cB)) {
    r = kTDDiffCoercion;
  } else if ((o & kTDCmpRefnumU32) && IsStringOrSub(cB) && (kindA == 17 || kindA == 18)) {
    r = 0;
  } else if (cB != TypeCode::Refnum) {
    return kTDDiffIncompatible;
  } else {
    const uInt16 kindB = TDGetU16(b, 4);
    if (kindA == kindB) {
      r = CompareSameKindRefnums(a, b, kindA, o);
    } else if (TDIsNamedRefKind(kindA) || TDIsNamedRefKind(kindB) || (kindA && kindB)) {
      r = kTDDiffRefnum;
    } else {
      // Exactly one kind is 0 here, and s is the side with a real kind. A kind 1 refnum whose
      // inner type is not defined gives kTDDiffRefnum; otherwise the pair differs in
      // representation only.
      const TypeDesc *s = kindA ? a : b;
      const bool plain = TDGetU16(s, 4) != 1 || DefinedType(s + 6);
      r = plain ? kTDDiffRepresentation : kTDDiffRefnum;
    }
  }
  // For two kind 15 refnums, a class that derives from the other, in either direction, turns the
  // automatic class difference into a coercion. Other bits of r are kept.
  if (cB == TypeCode::Refnum && kindA == 15 && TDGetU16(b, 4) == 15 && (r & kTDDiffAutoClass)) {
    const uInt8 *idA = RefnumTDOMId(a), *idB = RefnumTDOMId(b);
    if (OMIdDerivesFrom(idA, idB) || OMIdDerivesFrom(idB, idA)) r = (r & ~kTDDiffAutoClass) | kTDDiffCoercion;
  }
  return r;
}

// Selects the rule by the code of a, so a type special on the b side has to be handled in
// CompareTDCore beforehand or inside the rule chosen for a.
int32 Dispatch(const TypeDesc *a, const TypeDesc *b, int32 o) {
  uInt8 cA = TDCode(a), cB = TDCode(b);
  // Only the local codes change, not the descriptors. A Boolean then reaches CompareNumbers as U8,
  // and against an I8 it gives kTDDiffRepresentation instead of kTDDiffIncompatible.
  if (o & kTDCmpBooleanAsU8) {
    if (cA == TypeCode::Boolean) cA = TypeCode::U8;
    if (cB == TypeCode::Boolean) cB = TypeCode::U8;
  }
  switch (cA) {
    case TypeCode::Void:
    case TypeCode::Boolean:
      return cA == cB ? 0 : kTDDiffIncompatible;
    case TypeCode::boolU16Code:
      DInternalWarn("boolU16Code is obsolete");
      return cA == cB ? 0 : kTDDiffIncompatible;
    case TypeCode::String:
    case TypeCode::SubString:
      return CompareStrings(a, b, cA, cB, o);
    case TypeCode::handleCode:
      return cA == cB && TDGetU16(a, 4) == TDGetU16(b, 4) ? 0 : kTDDiffIncompatible;
    case TypeCode::Path:
    case TypeCode::String2:
      if (cA != cB) return kTDDiffIncompatible;
      // Paths and String2 compare their bound words directly, so kTDCmpIgnoreSizes has no effect
      // on them.
      return TDGetI32(a, 4) != TDGetI32(b, 4) ? kTDDiffSizes : 0;
    case TypeCode::DAQChannel:
      return CompareDAQ(a, b, cB);
    case TypeCode::Array:
    case TypeCode::SubArray:
      return CompareArrays(a, b, cA, cB, o);
    case TypeCode::Cluster:
    case TypeCode::UnionType: {
      if (cA != cB) return kTDDiffIncompatible;
      const int32 n = TDGetU16(a, 4);
      if (n != TDGetU16(b, 4)) return kTDDiffElementCount;
      return CompareElementRuns(a + 6, b + 6, n, o, 0);
    }
    case TypeCode::MeasureType:
      return TDMeasureCompare(a, b, o);
    case TypeCode::FixedBytes:
      return cA == cB && TDGetI32(a, 4) == TDGetI32(b, 4) ? 0 : kTDDiffIncompatible;
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
      return cA == cB ? CompareTDCore(a + 4, b + 4, o) : kTDDiffIncompatible;
    case TypeCode::OpaqueBlock:
      return cA == cB && TDGetI32(a, 4) == TDGetI32(b, 4) && TDGetU16(a, 8) == TDGetU16(b, 8) ? 0
                                                                                              : kTDDiffIncompatible;
    case TypeCode::OptionalType: {
      if (cA != cB) return kTDDiffIncompatible;
      const int32 n = TDGetU16(a, 4);
      if (n != TDGetU16(b, 4)) return kTDDiffElementCount;
      // With a count of 0 no inner descriptor follows, so there is nothing to read at offset 6.
      return n ? CompareTDCore(a + 6, b + 6, o) : 0;
    }
    case TypeCode::Refnum:
      return CompareRefnums(a, b, cB, o);
    case TypeCode::ExtObject:
      if (cA != cB) return kTDDiffIncompatible;
      if (TDGetU16(a, 4) != 1) {
        DInternalWarn("CompareTD: external object kind %d", int(TDGetU16(a, 4)));
        return 0;
      }
      return TDGetU16(b, 4) == 1 ? 0 : kTDDiffIncompatible;
    case TypeCode::FunctionType:
      return cA == cB ? CompareFunctions(a, b, o) : kTDDiffIncompatible;
    case TypeCode::NamedType:
      DInternalWarn("CompareTD: unexpected NamedType");
      return kTDDiffIncompatible;
    case TypeCode::ReservedF2:
      if (cA != cB) return kTDDiffIncompatible;
      return ReservedWord(a) != ReservedWord(b) ? kTDDiffRepresentation : 0;
    case TypeCode::ZrVariant:
      // The incompatible bit stays even when coercion was asked for; the extra bit tells the
      // caller that a conversion may be tried.
      return cB == TypeCode::ZrVariant ? 0 : kTDDiffIncompatible | Coercion(o);
    default:
      break;
  }
  if (IsNumericCode(cA) && IsNumericCode(cB)) return CompareNumbers(a, b, cA, cB, o);
  // Types without a case of their own match on the code alone.
  if (cA == cB) return 0;
  if ((o & kTDCmpRefnumU32) && cA == TypeCode::U32 && cB == TypeCode::Refnum) return 0;
  return kTDDiffIncompatible;
}

// The setting is looked up on each call, and a failed lookup counts as false.
bool CoerceFromVariant() {
  Bool32 value = 0;
  return CfgGetDefaultC(kCfgBool, "coerceFromVariant", &value) == kErrNone && value;
}

// The data element of a waveform flavour: the element of its Y array.
const TypeDesc *WaveformDataElement(const TypeDesc *m) {
  const TypeDesc *cluster = TDPSkipNames(TDPSkipMeasure(m));
  // Y is element 2, so a cluster with fewer than three elements has no data element and must be
  // turned away before NthTDPtr.
  if (TDCode(cluster) != TypeCode::Cluster || TDGetU16(cluster, 4) < 3) return nullptr;
  const TypeDesc *y = TDPSkipNames(NthTDPtr(cluster, 2));
  return TDCode(y) == TypeCode::Array ? TDPArrayElement(y) : nullptr;
}

bool IsOneDimArray(const TypeDesc *td) { return TDCode(td) == TypeCode::Array && TDGetU16(td, 4) == 1; }

// The rules between a measurement side m and a plain side p; -1 where
// they decide nothing.
int32 WaveformRules(const TypeDesc *m, const TypeDesc *p, int32 o, bool plainIsB) {
  const int32 fm = TDMeasureFlavour(m), fp = TDMeasureFlavour(p);
  const uInt8 cp = TDCode(TDPSkipNames(p));
  if (TDIsDynamicFlavour(fm)) {
    // Complex numbers suit a dynamic type only when no option is set; Booleans, real numbers and
    // flavour 3 do so under any options that get this far.
    if (cp == TypeCode::Boolean || (IsNumericCode(cp) && (!IsComplex(cp) || o == 0)) || fp == 3)
      return kTDDiffCoercion;
    if (TDIsDBLWaveformArray(p) && (o & kTDCmpCoerce)) return kTDDiffRepresentation;
    return -1;
  }
  if (!TDIsWaveformFlavour(fm)) return -1;
  // Two waveform flavours convert into each other whatever their element types, so Y is not
  // compared.
  if (TDIsWaveformFlavour(fp)) return kTDDiffCoercion;
  if (fm == 3 && TDIsDynamicFlavour(fp)) return kTDDiffCoercion;
  const TypeDesc *data = WaveformDataElement(m);
  const TypeDesc *plain = TDPSkipNames(p);
  // For a one-dimensional array of measurements, the waveform's data element is compared with the
  // array's element, and the result carries the coercion bit at least.
  if (IsOneDimArray(plain) && TDCode(TDPSkipNames(TDPArrayElement(plain))) == TypeCode::MeasureType) {
    return data ? CompareTDCore(data, TDPArrayElement(plain), o) | kTDDiffCoercion : kTDDiffIncompatible;
  }
  // With options 0 either side may be the plain one. Under kTDCmpCoerce alone only a plain
  // receiver is accepted, and any further option refuses the pair.
  if ((o & ~kTDCmpCoerce) || (plainIsB && o) || !data) return kTDDiffIncompatible;
  return CompareTDCore(data, p, o) | kTDDiffCoercion;
}

}  // namespace

// 0 for the same name or none on either side, 1 when only one side has a name, 2 when both have
// names that differ. CompareTDCore uses it just as yes or no.
int32 TDNamesDiffer(const TypeDesc *a, const TypeDesc *b) {
  ConstPStr na = TDName(a), nb = TDName(b);
  if (!na && !nb) return 0;
  if (!na || !nb) return 1;
  return PStrEqual(na, nb) ? 0 : 2;
}

int32 TDEnumItemsDiffer(const TypeDesc *a, const TypeDesc *b) {
  return EnumItemsDifferOnCommon(TDPSkipNames(a), TDPSkipNames(b)) ? 1 : 0;
}

int32 TDEnumItemIndex(ConstPStr name, const TypeDesc *enumTd) {
  enumTd = TDPSkipNames(enumTd);
  const int32 n = TDGetU16(enumTd, 4);
  for (int32 i = 0; i < n; ++i)
    if (PStrEqual(EnumItem(enumTd, i), name)) return i;
  // 0xFFFF marks a name that is not in the list; a found item gives its index from 0.
  return 0xFFFF;
}

int32 CompareTDCore(const TypeDesc *a, const TypeDesc *b, int32 o) {
  // One descriptor compared with itself is equal under every option, which also saves walking
  // shared parts.
  if (a == b) return 0;
  // The widened options go down with the recursion, so names are compared at each level below as
  // well.
  if (o & kTDCmpElementLists) o |= kTDCmpNames;
  int32 r = (o & kTDCmpNames) && TDNamesDiffer(a, b) ? kTDDiffNames : 0;
  // Strict wins when both wrapper options are set: a mismatched wrapper is then incompatible.
  // Ignoring gives no bit, and with neither option it is a representation difference.
  const int32 w = (o & kTDCmpWrappersStrict) ? kTDDiffIncompatible : (o & kTDCmpWrappersIgnored) ? 0 : kTDDiffRepresentation;
  const bool wrappedA = TDCode(a) == TypeCode::NamedType, wrappedB = TDCode(b) == TypeCode::NamedType;
  if (wrappedA && wrappedB) {
    // The instance word at offset 4 counts unless it is ignored; the wrapper's name at offset 8
    // counts regardless. A mismatch adds w, and the inner types are still compared.
    const bool instances = !(o & kTDCmpIgnoreInstance) && TDGetI32(a, 4) != TDGetI32(b, 4);
    if (instances || PStrCmp(a + 8, b + 8) != 0) r |= w;
    return r | CompareTDCore(TDNamedInner(a), TDNamedInner(b), o);
  }
  if (wrappedA) return r | w | CompareTDCore(TDNamedInner(a), b, o);
  if (wrappedB) return r | w | CompareTDCore(a, TDNamedInner(b), o);

  // Dispatch looks at the code of a, so an offered measurement is caught here first, whatever a
  // is. A measurement on the a side alone arrives through Dispatch.
  if (TDCode(b) == TypeCode::MeasureType) return r | TDMeasureCompare(a, b, o);
  if (TDCode(b) == TypeCode::ExtObject && TDGetU16(b, 4) == 1)
    return TDIsExtObjectKind1(a) ? r : r | kTDDiffIncompatible | Coercion(o);
  // The configuration is read only when b is a variant and the lenient option is absent. Without
  // either permission the pair goes to Dispatch, which judges it by a's type.
  if (TDCode(b) == TypeCode::ZrVariant && ((o & kTDCmpLenient) || CoerceFromVariant()))
    return TDCode(a) == TypeCode::ZrVariant ? r : r | kTDDiffIncompatible | Coercion(o);

  r |= Dispatch(a, b, o);
  if (r & kTDDiffIncompatible) {
    const auto onlyConvertible = [](int32 bits) { return (bits & ~kConvertibleBits) == 0; };
    // Tells a wrong type from a missing array level. An I32 array offered a DBL is incompatible,
    // but I32 against DBL is a mere coercion, so kTDDiffArrayOfOther is added; the incompatible
    // bit stays.
    if (IsArrayCode(TDCode(a))) {
      if (onlyConvertible(CompareTDCore(TDPArrayElement(a), b, o))) r |= kTDDiffArrayOfOther;
    } else if (IsArrayCode(TDCode(b))) {
      if (onlyConvertible(CompareTDCore(a, TDPArrayElement(b), o))) r |= kTDDiffArrayOfOther;
    }
  }
  return r;
}

int32 TDMeasureCompare(const TypeDesc *a, const TypeDesc *b, int32 o) {
  const int32 fa = TDMeasureFlavour(a), fb = TDMeasureFlavour(b);
  // Equal flavours match without looking at their clusters. The test for 0 keeps two plain types
  // from passing as the same flavour.
  if (fb != 0 && fa == fb) return 0;
  // Must come before the flavour rules: both wrappers are removed and the contents compared as
  // ordinary types.
  if (o & kTDCmpFlavourBlind) return CompareTDCore(TDPSkipMeasure(a), TDPSkipMeasure(b), o);
  // Options that do not include kTDCmpCoerce rule out a measurement against a plain type, while
  // options 0 let WaveformRules decide.
  if (o && !(o & kTDCmpCoerce) && (fa == 0 || fb == 0)) return kTDDiffIncompatible;
  if (fb == 0) {
    if (fa == 0) {
      DInternalWarn("At least one of the types must be MeasurementData!");
      return kTDDiffIncompatible;
    }
    const int32 r = WaveformRules(a, b, o, true);
    return r < 0 ? kTDDiffIncompatible : r;
  }
  if (TDCode(TDPSkipNames(a)) == TypeCode::ZrVariant && (o & kTDCmpCoerce)) return kTDDiffCoercion;
  // The arguments are swapped so the measurement comes first, with plainIsB false because the
  // receiver is now the second one. When both sides are measurements, b's flavour drives the
  // rules.
  const int32 r = WaveformRules(b, a, o, false);
  if (r >= 0) return r;
  // The strict option refuses only a digital waveform receiving digital data; digital data
  // receiving a waveform remains a coercion.
  if (fb == kFlavourDigitalData && fa == kFlavourDigitalWaveform)
    return (o & kTDCmpDigitalStrict) ? kTDDiffIncompatible : kTDDiffCoercion;
  if (fb == kFlavourDigitalWaveform && fa == kFlavourDigitalData) return kTDDiffCoercion;
  return kTDDiffIncompatible;
}

int32 CompareTD(const TypeDesc *a, const TypeDesc *b) { return CompareTDCore(a, b, 0); }

int32 CompareTDFlags(const TypeDesc *a, const TypeDesc *b, bool lenient) {
  return CompareTDCore(a, b, lenient ? kTDCmpCoerce | kTDCmpLenient : kTDCmpCoerce);
}

int32 CompareTDNames(const TypeDesc *a, const TypeDesc *b) {
  // kTDCmpElementLists brings name comparison with it, so this call also reports kTDDiffNames.
  return CompareTDCore(a, b, kTDCmpElementLists | kTDCmpWrappersIgnored);
}

int32 CompareTDNamesStrict(const TypeDesc *a, const TypeDesc *b) {
  const int32 r = CompareTDCore(a, b, kTDCmpNames);
  // A name mismatch does not stop the walk, so it is raised to incompatible afterwards, together
  // with the other bits found.
  return (r & kTDDiffNames) ? r | kTDDiffIncompatible : r;
}

int32 CompareTDMode8(const TypeDesc *a, const TypeDesc *b) { return CompareTDCore(a, b, 0x8); }
int32 CompareTDMode28(const TypeDesc *a, const TypeDesc *b) { return CompareTDCore(a, b, 0x28); }
int32 CompareTDFlavourBlind(const TypeDesc *a, const TypeDesc *b) { return CompareTDCore(a, b, kTDCmpFlavourBlind); }

// Peels clusters of one element, however deeply nested, from both sides before a comparison
// without options, so {{DBL}} and DBL compare as equal. A cluster of two or more elements is left
// whole.
int32 CompareTDForCopy(const TypeDesc *a, const TypeDesc *b) {
  const auto unwrap = [](const TypeDesc *td) {
    for (const TypeDesc *s = TDPSkipNames(td); TDCode(s) == TypeCode::Cluster && TDGetU16(s, 4) == 1;
         s = TDPSkipNames(td))
      td = s + 6;
    return td;
  };
  return CompareTD(unwrap(a), unwrap(b));
}
