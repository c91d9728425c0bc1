// The copy procedures of front-panel data controllers: how a controller's
// value is copied between the data space, its copies and the caller's
// data, chosen by the controller's copy-procedure index.
#include <cstring>

#include "data/layout/layout.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/vi_run_procs.h"

namespace {
// For values held in handles, source and destination point to the slot holding the handle, not to
// the block, so a procedure can put a new or null handle into the destination. RunCopyProc has
// already refused null pointers before any of these runs.
typedef MgErr (*CopyProc)(UPtr ds, const FPDCO *c, const void *source, void *destination);
typedef MgErr (*OwnCopyProc)(UPtr ds, const FPDCO *c, const void *source, void *destination);

template <size_t N>
MgErr CopyBytes(UPtr, const FPDCO *, const void *source, void *destination) {
  std::memcpy(destination, source, N);
  return kErrNone;
}

MgErr TypeCopy(UPtr ds, const FPDCO *c, const void *source, void *destination) {
  const TypeDesc *td = ControllerValueType(ds, c);
  return td ? CopyData(td, source, destination) : kErrArg;
}

MgErr SizedCopy(UPtr, const FPDCO *c, const void *source, void *destination) {
  std::memcpy(destination, source, size_t(c->dataSize));
  return kErrNone;
}

MgErr StringCopy(UPtr, const FPDCO *, const void *source, void *destination) {
  return CopyLStrHandle(*static_cast<const LStrHandle *>(source), static_cast<LStrHandle *>(destination));
}

MgErr PathCopy(UPtr, const FPDCO *, const void *source, void *destination) {
  return CopyPathHandle(*static_cast<const Path *>(source), static_cast<Path *>(destination));
}

// Bytes of an array handle of the controller's shape: the dimension sizes,
// padding to the first element, then the elements; -1 when too large.
int32 ArrayBytes(const FPDCO *c, UHandle h) {
  const int32 *sizes = reinterpret_cast<const int32 *>(*h);
  const int32 n = ArrayNumElts(c->dims, sizes);
  if (n < 0 || c->elementSize < 0) return -1;
  // The sum is made in 64 bits because the product can pass the int32 range: 0x20000000 elements
  // of 8 bytes are 4 GiB. With firstElement 8, 12 elements of 8 bytes give 8 + 96 = 104.
  const int64 bytes = int64(c->firstElement) + int64(n) * c->elementSize;
  return bytes > 0x7FFFFFFF ? -1 : int32(bytes);
}

MgErr ArrayCopy(UPtr, const FPDCO *c, const void *source, void *destination) {
  UHandle from = *static_cast<const UHandle *>(source);
  UHandle *to = static_cast<UHandle *>(destination);
  // An empty source empties the destination too: its handle is released and the slot set to null,
  // so no stale elements remain.
  if (!from || !*from) {
    DSDisposeHandle(*to);
    *to = nullptr;
    return kErrNone;
  }
  const int32 bytes = ArrayBytes(c, from);
  if (bytes < 0) return kErrMemFull;
  if (const MgErr err = DSSetHandleSizeOrNew(to, bytes)) return err;
  // The block is moved as plain bytes. That holds only for elements without handles, which
  // CopyProcFault demands for indices 9 and 10; otherwise both arrays would own the same inner
  // handles.
  MoveBlock(*from, **to, bytes);
  return kErrNone;
}

MgErr FixedArrayCopy(UPtr, const FPDCO *c, const void *source, void *destination) {
  UHandle from = *static_cast<const UHandle *>(source);
  UHandle to = *static_cast<UHandle *>(destination);
  // Unlike ArrayCopy, a missing source leaves the destination as it was and counts as success.
  if (!from || !*from) {
    DPrintf("NULL source handle in fixed-size array copy");
    return kErrNone;
  }
  const int32 bytes = ArrayBytes(c, from);
  if (bytes < 0 || !to || DSGetHandleSize(to) < bytes) return kErrArg;  // a fixed array is never grown
  MoveBlock(*from, *to, bytes);
  return kErrNone;
}

MgErr MeasureCopy(UPtr ds, const FPDCO *c, const void *source, void *destination) {
  const TypeDesc *td = ControllerValueType(ds, c);
  return td ? CopyConvertMeasureData(source, destination, td, td, 0) : kErrArg;
}

// A byte, a 32-bit word and a string handle, packed.
// The handle sits at offset 5, unaligned: it is read and written bytewise.
MgErr ByteWordStringCopy(UPtr, const FPDCO *, const void *source, void *destination) {
  uInt8 *to = static_cast<uInt8 *>(destination);
  // The byte and the word go first; bytes 5 to 8 of the destination still hold its own string
  // handle, which is read below so that the copy works on that handle and not on the source's.
  std::memcpy(to, source, 5);
  LStrHandle fromString, toString;
  std::memcpy(&fromString, static_cast<const uInt8 *>(source) + 5, sizeof fromString);
  std::memcpy(&toString, to + 5, sizeof toString);
  const MgErr err = CopyLStrHandle(fromString, &toString);
  // CopyLStrHandle was given the address of a local, so the handle is stored back whatever the
  // result; a handle changed by the call would otherwise be lost.
  std::memcpy(to + 5, &toString, sizeof toString);
  return err;
}

// The source string's length word and bytes into the destination's own
// string handle, which is never grown (its storage was made for it).
MgErr StringContentsCopy(UPtr, const FPDCO *, const void *source, void *destination) {
  const LStrHandle from = *static_cast<const LStrHandle *>(source);
  if (!from || !*from || (*from)->cnt <= 0) return kErrNone;
  const LStrHandle to = *static_cast<const LStrHandle *>(destination);
  // The length word takes 4 bytes: a string of 10 characters moves 14.
  const int32 bytes = (*from)->cnt + 4;
  if (!to || DSGetHandleSize(reinterpret_cast<UHandle>(to)) < bytes) return kErrArg;
  MoveBlock(*from, *to, bytes);
  return kErrNone;
}

MgErr StringArrayCopy(UPtr, const FPDCO *, const void *source, void *destination) {
  return CopyArrayOfLStrs(*static_cast<const UHandle *>(source), static_cast<UHandle *>(destination));
}

// ownCopy is an offset from the code address kept in the data space, with 0 meaning no routine. It
// is widened as unsigned, so the routine lies at or after that address.
MgErr OwnCopy(UPtr ds, const FPDCO *c, const void *source, void *destination) {
  const uintptr_t base = DSField<uintptr_t>(ds, ZR_DS_CODE_WORD);
  if (!base || !c->ownCopy) return kErrArg;
  return reinterpret_cast<OwnCopyProc>(base + uInt32(c->ownCopy))(ds, c, source, destination);
}

// Arrays of strings: a count, then the string handles.
int32 &StringCount(UHandle h) { return *reinterpret_cast<int32 *>(*h); }
LStrHandle *Strings(UHandle h) { return reinterpret_cast<LStrHandle *>(*h + 4); }
// Releases the strings of the half-open range from..to and nulls their slots, so that a later pass
// over them finds no freed handle. The count word is left to the caller.
void ReleaseStrings(UHandle h, int32 from, int32 to) {
  for (int32 i = from; i < to; ++i) {
    DSDisposeHandle(reinterpret_cast<UHandle>(Strings(h)[i]));
    Strings(h)[i] = nullptr;
  }
}

// Values of an object class: copied with their type (no class in this
// engine copies its values otherwise).
MgErr ObjectValueCopy(UPtr ds, const FPDCO *c, const void *source, void *destination) {
  return TypeCopy(ds, c, source, destination);
}

// The position is the copy-procedure index, and the case numbers in CopyProcFault rely on it: 9 is
// ArrayCopy, 12 is ByteWordStringCopy. A reordering here must be made there as well.
const CopyProc kCopyProcs[kCopyProcCount] = {
    TypeCopy,      CopyBytes<1>, CopyBytes<2>,       CopyBytes<4>,       CopyBytes<8>,     CopyBytes<16>,
    SizedCopy,     StringCopy,   PathCopy,           ArrayCopy,          FixedArrayCopy,   MeasureCopy,
    ByteWordStringCopy, StringContentsCopy, StringArrayCopy, OwnCopy, ObjectValueCopy,
};

// The packed record of copy procedure 12: nine bytes, flat but for a
// string handle at byte 5.
bool IsByteWordString(const TypeDesc *td) {
  if (TDCode(td) != TypeCode::Cluster || DataSize(td) != 9) return false;
  const bool stringAt5 = ForEachElement(
      td, [](const TypeDesc *e, int32 at) { return at == 5 && IsStringCode(TDCode(TDPSkipNames(e))); });
  // A handle in the first five bytes would be duplicated by the plain memcpy of ByteWordStringCopy
  // and end up with two owners.
  const bool handleBefore5 =
      ForEachElement(td, [](const TypeDesc *e, int32 at) { return at < 5 && TDHasHandles(e, 0) != 0; });
  return stringAt5 && !handleBefore5;
}
}  // namespace

