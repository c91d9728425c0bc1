// Converting a value of one type into a destination of another. The first
// rule that fits the pair of codes decides; a pair no rule allows is
// reported (destination type first, then the source's) and refused with 1.
// There is no conversion between strings and numbers, paths and strings,
// or numbers and Booleans.
#include <algorithm>
#include <cstring>
#include <vector>

#include "data/convert/convert_internal.h"
#include "data/layout/layout.h"
#include "zr/data_compare.h"
#include "zr/data_copy.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/ref_objects.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {
// Converts one value by following its source and destination descriptors together. CopyDataConvert
// checks the pointers and calls ConvertValue, which strips names, deals with variant destinations,
// then switches on the source code and leaves numeric sources to the end. Containers come back to
// ConvertValue for their parts, so an error inside one stops the walk and leaves the parts already
// converted in place. Handles in the destination are loaded into a local, passed by address and
// stored back, because the copy may replace them.
bool IsNumeric(uInt8 c) { return c >= 1 && c <= 30; }
bool IsEnum(uInt8 c) { return c >= TypeCode::EB && c <= TypeCode::EL; }
bool IsGenericIntKind(uInt16 k) { return k == 20 || k == 26 || k == 28; }

MgErr Refuse(uInt8 cd, uInt8 cs) {
  DWarn("CopyDataConvert c=0x%lx, cSrc=0x%lx", long(cd), long(cs));
  return kErrArg;
}

// Items are length-prefixed names packed one after another from byte 6, so item i is reached by
// stepping over the i before it: after a first name of 3 characters, the second begins 4 bytes
// further on. Nothing stops at the last item, so i must be below the item count.
ConstPStr EnumItem(const TypeDesc *td, int32 i) {
  ConstPStr p = td + 6;
  while (i-- > 0) p += 1 + p[0];
  return p;
}

// Takes numeric sources, enums included. Whichever branch runs, the result is a 16-bit value that
// is limited to the destination's items before it is stored in the destination's own width.
MgErr ConvertIntoEnum(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst) {
  const uInt8 cs = TDCode(s), cd = TDCode(d);
  const int32 n = TDGetU16(d, 4);
  uInt16 value = 0;
  if (IsEnum(cs) && TDEnumItemsDiffer(s, d)) {
    // Items renamed or reordered: map the value by its item's name.
    uInt16 v;
    ConvertNum(cs & ~0x10, src, kNumUInt16, &v);
    if (v < TDGetU16(s, 4)) {
      const int32 found = TDEnumItemIndex(EnumItem(s, v), d);
      // 0xFFFF means that no destination item has this name. The number is then kept if the
      // destination has such an item, else it becomes 0: with 4 destination items an unmatched 2
      // stays 2 and an unmatched 6 becomes 0. A source value beyond its own items has no name to
      // look up and also ends as 0.
      value = uInt16(found != 0xFFFF ? found : v < n ? v : 0);
    }
  } else if (NumTypeClass(cs) == kNumClassSigned) {
    int16 v;
    ConvertNum(cs & ~0x10, src, kNumInt16, &v);
    // Negative numbers select the first item. Cast directly, -5 would become 65531 and end up at
    // the last item instead.
    value = uInt16(std::max<int16>(v, 0));
  } else {
    ConvertNum(cs & ~0x10, src, kNumUInt16, &value);
  }
  // Too large a number selects the last item, so 9 into 4 items gives 3. An enum without items has
  // no last one, and its value passes unchanged.
  if (n > 0 && value >= n) value = uInt16(n - 1);
  ConvertNum(kNumUInt16, &value, cd & ~0x10, dst);
  return kErrNone;
}

// Bounds a sub-string record's length by the destination's bound word.
void BoundSubString(const TypeDesc *d, uInt8 *record) {
  // The length follows the 4-byte character pointer in the record. A bound of 10 cuts a length of
  // 25 to 10 and leaves 7 as it is; the characters themselves aren't touched.
  const int32 bound = TDGetI32(d, 4);
  int32 length = LoadField<int32>(record + 4);
  // A fixed view never reaches past the characters it was given.
  if (!BoundIsVariable(bound)) length = std::min(length, BoundCount(bound));
  StoreField<int32>(record + 4, length);
}

