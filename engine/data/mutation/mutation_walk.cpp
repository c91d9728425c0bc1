// The walk of type mutation: one descriptor and everything nested in it,
// by type code. Measuring and applying share every step; applying edits
// the buffer as it goes, so a nested descriptor sits where the edits
// before it have moved it, while measuring reads everything where it was.
#include <algorithm>
#include <cstring>

#include "data/mutation/mutation_internal.h"
#include "data/type_heap/type_heap.h"
#include "zr/debug.h"
#include "zr/om_id.h"
#include "zr/server.h"
#include "zr/type_mutation.h"

using namespace mutation_versions;

struct MutationWalk::Place {
  TypeDesc *td;              // where the descriptor is now
  int32 size;                // its size before the walk (a given name included)
  int32 limit;               // the bytes at td its body may use
  int32 depth;
  bool topLevel;
  bool saturated;            // a top-level cluster whose size word is 0xFFFF
  const uInt8 *givenName;
  MutationOutcome out;
};

namespace {

bool Named(const uInt8 *td) { return (TDFlags(td) & kTDFlagName) != 0; }

}  // namespace

void MutationWalk::Resize(Place &p, int32 at, int32 oldLength, int32 newLength) {
  const int32 delta = newLength - oldLength;
  if (apply_ && delta) {
    uInt8 *from = p.td + at + oldLength;
    std::memmove(from + delta, from, size_t(*end_ - from));
    *end_ += delta;
  }
  Book(p, delta);
}

void MutationWalk::Book(Place &p, int32 delta) {
  p.out.change += delta;
  p.out.largest = std::max(p.out.largest, p.out.change);
  p.out.changed = true;
}

MgErr MutationWalk::Descriptor(TypeDesc *td, int32 room, int32 depth, bool topLevel, const uInt8 *givenName,
                               MutationOutcome *out) {
  *out = {};
  if (depth > kTDMaxDepth || room < 4) return kErrFlatTooShort;
  Place p{td, TDSize(td), 0, depth, topLevel, false, givenName, {}};
  // Applying may replace the descriptor; the size rule is about the one
  // it was.
  const bool maySaturate = topLevel && TDCode(td) == TypeCode::Cluster && !Named(td);
  // Only a top-level cluster may saturate its size word; its real size is
  // then where its elements end.
  p.saturated = topLevel && p.size == 0xFFFF && TDCode(td) == TypeCode::Cluster;
  if (p.saturated) {
    if (Named(td)) return kErrFlatTooShort;
    p.limit = room;
  } else {
    if (p.size < 4 || p.size % 2 || p.size > room) return kErrFlatTooShort;
    p.limit = p.size;
  }
  if (givenName) p.size += PStrPaddedSize(givenName);
  if (MgErr err = Body(p)) return err;
  if (!reverse_ && version_ < kClearPadBytes) p.out.changed = true;
  p.out.originalSize = p.size;
  if (p.out.change) {
    const int32 final = p.size + p.out.change;
    // Only a top-level cluster without a name can say so in its size word.
    if (final >= 0xFFFF && !maySaturate) {
      DPrintf("TypeMutationCore: a descriptor would grow to %ld bytes", long(final));
      return kErrArg;
    }
    if (apply_) TDPutU16(td, 0, uInt16(std::min(final, 0xFFFF)));
  }
  *out = p.out;
  return kErrNone;
}