// Null means that the procedure suits the type; otherwise the text is the end of a sentence whose
// subject the caller supplies. RunCopyProc does not repeat this check of the type.
const char *CopyProcFault(const FPDCO *controller, const TypeDesc *value) {
  const TypeDesc *td = TDPSkipNames(value);
  const uInt8 code = TDCode(td);
  const bool flat = TDHasHandles(td, 0) == 0;
  const TypeDesc *element = code == TypeCode::Array ? TDPArrayElement(td) : nullptr;
  constexpr int32 kMovedBytes[] = {0, 1, 2, 4, 8, 16};
  bool fits = true;
  switch (controller->copyProc) {
    case 1: case 2: case 3: case 4: case 5:
      // Index 3 moves 4 bytes, so it is refused for a dataSize of 2, where the copy would run past
      // the value.
      fits = flat && kMovedBytes[controller->copyProc] <= controller->dataSize;
      break;
    case 6:
      fits = flat;
      break;
    case 7: case 13:
      fits = IsStringCode(code);
      break;
    case 8:
      fits = KindOfCode(code) == DatumKind::Path;
      break;
    case 9: case 10:
      fits = element && TDHasHandles(element, 0) == 0;
      break;
    case 11:
      fits = KindOfCode(code) == DatumKind::Measure;
      break;
    case 12:
      fits = IsByteWordString(td);
      break;
    case 14:
      // CopyArrayOfLStrs reads a single count word before the handles, so only arrays of one
      // dimension fit.
      fits = element && TDCount(td) == 1 && IsStringCode(TDCode(TDPSkipNames(element)));
      break;
    default:  // by type, by the code's own routine, or by the object class
      break;
  }
  return fits ? nullptr : "names a copy routine that does not fit its value's type";
}