MgErr ConvertStrings(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst) {
  const uInt8 cs = TDCode(s), cd = TDCode(d);
  LStrHandle sh = LoadField<LStrHandle>(src);
  if (cs == TypeCode::String && cd == TypeCode::SubString) {
    // The view borrows the source's characters without copying them, so it holds only while the
    // source string is neither moved nor freed. A null string gives a null pointer and length 0.
    ZRSubStringRef ref{sh ? LStrBuf(*sh) : nullptr, sh ? (*sh)->cnt : 0, 1};
    std::memcpy(dst, &ref, sizeof ref);
    BoundSubString(d, dst);
    return kErrNone;
  }
  if (cs == TypeCode::String && cd == TypeCode::Refnum) {
    // Named references are the registry's records, found or made by name.
    if (!sh || (*sh)->cnt == 0) return Refuse(cd, cs);
    RefObj *record = nullptr;
    const MgErr err = RefObjIntern(sh, &record, d, false, true);
    // Stored only on success, so a failed lookup leaves the destination's previous reference in
    // place.
    if (err == kErrNone) StoreField(dst, record);
    return err;
  }
  // Apart from equal codes, only String and DAQChannel convert into each other here; String2 goes
  // to String2 alone.
  const bool related = cd == cs || (cs == TypeCode::String && cd == TypeCode::DAQChannel) ||
                       (cs == TypeCode::DAQChannel && cd == TypeCode::String);
  if (!related) return Refuse(cd, cs);
  const int32 bound = TDGetI32(d, 4);
  LStrHandle dh = LoadField<LStrHandle>(dst);
  const MgErr err = BoundIsVariable(bound) ? CopyString(sh, &dh)
                                           : CopyBoundedLStrHandle(sh, &dh, bound);
  // Stored even after an error, since the copy received the handle by address and the destination
  // must not keep an outdated one.
  StoreField(dst, dh);
  return err;
}

MgErr ConvertSubString(const TypeDesc *d, const uInt8 *src, uInt8 *dst) {
  const uInt8 cd = TDCode(d);
  ZRSubStringRef ref;
  std::memcpy(&ref, src, sizeof ref);
  if (cd == TypeCode::SubString) {
    // The record is copied, not the characters, so both views share the same text.
    std::memmove(dst, src, sizeof ref);
    BoundSubString(d, dst);
    return kErrNone;
  }
  if (cd != TypeCode::String) return Refuse(cd, TypeCode::SubString);
  LStrHandle dh = LoadField<LStrHandle>(dst);
  const int32 bound = TDGetI32(d, 4);
  MgErr err;
  if (BoundIsVariable(bound)) {
    err = LStrFromSubString(&ref, &dh);
  } else if (!dh || DSGetHandleSize(reinterpret_cast<UHandle>(dh)) != BoundCount(bound) + 4) {
    // A string that isn't variable must arrive preallocated at exactly its bound plus the 4-byte
    // count: a bound of 10 needs a handle of 14 bytes. It is refused here rather than resized.
    return kErrMemFull;
  } else if (ref.stride != 1 && ref.length) {
    // CopyBoundedString gets no stride and so can only take adjacent characters. An empty view
    // passes whatever its stride is.
    DWarn("substring stride=%d?", int(ref.stride));
    return kErrArg;
  } else {
    err = CopyBoundedString(ref.chars, ref.length, &dh, bound);
  }
  StoreField(dst, dh);
  return err;
}

// Pairs elements by position, not by name. Callers compare the element counts first, because the
// target list is indexed without a check. With skipArrays, array elements directly in this cluster
// keep their destination value.
MgErr ConvertElements(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags, bool skipArrays) {
  // ForEachElement walks one descriptor at a time, so the destination's types and offsets are
  // gathered before the source is walked.
  std::vector<std::pair<const TypeDesc *, int32>> targets;
  ForEachElement(d, [&](const TypeDesc *e, int32 offset) {
    targets.emplace_back(e, offset);
    return false;
  });
  MgErr err = kErrNone;
  size_t i = 0;
  ForEachElement(s, [&](const TypeDesc *e, int32 offset) {
    // The index moves on before the skip below, so a skipped array still uses up its target and
    // later elements stay paired.
    const auto &[target, at] = targets[i++];
    const uInt8 code = TDCode(TDPSkipNames(e));
    if (skipArrays && (code == TypeCode::Array || code == TypeCode::SubArray)) return false;
    err = ConvertValue(e, target, src + offset, dst + at, flags);
    return err != kErrNone;
  });
  return err;
}