MgErr MutationWalk::Body(Place &p) {
  const uInt8 code = TDCode(p.td);
  auto setCode = [&](uInt8 c) {
    p.out.changed = true;
    if (apply_) p.td[2] = c;
  };
  switch (code) {
    case TypeCode::boolU16Code: case TypeCode::Boolean:
      if (version_ < kByteBooleans) setCode(reverse_ ? TypeCode::boolU16Code : TypeCode::Boolean);
      return kErrNone;
    case TypeCode::SubString:
      if (reverse_ && version_ < kRefnumKinds) setCode(TypeCode::String);
      return Strings(p);
    case TypeCode::String: case TypeCode::Path: case TypeCode::String2: case TypeCode::DAQChannel:
      return Strings(p);
    case TypeCode::PtrArray: case TypeCode::SubArray:
      if (reverse_ && version_ < kRefnumKinds) setCode(TypeCode::Array);
      return Array(p);
    case TypeCode::Array:
      return Array(p);
    case TypeCode::Cluster: case TypeCode::UnionType: {
      if (p.limit < 6) return kErrFlatTooShort;
      int32 after;
      if (MgErr err = Elements(p, 6, TDGetU16(p.td, 4), &after)) return err;
      if (p.saturated) p.size = after;
      return kErrNone;
    }
    case TypeCode::InPlaceWrap: case TypeCode::EmptyWrap: case TypeCode::PtrWrap:
      return Nested(p, 4);
    case TypeCode::OpaqueBlock:
      if (reverse_ && version_ < kOpaqueAlignment) {
        // The older layout has no alignment word.
        if (p.limit < 10) return kErrFlatTooShort;
        setCode(TypeCode::FixedBytes);
        Resize(p, 8, 2, 0);
      }
      return kErrNone;
    case TypeCode::ZrVariant: case TypeCode::ExtObject:
      return VariantCode(p);
    case TypeCode::Refnum:
      return Refnum(p);
    case TypeCode::FunctionType:
      return Function(p);
    case TypeCode::NamedType:
      return NamedWrapper(p);
    default:
      return kErrNone;
  }
}

// Strings and paths gained a bound word after the header; DAQ channels
// then a kind word after it, which older versions stored in machine order.
MgErr MutationWalk::Strings(Place &p) {
  const bool daq = TDCode(p.td) == TypeCode::DAQChannel;
  bool bound = true;  // whether the bound word is there now
  if (version_ < kStringBounds) {
    if (reverse_) {
      if (p.limit < 8) return kErrFlatTooShort;
      Resize(p, 4, 4, 0);
      bound = false;
    } else {
      Resize(p, 4, 0, 4);
      if (apply_) TDPutI32(p.td, 4, kBoundVariable);
    }
  }
  if (!daq) return kErrNone;
  if (version_ < kDAQChannelKind) {
    if (reverse_) {
      if (p.limit < 10) return kErrFlatTooShort;
      Resize(p, bound ? 8 : 4, 2, 0);
    } else {
      if (version_ >= kStringBounds && p.limit < 8) return kErrFlatTooShort;
      Resize(p, 8, 0, 2);
      if (apply_) TDPutU16(p.td, 8, 1);
    }
  } else if (!reverse_ && version_ < kDAQKindStandard) {
    if (p.limit < 10) return kErrFlatTooShort;
    const uInt16 kind = TDGetU16(p.td, 8), swapped = __builtin_bswap16(kind);
    if ((kind < 1 || kind > 17) && (swapped == 1 || swapped == 2 || (swapped >= 11 && swapped <= 17))) {
      p.out.changed = true;
      if (apply_) TDPutU16(p.td, 8, swapped);
    }
  }
  return kErrNone;
}

MgErr MutationWalk::Array(Place &p) {
  if (p.limit < 6) return kErrFlatTooShort;
  const int32 dims = TDGetU16(p.td, 4);
  if (dims > kTDMaxDims || 6 + 4 * dims + 4 > p.limit) return kErrFlatTooShort;
  if (version_ < kFixedDimensions) {
    p.out.changed = true;
    for (int32 i = 0; apply_ && i < dims; ++i) {
      const int32 word = TDGetI32(p.td, 6 + 4 * i);
      TDPutI32(p.td, 6 + 4 * i, reverse_ ? kBoundVariable : word | kBoundFixedBit);
    }
  }
  return Nested(p, 6 + 4 * dims);
}

// count descriptors from offset at (where they were before the walk);
// *after receives where they ended then.
MgErr MutationWalk::Elements(Place &p, int32 at, int32 count, int32 *after) {
  for (int32 i = 0; i < count; ++i) {
    if (p.limit - at < 4) return kErrFlatTooShort;
    // Applying, the edits booked so far lie before this element.
    TypeDesc *element = p.td + at + (apply_ ? p.out.change : 0);
    MutationOutcome e;
    if (MgErr err = Descriptor(element, p.limit - at, p.depth + 1, false, nullptr, &e)) return err;
    p.out.largest = std::max(p.out.largest, p.out.change + e.largest);
    p.out.change += e.change;
    p.out.changed |= e.changed;
    at += e.originalSize;
  }
  *after = at;
  return kErrNone;
}

MgErr MutationWalk::Nested(Place &p, int32 at) {
  int32 after;
  return Elements(p, at, 1, &after);
}

