// Recursive questions about the layout of a type: does it hold handles, is
// it complete, is its size fixed, does it constrain sizes, does it hold a
// Boolean; and the removal of size constraints.
#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/om_id.h"

namespace {

// Calls visit on each element of a cluster, union or optional type (or the
// terminals of a function type) until it returns true; true if one did.
template <typename Visit>
bool AnyElement(const TypeDesc *td, Visit visit) {
  // Cluster, union and optional types keep a 16-bit element count at offset 4 and their element
  // descriptors from offset 6 on.
  int32 count = TDGetU16(td, 4);
  const TypeDesc *element = td + 6;
  // An optional type holds at most one element, so a larger count must not lead the walk past the
  // first.
  if (TDCode(td) == TypeCode::OptionalType) count = count ? 1 : 0;
  // In a function type two more bytes per terminal come before the descriptors: with 3 terminals
  // the first one lies at td + 14.
  if (TDCode(td) == TypeCode::FunctionType) element = td + 8 + 2 * count;
  // With a count of 0 visit is not called and the answer is false, so a caller that asks "does any
  // element fail" gets "none does" for an empty type.
  for (; count > 0; --count, element = TDPNext(element))
    if (visit(element)) return true;
  return false;
}

}  // namespace

namespace {

// 2 for a datum that is itself a handle or pointer the value owns, 1 for
// one that holds such inside, 0 for flat data. Mode 0 counts the named
// references as handles; mode 1, the copy's view, the generic-class ones.
struct HandlesWalk : DatumWalk<HandlesWalk, int32> {
  explicit HandlesWalk(int32 mode) : mode(mode) {}
  const int32 mode;

  // Kinds this walk does not override, such as numbers, Booleans and blocks, reach this through
  // DatumWalk.
  int32 Flat(const TypeDesc *) { return 0; }
  int32 String(const TypeDesc *) { return 2; }
  int32 AZHandle(const TypeDesc *) { return 2; }
  int32 Path(const TypeDesc *) { return 2; }
  int32 SubString(const TypeDesc *) { return 2; }
  int32 Pointer(const TypeDesc *td) {
    // C and Pascal strings point at text the value owns.
    return TDCode(td) == TypeCode::CString || TDCode(td) == TypeCode::PString ? 2 : 0;
  }
  // The element type is not looked at: an array of plain numbers gives 1 as well, since the array
  // itself lives behind a handle.
  int32 Array(const TypeDesc *) { return 1; }
  int32 SubArray(const TypeDesc *) { return 1; }
  int32 Variant(const TypeDesc *) { return 1; }
  int32 Cluster(const TypeDesc *td) {
    // Recursing through TDHasHandles rather than Visit strips a measurement from each element
    // first. An element's 2 becomes 1 here, because the cluster only contains the handle.
    return AnyElement(td, [this](const TypeDesc *e) { return TDHasHandles(e, mode) != 0; }) ? 1 : 0;
  }
  // Without a value there is no selector to read, so a handle in any alternative counts.
  int32 Union(const TypeDesc *td) { return Cluster(td); }
  // A measurement directly inside another: what its value holds.
  int32 Measure(const TypeDesc *td) { return TDHasHandles(td + 6, mode) ? 1 : 0; }
  int32 Refnum(const TypeDesc *td) {
    const uInt16 kind = TDGetU16(td, 4);
    // Which refnums count depends on the mode: a refnum of kind 14 gives 2 in mode 0, while any
    // other mode tests for the generic kind alone.
    if (mode == 0) return (kind == 14 || kind == 15 || kind == 21 || kind == 29) ? 2 : 0;
    return kind == kRefKindGeneric26 ? 2 : 0;
  }
  int32 ExtObject(const TypeDesc *td) {
    if (TDGetU16(td, 4) == 1) return 1;
    DInternalWarn("TDHasHandles external object kind %d", int(TDGetU16(td, 4)));
    return 0;
  }
};

}  // namespace

int32 TDHasHandles(const TypeDesc *td, int32 mode) {
  HandlesWalk walk(mode);
  return walk.Visit(TDPSkipMeasure(td));
}