// The order of the tests matters: a measurement destination and a dynamic data source have
// conversions of their own, and only what is left is treated as a cluster with its data in the
// third member.
MgErr ConvertMeasurement(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags) {
  if (TDCode(d) == TypeCode::MeasureType) return CopyConvertMeasureData(src, dst, s, d, flags);
  if (TDIsDynamicData(s)) return ConvertDynamicDataTD(s, src, d, dst, flags);
  // Otherwise a waveform cluster whose third member is the data array Y.
  const TypeDesc *cluster = TDPSkipNames(s + 6);
  // The check for three members also guarantees that the walk below finds yTd, which is used
  // without a null test.
  if (TDCode(cluster) != TypeCode::Cluster || TDGetU16(cluster, 4) < 3) return Refuse(TDCode(d), TDCode(s));
  const TypeDesc *yTd = nullptr;
  int32 yOffset = 0, index = 0;
  ForEachElement(cluster, [&](const TypeDesc *e, int32 offset) {
    // Passes over members 0 and 1, then stops at member 2.
    if (index++ < 2) return false;
    yTd = TDPSkipNames(e), yOffset = offset;
    return true;
  });
  if (TDCode(yTd) != TypeCode::Array) return Refuse(TDCode(d), TDCode(s));
  UHandle y = LoadHandle(src + yOffset);
  if (!y) return ResetToDefaultData(d, dst);
  if (TDIsWaveform(s) && IsNumeric(TDCode(d))) {
    const int32 dims = TDGetU16(yTd, 4);
    const int32 count = HandleCount(y, dims);
    // Without this, an empty array would have its last element computed as index -1, ahead of the
    // data.
    if (count <= 0) return ResetToDefaultData(d, dst);
    const TypeDesc *element = TDPArrayElement(yTd);
    // A waveform converted to a number gives its last sample: with 5 DBL elements, the one 4 * 8 =
    // 32 bytes after the first.
    const uInt8 *last = *y + AlignDatum(element, 4 * dims) + (count - 1) * DataSize(element);
    return ConvertValue(element, d, last, dst, flags);
  }
  // Other destinations receive the whole Y array, under the usual rules for arrays.
  return ConvertValue(yTd, d, src + yOffset, dst, flags);
}

MgErr ConvertRefnum(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst) {
  const uInt8 cd = TDCode(d);
  const uInt16 ks = TDGetU16(s, 4);
  // 0xFFFF stands for a destination that isn't a refnum, so that the kinds below compare as
  // different.
  const uInt16 kd = cd == TypeCode::Refnum ? TDGetU16(d, 4) : 0xFFFF;
  // A source of kind 0 skips this block and is accepted by a refnum of any kind. Other kinds must
  // match, unless one of the two exceptions inside applies.
  if (kd != ks && ks != 0) {
    const bool named = TDIsNamedRefKind(ks) && cd == TypeCode::String;
    const bool integer = IsGenericIntKind(ks) && (cd == TypeCode::I32 || cd == TypeCode::U32);
    if (!named && !integer) {
      DWarn("CopyDataConvert refkind=0x%lx, refkindSrc=0x%lx", long(kd == 0xFFFF ? 0 : kd), long(ks));
      return kErrArg;
    }
    // Generic classes are not built yet.
    if (integer) return kErrNotSupported;
    // A named reference becomes its name; unnamed ones give an empty text.
    LStrHandle dh = LoadField<LStrHandle>(dst);
    const MgErr err = CopyString(RefObjName(LoadField<void *>(src), true), &dh);
    StoreField(dst, dh);
    return err;
  }
  if (cd != TypeCode::Refnum) return Refuse(cd, TypeCode::Refnum);
  // Only the 4-byte reference is copied, so both places then refer to the same object.
  std::memmove(dst, src, 4);
  return kErrNone;
}

}  // namespace