// Variants were external objects of kind 1 with a kind word.
MgErr MutationWalk::VariantCode(Place &p) {
  if (TDCode(p.td) == TypeCode::ZrVariant) {
    if (reverse_ && version_ < kVariantCode) {
      p.out.changed = true;
      if (apply_) p.td[2] = TypeCode::ExtObject;
      Resize(p, 4, 0, 2);
      if (apply_) TDPutU16(p.td, 4, 1);
    }
    return kErrNone;
  }
  if (p.limit < 6) return kErrFlatTooShort;
  const uInt16 kind = TDGetU16(p.td, 4);
  if (kind < 1 || kind > 3) {
    DPrintf("Invalid ExtDataTypeKind(%d)", int(kind));
    return kErrFlatTooShort;
  }
  if (!reverse_ && version_ < kVariantCode) {
    p.out.changed = true;
    if (apply_) p.td[2] = TypeCode::ZrVariant;
    Resize(p, 4, 2, 0);
  }
  return kErrNone;
}

MgErr MutationWalk::Refnum(Place &p) {
  if (p.limit < 6) return kErrFlatTooShort;
  const uInt16 kind = TDGetU16(p.td, 4);
  if (kind > 31) {
    DPrintf("TypeMutationCore: refnum kind %d", int(kind));
    return kErrArg;
  }
  switch (kind) {
    case 22:
      if (version_ < kDAQClassName && p.limit >= 12 && p.td[6] == 5 && std::memcmp(p.td + 7, "ACQRA", 5) == 0) {
        p.out.changed = true;
        if (apply_) std::memcpy(p.td + 7, "QJDAQ", 5);
      }
      return kErrNone;
    case 6: case 14: case 10: case 15: {
      if (version_ < kRefnumKinds) {
        p.out.changed = true;
        if (apply_) TDPutU16(p.td, 4, kind == 6 || kind == 14 ? 14 : 15);
      }
      if ((kind == 10 || kind == 15) && version_ < kIviComLayout) {
        int32 change = 0;
        MgErr err = apply_ ? MutateIVICOMRefNum(p.td, end_, reverse_, &change)
                           : IviComSizeChange(p.td, p.limit, reverse_, &change);
        if (err) return err;
        if (!reverse_ && change != 2) {
          DPrintf("TypeMutationCore - incorrect sizeChange != 2");
          return kErrArg;
        }
        Book(p, change);
      }
      return kErrNone;
    }
    case kRefKindCarried:
      return Nested(p, 6);
    case kRefKindObject:
      return ObjectRefnum(p);
    default:
      return kErrNone;
  }
}

// Object refnums: {kind 8, u16 object type, descriptor}.
MgErr MutationWalk::ObjectRefnum(Place &p) {
  if (p.limit < 12) return kErrFlatTooShort;
  const uInt16 objectType = TDGetU16(p.td, 6);
  const bool unknownThen = version_ < kRefnumKinds ||
                           ((objectType == 66 || objectType == 65 || objectType == 61) && version_ < kObjectTypes);
  if (reverse_ && objectType != 1 && objectType != 2 && unknownThen) {
    // An older version gets the plain refnum, named as this one is.
    const uInt8 *name = p.givenName;
    if (!name && Named(p.td)) {
      const int32 carried = TDSize(p.td + 8);
      if (carried < 4 || carried % 2 || carried > p.limit - 8) return kErrFlatTooShort;
      const int32 at = 8 + carried;
      if (at >= p.limit || at + PStrPaddedSize(p.td + at) > p.limit) return kErrFlatTooShort;
      name = p.td + at;
    }
    const TypeDesc *plain = BuiltinTD(kBuiltinRefnum);
    const int32 plainSize = TDSize(plain), nameSize = name ? PStrPaddedSize(name) : 0;
    uInt8 kept[256];
    if (name) std::memcpy(kept, name, size_t(nameSize));
    Resize(p, 0, p.size, plainSize + nameSize);
    if (apply_) {
      std::memcpy(p.td, plain, size_t(plainSize));
      if (name) {
        std::memcpy(p.td + plainSize, kept, size_t(nameSize));
        p.td[3] |= kTDFlagName;
      }
    }
    return kErrNone;
  }
  const TypeDesc *carried = p.td + 8;
  if ((objectType == kObjTypeVI && TDCode(carried) == TypeCode::FunctionType) ||
      (ZRObjTypeFlag(objectType) && TDGetU16(carried, 2) != 0)) {
    if (MgErr err = Nested(p, 8)) return err;
  }
  if (!reverse_ && objectType == 45) {
    p.out.changed = true;
    if (apply_) TDPutU16(p.td, 6, 41);
  }
  return kErrNone;
}

