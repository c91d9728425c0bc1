// Byte order of descriptors: machine order in memory, big-endian when
// stored. The walk reads each count and size in the order the descriptor
// is in now, then swaps the field, so the same code serves both ways.
// Every 16-bit field is swapped, the header's size and type words too.
#include "platform/big_endian.h"
#include "zr/om_id.h"
#include "zr/type_desc.h"

namespace {

class Swapper {
 public:
  explicit Swapper(bool fromBig) : fromBig_(fromBig) {}

  // Converts the descriptor at td; returns its size (read before swapping).
  int32 Descriptor(TypeDesc *td, bool topLevel);

 private:
  uInt16 U16(const uInt8 *p) const { return fromBig_ ? platform::LoadBig16(p) : TDGetU16(p, 0); }
  uInt16 Swap16(uInt8 *p) const {
    const uInt16 v = U16(p);
    const uInt8 t = p[0];
    p[0] = p[1];
    p[1] = t;
    return v;
  }
  void Swap32(uInt8 *p) const {
    uInt8 t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
  }
  // n descriptors one after another; returns the offset after them.
  int32 Elements(TypeDesc *td, int32 offset, int32 n) {
    while (n-- > 0) offset += Descriptor(td + offset, false);
    return offset;
  }
  void Refnum(TypeDesc *td);

  bool fromBig_;
};

void Swapper::Refnum(TypeDesc *td) {
  const uInt16 kind = Swap16(td + 4);
  switch (OMIdFormOfKind(kind)) {
    case OMIdForm::kCarried: Descriptor(td + 6, false); break;
    case OMIdForm::kElementList: {
      Swap16(td + 6);
      Elements(td, 10, Swap16(td + 8));
      break;
    }
    case OMIdForm::kObject:
      Swap16(td + 6);
      Descriptor(td + 8, false);
      break;
    case OMIdForm::kNone:
    case OMIdForm::kOneString:
    case OMIdForm::kGeneric:
      break;  // strings are bytes
  }
}

int32 Swapper::Descriptor(TypeDesc *td, bool topLevel) {
  const int32 size = Swap16(td);
  // The type word holds the code in its low byte and the flags in its
  // high byte, so it is swapped like any other 16-bit field.
  const uInt8 code = uInt8(Swap16(td + 2));
  switch (code) {
    case TypeCode::EB: case TypeCode::EW: case TypeCode::EL:
      Swap16(td + 4);
      break;
    case TypeCode::SGLUnit: case TypeCode::DBLUnit: case TypeCode::EXTUnit:
    case TypeCode::CSGUnit: case TypeCode::CDBUnit: case TypeCode::CXTUnit: {
      const int32 terms = Swap16(td + 4);
      for (int32 i = 0; i < 2 * terms; ++i) Swap16(td + 6 + 2 * i);
      break;
    }
    case TypeCode::String: case TypeCode::Path: case TypeCode::String2: case TypeCode::SubString:
    case TypeCode::FixedBytes:
      Swap32(td + 4);
      break;
    case TypeCode::handleCode:
    case TypeCode::ExtObject:
      Swap16(td + 4);
      break;
    case TypeCode::DAQChannel:
    case TypeCode::OpaqueBlock:
      Swap32(td + 4);
      Swap16(td + 8);
      break;
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray: {
      const int32 dims = Swap16(td + 4);
      for (int32 i = 0; i < dims; ++i) Swap32(td + 6 + 4 * i);
      Descriptor(td + 6 + 4 * dims, false);
      break;
    }
    case TypeCode::Cluster: case TypeCode::UnionType: case TypeCode::OptionalType: {
      const int32 end = Elements(td, 6, Swap16(td + 4));
      // A saturated size word: the real size is the end of the elements.
      if (topLevel && size == 0xFFFF) return end;
      break;
    }
    case TypeCode::MeasureType:
      Swap16(td + 4);
      Descriptor(td + 6, false);
      break;
    case TypeCode::InPlaceWrap: case TypeCode::EmptyWrap: case TypeCode::PtrWrap:
      Descriptor(td + 4, false);
      break;
    case TypeCode::FunctionType: {
      const int32 n = Swap16(td + 4);
      Swap16(td + 6);
      for (int32 i = 0; i < n; ++i) Swap16(td + 8 + 2 * i);
      Elements(td, 8 + 2 * n, n);
      break;
    }
    case TypeCode::NamedType:
      Swap32(td + 4);
      Descriptor(td + 8 + PStrPaddedSize(td + 8), false);
      break;
    case TypeCode::Refnum:
      Refnum(td);
      break;
    default:
      break;  // no multi-byte fields in the body
  }
  return size;
}

}  // namespace

void TDStandardize(TypeDesc *td, int32 direction) {
  if (!td) return;
  Swapper(direction == 0).Descriptor(td, true);
}