MgErr RunCopyProc(UPtr ds, const FPDCO *controller, const void *source, void *destination) {
  // The index is checked before it selects from the table; CopyProcFault lets unknown indices
  // through its default case.
  if (!source || !destination || controller->copyProc >= kCopyProcCount) return kErrArg;
  return kCopyProcs[controller->copyProc](ds, controller, source, destination);
}

// Makes the destination a deep copy while reusing its strings. With 5 old and 3 new strings,
// entries 3 and 4 are released, the block is set to 16 bytes and entries 0 to 2 are copied over.
// With 2 old and 4 new, it becomes 20 bytes and entries 2 and 3 start as null.
MgErr CopyArrayOfLStrs(UHandle source, UHandle *destination) {
  if (!source || !destination) {
    DWarn("NULL Arrays in CopyArrayOfLStrs");
    return kErrArg;
  }
  const int32 count = *source ? StringCount(source) : 0;
  const int32 old = *destination && **destination ? StringCount(*destination) : 0;
  if (old > count) ReleaseStrings(*destination, count, old);
  if (count <= 0) {
    DSDisposeHandle(*destination);
    *destination = nullptr;
    return kErrNone;
  }
  // The largest count allowed, 536870910, needs 2147483644 bytes, which still fits in an int32.
  if (count > (0x7FFFFFFF - 4) / 4) return kErrMemFull;
  if (const MgErr err = DSSetHandleSizeOrNew(destination, 4 + 4 * count)) {
    // The old block is still there, so its count must match what it holds: 3 after a failed change
    // from 5 to 3, as the tail is already released, and 2 after one from 2 to 4.
    if (*destination && **destination) StringCount(*destination) = old < count ? old : count;
    return err;
  }
  // New slots are nulled before the count covers them, because CopyLStrHandle works on the handle
  // it finds in the destination slot.
  for (int32 i = old; i < count; ++i) Strings(*destination)[i] = nullptr;
  StringCount(*destination) = count;
  // A failure midway leaves a valid array: the entries not yet reached hold their old string or
  // null.
  for (int32 i = 0; i < count; ++i)
    if (const MgErr err = CopyLStrHandle(Strings(source)[i], &Strings(*destination)[i])) return err;
  return kErrNone;
}

const TypeDesc *ControllerValueType(UPtr ds, const FPDCO *controller) {
  const UHandle typeMap = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  if (!typeMap || !*typeMap || controller->typeIndex < 0 || controller->typeIndex >= TDCount(*typeMap))
    return nullptr;
  const TypeDesc *area = NthTDPtr(*typeMap, controller->typeIndex);
  // The value's type is the second entry of the controller's area in the type map. Null stands for
  // a missing map, an index out of range or an area with fewer than two entries; TypeCopy and
  // MeasureCopy turn it into kErrArg.
  return area && TDCount(area) > 1 ? NthTDPtr(area, 1) : nullptr;
}