// Function types: {u16 terminal count n, u16 kind, n u16 terminal flags,
// n terminal descriptors}.
MgErr MutationWalk::Function(Place &p) {
  if (p.limit < 8) return kErrFlatTooShort;
  const int32 n = TDGetU16(p.td, 4);
  const int32 terminals = 8 + 2 * n;
  if (terminals > p.limit) return kErrFlatTooShort;
  if (reverse_ && version_ < kFunctionFlags) {
    p.out.changed = true;
    for (int32 i = 0; apply_ && i < n; ++i) TDPutU16(p.td, 8 + 2 * i, TDGetU16(p.td, 8 + 2 * i) & 0x9F1F);
  }
  int32 after;
  if (MgErr err = Elements(p, terminals, n, &after)) return err;
  if (!reverse_ && version_ >= kFunctionTailFirst && version_ <= kFunctionTailLast) {
    // Those versions wrote four more bytes after the terminals.
    if (after + 4 > p.limit) return kErrFlatTooShort;
    Resize(p, after + (apply_ ? p.out.change : 0), 4, 0);
  }
  return kErrNone;
}

// Named wrappers: {i32, padded Pascal string, inner descriptor, name}.
// Versions before them get the inner descriptor alone, which takes the
// wrapper's name when it has none and the wrapper's flags 0x80, 0x20 and
// 0x10.
MgErr MutationWalk::NamedWrapper(Place &p) {
  if (p.limit < 10) return kErrFlatTooShort;
  const int32 innerAt = 8 + PStrPaddedSize(p.td + 8);
  if (innerAt + 4 > p.limit) return kErrFlatTooShort;
  if (version_ >= kNamedTypes) return Nested(p, innerAt);
  p.out.changed = true;
  if (!reverse_) return Nested(p, innerAt);

  TypeDesc *inner = p.td + innerAt;
  const int32 innerSize = TDSize(inner);
  if (innerSize < 4 || innerSize % 2 || innerSize > p.limit - innerAt) return kErrFlatTooShort;
  // The wrapper must end where its inner descriptor and its own name do:
  // applying places a name it is given at its end, and reads its own
  // right after the inner descriptor, so slack between them would make
  // applying read other bytes than measuring.
  const int32 nameAt = innerAt + innerSize;
  int32 ownNameSize = 0;
  if (Named(p.td)) {
    if (nameAt >= p.limit || nameAt + PStrPaddedSize(p.td + nameAt) > p.limit) return kErrFlatTooShort;
    ownNameSize = PStrPaddedSize(p.td + nameAt);
  }
  if (nameAt + ownNameSize != TDSize(p.td)) return kErrFlatTooShort;
  const uInt8 *name = p.givenName ? p.givenName : ownNameSize ? p.td + nameAt : nullptr;
  const bool gives = name && !Named(inner);
  const int32 nameSize = gives ? PStrPaddedSize(name) : 0;
  const int32 unwrapped = innerSize + nameSize;
  if (apply_) {
    constexpr uInt8 kTaken = 0x80 | kTDFlagOwnDefault | kTDFlagDefaultBuilt;
    const uInt8 flags = uInt8((TDFlags(inner) & ~kTaken) | (TDFlags(p.td) & kTaken) | (gives ? kTDFlagName : 0));
    std::memmove(p.td, inner, size_t(innerSize));
    if (gives) std::memmove(p.td + innerSize, name, size_t(nameSize));
    p.td[3] = flags;
    TDPutU16(p.td, 0, uInt16(unwrapped));
  }
  Resize(p, unwrapped, p.size - unwrapped, 0);

  // The inner descriptor is then mutated where it now is; measuring, it is
  // still inside the wrapper and is told the name it would have.
  MutationOutcome e;
  TypeDesc *at = apply_ ? p.td : inner;
  const int32 room = apply_ ? unwrapped : innerSize;
  if (MgErr err = Descriptor(at, room, p.depth + 1, false, apply_ || !gives ? nullptr : name, &e)) return err;
  p.out.largest = std::max(p.out.largest, p.out.change + e.largest);
  p.out.change += e.change;
  p.out.changed |= e.changed;
  return kErrNone;
}