MgErr ConvertValue(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags) {
  s = TDPSkipNames(s);
  d = TDPSkipNames(d);
  const uInt8 cs = TDCode(s), cd = TDCode(d);
  // Comes before the switch because a variant can take a source of any code, including those the
  // switch would refuse. Variant to variant is left to its own case below.
  if (cd == TypeCode::ZrVariant && cs != TypeCode::ZrVariant) {
    ZrVariant *v = LoadField<ZrVariant *>(dst);
    const MgErr err = ZrVariantSetValue(&v, s, src);
    StoreField(dst, v);
    return err;
  }
  switch (cs) {
    case TypeCode::Void:
      return cd == TypeCode::Void ? kErrNone : Refuse(cd, cs);
    case TypeCode::Boolean:
      if (TDIsDynamicData(d)) return ConvertDynamicDataTD(s, src, d, dst, flags);
      if (cd != TypeCode::Boolean) return Refuse(cd, cs);
      dst[0] = src[0];
      return kErrNone;
    case TypeCode::String:
    case TypeCode::String2:
    case TypeCode::DAQChannel:
      return ConvertStrings(s, d, src, dst);
    case TypeCode::handleCode: {
      if (cd != TypeCode::handleCode || TDGetU16(s, 4) != TDGetU16(d, 4)) {
        DWarn("CopyDataConvert htype=0x%lx, htypeSrc=0x%lx", long(cd == cs ? TDGetU16(d, 4) : cd), long(TDGetU16(s, 4)));
        return kErrArg;
      }
      UHandle h = LoadHandle(dst);
      const MgErr err = CopyAZHandle(LoadHandle(src), &h);
      StoreHandle(dst, h);
      return err;
    }
    case TypeCode::Path: {
      if (cd != TypeCode::Path) return Refuse(cd, cs);
      Path p = LoadHandle(dst);
      const MgErr err = CopyPathHandle(LoadHandle(src), &p);
      StoreHandle(dst, p);
      return err;
    }
    case TypeCode::SubString:
      return ConvertSubString(d, src, dst);
    case TypeCode::Array:
    case TypeCode::SubArray:
      if (cd != TypeCode::Array && cd != TypeCode::SubArray) return Refuse(cd, cs);
      if (TDGetU16(s, 4) != TDGetU16(d, 4)) {
        DWarn("CopyDataConvert dims=%d, dimsSrc=%d", int(TDGetU16(d, 4)), int(TDGetU16(s, 4)));
        return kErrArg;
      }
      return cs == TypeCode::Array ? ConvertArray(s, d, src, dst, flags) : ConvertSubArray(s, d, src, dst, flags);
    case TypeCode::Cluster:
      // Only a one-dimensional array of variable size can take a cluster, since it is resized to
      // the number of elements; each element then becomes one array element.
      if (cd == TypeCode::Array && TDGetU16(d, 4) == 1 && BoundIsVariable(TDGetI32(d, 6)))
        return ConvertClusterToArray(s, d, src, dst, flags & ~kCopySkipClusterArrays);
      if (cd != TypeCode::Cluster) return Refuse(cd, cs);
      if (TDGetU16(s, 4) != TDGetU16(d, 4)) {
        DWarn("CopyDataConvert elts=%d, eltsSrc=%d", int(TDGetU16(d, 4)), int(TDGetU16(s, 4)));
        return kErrArg;
      }
      // The flag applies to the arrays directly in this cluster. It is cleared for the calls
      // below, so arrays inside nested clusters are still converted.
      return ConvertElements(s, d, src, dst, flags & ~kCopySkipClusterArrays, flags & kCopySkipClusterArrays);
    case TypeCode::UnionType: {
      if (cd != TypeCode::UnionType) return Refuse(cd, cs);
      if (TDGetU16(s, 4) != TDGetU16(d, 4)) {
        DWarn("CopyDataConvert vars=%d, varsSrc=%d", int(TDGetU16(d, 4)), int(TDGetU16(s, 4)));
        return kErrArg;
      }
      const int16 selector = LoadField<int16>(src);
      // Tested before the destination is cleared, so a bad selector leaves the old value intact.
      if (selector < 0 || selector >= TDGetU16(s, 4)) return kErrArg;
      if (TDHasHandlesForCopy(d)) {
        const int32 size = DataSize(d);
        // The destination may hold handles of its previous alternative. They are released under
        // the full union type, and the bytes are then zeroed so that the conversion meets null
        // handles instead of freed ones.
        DeflateData(d, dst, dst + size);
        std::memset(dst, 0, size_t(size));
      }
      return ConvertValue(NthTDPtr(s, selector), NthTDPtr(d, selector), src, dst, flags);
    }
    case TypeCode::ZrVariant: {
      const ZrVariant *v = LoadField<const ZrVariant *>(src);
      if (cd == TypeCode::ZrVariant) {
        ZrVariant *dv = LoadField<ZrVariant *>(dst);
        const MgErr err = ZrVariantCopy(v, &dv);
        StoreField(dst, dv);
        return err;
      }
      if (!v || !v->type) return kErrVariantConvert;  // an empty variant holds nothing to convert
      // The contents are converted under their own type, so a variant holding an I32 follows the
      // numeric rules, and a variant inside a variant is unwrapped in turn.
      return ConvertValue(v->type, d, v->data, dst, flags);
    }
    case TypeCode::MeasureType:
      return ConvertMeasurement(s, d, src, dst, flags);
    case TypeCode::FixedBytes:
    case TypeCode::OpaqueBlock:
      // Raw blocks have no elements to convert, so both the code and the stated size must agree
      // before the bytes are copied.
      if (cd != cs || TDGetI32(s, 4) != TDGetI32(d, 4)) {
        DWarn("CopyDataConvert sz=%d, szSrc=%d", int(cd == cs ? TDGetI32(d, 4) : 0), int(TDGetI32(s, 4)));
        return kErrArg;
      }
      std::memmove(dst, src, size_t(DataSize(s)));
      return kErrNone;
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
      if (CompareTD(d, s) & 0x1318) {
        DWarn("CopyDataConvert block reallooc? c=0x%lx, cSrc=0x%lx", long(cd), long(cs));
        return kErrArg;
      }
      std::memmove(dst, src, size_t(DataSize(s)));
      return kErrNone;
    case TypeCode::OptionalType:
      if (cd != cs || TDGetU16(s, 4) != TDGetU16(d, 4)) {
        DWarn("CopyDataConvert elts=%d, eltsSrc=%d", int(cd == cs ? TDGetU16(d, 4) : 0), int(TDGetU16(s, 4)));
        return kErrArg;
      }
      // Arrays directly in this type are converted even if the skip flag is set. The flag is
      // passed on, though, and still affects a cluster nested inside.
      return ConvertElements(s, d, src, dst, flags, false);
    case TypeCode::Refnum:
      return ConvertRefnum(s, d, src, dst);
    case TypeCode::ExtObject:
      return kErrNotSupported;  // automation objects are not built
    case TypeCode::FunctionType:
    case TypeCode::ReservedF2:
      DWarn("CopyDataConvert polyvi?");
      return kErrArg;
    default:
      break;
  }
  if (IsNumeric(cs)) {
    if (TDIsDynamicData(d)) return ConvertDynamicDataTD(s, src, d, dst, flags);
    if (cd == TypeCode::Refnum && IsGenericIntKind(TDGetU16(d, 4)) && (cs == TypeCode::I32 || cs == TypeCode::U32))
      return kErrNotSupported;  // generic classes
    // Must come before the general numeric case, which enum codes also satisfy; there the number
    // would be stored without being limited to the destination's items.
    if (IsEnum(cd)) return ConvertIntoEnum(s, d, src, dst);
    if (IsNumeric(cd)) {
      // Equal codes need no conversion, only a copy of the number's bytes. Enums never get this
      // far, as even equal codes may have different items.
      if (cs == cd)
        std::memmove(dst, src, size_t(NumTypeSize(cs)));
      else
        ConvertNum(cs & ~0x10, src, cd & ~0x10, dst);
      return kErrNone;
    }
  }
  // Reached by numeric sources whose destination fits none of the rules above, and by source codes
  // that no rule covers.
  return Refuse(cd, cs);
}

// The destination must already hold a valid value of its type, or zeros, because handles found in
// it are reused, resized or released; uninitialised memory would be taken for handles. Only the
// pointers are checked here, not the descriptors.
MgErr CopyDataConvert(const TypeDesc *sourceTd, const TypeDesc *destinationTd, const void *source,
                      void *destination, int32 flags) {
  if (!sourceTd || !destinationTd || !source || !destination) return kErrArg;
  return ConvertValue(sourceTd, destinationTd, static_cast<const uInt8 *>(source), static_cast<uInt8 *>(destination),
                      flags);
}