int32 DefinedType(const TypeDesc *td) {
  const uInt8 code = TDCode(td);
  // Numeric codes are complete in themselves and need no look at the rest of the descriptor.
  if (code >= 1 && code <= 30) return 1;
  switch (code) {
    case TypeCode::Void:
      return 0;
    case TypeCode::NamedType:
      return DefinedType(TDNamedInner(td));
    // Dimensions play no part: an array is as complete as its element type, so an array of Void
    // gives 0.
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray:
      return DefinedType(TDPArrayElement(td));
    case TypeCode::Cluster: case TypeCode::UnionType: case TypeCode::OptionalType:
      // This needs its own test, since AnyElement finds no incomplete element in an empty cluster
      // and the answer would be 1. A function type without terminals does give 1.
      if (TDGetU16(td, 4) == 0) return 0;
      return AnyElement(td, [](const TypeDesc *e) { return !DefinedType(e); }) ? 0 : 1;
    case TypeCode::FunctionType:
      return AnyElement(td, [](const TypeDesc *e) { return !DefinedType(e); }) ? 0 : 1;
    case TypeCode::Refnum: {
      const uInt16 kind = TDGetU16(td, 4);
      if (kind > 31) return 0;
      // A refnum of this form has a type descriptor at offset 6 and is complete only if that type
      // is.
      if (OMIdFormOfKind(kind) == OMIdForm::kCarried) return DefinedType(td + 6);
      return 1;
    }
    case TypeCode::ExtObject:
      if (TDGetU16(td, 4) == 1) return 1;
      DInternalWarn("DefinedType external object kind %d", int(TDGetU16(td, 4)));
      return 0;
    case TypeCode::Boolean: case TypeCode::String: case TypeCode::handleCode: case TypeCode::Path:
    case TypeCode::String2: case TypeCode::DAQChannel: case TypeCode::SubString: case TypeCode::ZrVariant:
    case TypeCode::MeasureType: case TypeCode::FixedBytes: case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap: case TypeCode::OpaqueBlock: case TypeCode::ReservedF2:
      return 1;
    default:
      DInternalWarn("bad type to DefinedType");
      return 1;
  }
}

int32 TDIsFixedSize(const TypeDesc *td) {
  td = TDPSkipMeasure(td);
  const uInt8 code = TDCode(td);
  if (code <= 30) return 1;
  switch (code) {
    case TypeCode::String: case TypeCode::Path: case TypeCode::String2: case TypeCode::DAQChannel:
    case TypeCode::SubString:
      // A bound that is neither variable nor fixed only limits the length, so such a string is not
      // of fixed size.
      return BoundIsFixed(TDGetI32(td, 4)) ? 1 : 0;
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray:
      // Both levels must be fixed: an array of exactly 3 strings with variable lengths gives 0.
      return TDArrayAllFixedCount(td) != 0 && TDIsFixedSize(TDPArrayElement(td)) ? 1 : 0;
    case TypeCode::handleCode: case TypeCode::ZrVariant:
      return 0;
    case TypeCode::Cluster: case TypeCode::UnionType: case TypeCode::OptionalType:
      // An empty cluster counts as fixed, though DefinedType calls it incomplete.
      return AnyElement(td, [](const TypeDesc *e) { return !TDIsFixedSize(e); }) ? 0 : 1;
    case TypeCode::boolU16Code: case TypeCode::Boolean:
      return 1;
    case TypeCode::Refnum: {
      const uInt16 kind = TDGetU16(td, 4);
      return (kind == 14 || kind == 15 || kind == 21 || kind == 26 || kind == 28 || kind == 29) ? 0 : 1;
    }
    case TypeCode::ExtObject:
      if (TDGetU16(td, 4) == 1) return 1;
      DInternalWarn("TDIsFixedSize external object kind %d", int(TDGetU16(td, 4)));
      return 0;
    default:
      DInternalWarn("TDIsFixedSize unknown type 0x%x", unsigned(code));
      return 1;
  }
}

int32 TDHasConstrainedParts(const TypeDesc *td) {
  switch (TDCode(td)) {
    case TypeCode::String: case TypeCode::String2: case TypeCode::DAQChannel: case TypeCode::SubString:
      // Any bound that is not variable constrains the string, whether it fixes the length or only
      // limits it.
      return BoundIsVariable(TDGetI32(td, 4)) ? 0 : 1;
    case TypeCode::Array: case TypeCode::SubArray:
      return TDArrayFixedCount(td) != -1 ? 1 : 0;
    case TypeCode::Cluster: case TypeCode::UnionType: case TypeCode::OptionalType:
      return AnyElement(td, [](const TypeDesc *e) { return TDHasConstrainedParts(e) != 0; }) ? 1 : 0;
    case TypeCode::NamedType:
      return TDHasConstrainedParts(TDNamedInner(td));
    default:
      return 0;
  }
}

int64 TDPreallocatedSize(const TypeDesc *td) {
  // Running products and sums are clamped to this, so a result of 2^40 stands for that size or
  // more, not an exact figure.
  constexpr int64 kCeiling = int64(1) << 40;
  const auto capped = [](int64 n) { return n < kCeiling ? n : kCeiling; };
  td = TDPSkipNames(td);
  switch (TDCode(td)) {
    case TypeCode::String: case TypeCode::String2: case TypeCode::DAQChannel: case TypeCode::SubString: {
      const int32 bound = TDGetI32(td, 4);
      // The 4 is the length word in front of the bytes: a bound of 100 gives 104.
      return BoundIsVariable(bound) ? 0 : int64(BoundCount(bound)) + 4;
    }
    case TypeCode::Array: {
      // A handle exists unless every dimension is variable or empty; it
      // holds room for the capacity, and the elements of the fixed
      // dimensions are themselves defaults.
      const int32 dims = TDGetU16(td, 4);
      const TypeDesc *element = TDPArrayElement(td);
      // capacity is the number of elements to make room for, counted the number that exist from
      // the start. Two fixed dimensions of 2 and 3 give 6 and 6; if the 3 is only a limit, they
      // give 6 and 0.
      int64 capacity = 1, counted = 1;
      bool allEmptyOrVariable = true;
      for (int32 i = 0; i < dims; ++i) {
        const int32 word = TDGetI32(td, 6 + 4 * i);
        if (BoundIsVariable(word)) {
          // Once zero, both products stay zero; the loop goes on only to learn whether some other
          // dimension has a nonzero count.
          capacity = 0;
          counted = 0;
          continue;
        }
        if (BoundCount(word) != 0) allEmptyOrVariable = false;
        capacity = capped(capacity * BoundCount(word));
        counted = capped(counted * (BoundIsFixed(word) ? BoundCount(word) : 0));
      }
      // A zero capacity alone is not enough to return 0: a variable dimension beside a fixed 5
      // still gets a handle, of 8 bytes for its two dimension sizes.
      if (capacity == 0 && allEmptyOrVariable) return 0;
      const int64 bytes = 4 * int64(dims) + capped(capacity * DataSize(element));
      // Each existing element adds what its own handles need. For 2 by 3 fixed strings with bound
      // 10 this is 8 + 6 * 4 + 6 * 14 = 116.
      return capped(bytes + capped(counted * capped(TDPreallocatedSize(element))));
    }
    case TypeCode::Cluster: case TypeCode::OptionalType: {
      int64 sum = 0;
      // The visitor returns false so that AnyElement goes through all the elements and serves as a
      // plain loop.
      AnyElement(td, [&](const TypeDesc *e) {
        sum = capped(sum + TDPreallocatedSize(e));
        return false;
      });
      return sum;
    }
    case TypeCode::UnionType:
      // Only the first alternative is counted, and a union without alternatives needs nothing.
      return TDGetU16(td, 4) ? TDPreallocatedSize(td + 6) : 0;
    case TypeCode::MeasureType:
      return TDPreallocatedSize(td + 6);
    default:
      return 0;
  }
}

int32 TDHasBoolean(const TypeDesc *td) {
  switch (TDCode(td)) {
    case TypeCode::Boolean:
      return 1;
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray:
      return TDHasBoolean(TDPArrayElement(td));
    case TypeCode::Cluster: case TypeCode::UnionType: case TypeCode::OptionalType: case TypeCode::FunctionType:
      return AnyElement(td, [](const TypeDesc *e) { return TDHasBoolean(e) != 0; }) ? 1 : 0;
    case TypeCode::InPlaceWrap: case TypeCode::EmptyWrap:
      return TDHasBoolean(td + 4);
    case TypeCode::Refnum:
      // The type at offset 6 is read only for the carried kind; other refnums give 0 without a
      // look at what follows the kind.
      return TDGetU16(td, 4) == kRefKindCarried ? TDHasBoolean(td + 6) : 0;
    case TypeCode::NamedType:
      return TDHasBoolean(TDNamedInner(td));
    default:
      return 0;
  }
}

int32 TDClearSizeConstraints(TypeDesc *td, bool clear) {
  // The cast gives back the write access that TDPSkipMeasure's const result drops; the caller
  // passed a writable descriptor.
  td = const_cast<TypeDesc *>(TDPSkipMeasure(td));
  const uInt8 code = TDCode(td);
  int32 found = 0;
  switch (code) {
    case TypeCode::String: case TypeCode::DAQChannel: case TypeCode::SubString:
      // The result tells what was there before clearing, so with clear false the function is a
      // pure query and leaves the descriptor unchanged.
      if (!BoundIsVariable(TDGetI32(td, 4))) {
        found = 1;
        if (clear) TDPutI32(td, 4, kBoundVariable);
      }
      break;
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray: {
      const int32 dims = TDGetU16(td, 4);
      for (int32 i = 0; i < dims; ++i) {
        if (BoundIsVariable(TDGetI32(td, 6 + 4 * i))) continue;
        found = 1;
        // The word is overwritten in place, so the descriptor keeps its length and stepping to the
        // next element still works.
        if (clear) TDPutI32(td, 6 + 4 * i, kBoundVariable);
      }
      // The recursion must run even when found is already 1, because it also clears the
      // constraints inside the element type.
      found |= TDClearSizeConstraints(TDPArrayElement(td), clear);
      break;
    }
    case TypeCode::Cluster: case TypeCode::UnionType: case TypeCode::OptionalType:
      AnyElement(td, [&found, clear](const TypeDesc *e) {
        found |= TDClearSizeConstraints(const_cast<TypeDesc *>(e), clear);
        // Returning true at the first find would stop the walk and leave later elements
        // constrained.
        return false;
      });
      break;
    default:
      break;
  }
  return found;
}
