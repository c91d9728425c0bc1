// The gate for descriptors from outside. Every accessor of the typed-data
// code trusts the descriptor it is given; this walk checks, before any of
// them runs, that each size word, count, string and payload lies inside the
// bytes that hold it, that nesting stays shallow, and that the value the
// descriptor describes has a size the engine can hold.
#include "platform/big_endian.h"
#include "zr/om_id.h"
#include "zr/type_desc.h"

namespace {

class Checker {
 public:
  Checker(const uInt8 *base, bool big) : base_(base), big_(big) {}

  // Checks the descriptor at [at, at + room). Sets *size to its real size
  // and *dataBound to an upper bound of its in-place data size.
  bool Check(int32 at, int32 room, int32 depth, bool topLevel, int32 *size, int64_t *dataBound);

 private:
  uInt16 U16(int32 at) const {
    const uInt8 *p = base_ + at;
    return big_ ? platform::LoadBig16(p) : TDGetU16(p, 0);
  }
  int32 I32(int32 at) const {
    const uInt8 *p = base_ + at;
    return big_ ? int32(platform::LoadBig32(p)) : TDGetI32(p, 0);
  }
  // The type word at offset 2: code in its low byte, flags in its high
  // byte, so stored big-endian the flags come first.
  uInt8 Code(int32 at) const { return uInt8(U16(at + 2)); }
  uInt8 Flags(int32 at) const { return uInt8(U16(at + 2) >> 8); }
  // A Pascal string at offset inside [.., end): its padded or plain size.
  bool PStrFits(int32 at, int32 end, bool padded, int32 *used) const {
    if (at >= end) return false;
    *used = padded ? PStrPaddedSize(base_ + at) : 1 + base_[at];
    return *used <= end - at;
  }
  // n descriptors one after another from *at, all before end.
  bool Elements(int32 *at, int32 end, int32 n, int32 depth, int64_t *sum, int64_t *largest) {
    for (int32 i = 0; i < n; ++i) {
      int32 size;
      int64_t bound;
      if (!Check(*at, end - *at, depth + 1, false, &size, &bound)) return false;
      *sum += bound + 8;  // room for alignment padding on other targets
      if (bound > *largest) *largest = bound;
      *at += size;
    }
    return true;
  }
  bool Refnum(int32 at, int32 size, bool classOnly, int32 depth, int32 *end);

  const uInt8 *base_;
  bool big_;
};

bool Checker::Refnum(int32 at, int32 size, bool classOnly, int32 depth, int32 *end) {
  if (size < 6) return false;
  const uInt16 kind = U16(at + 4);
  int32 offset = 6, used, child;
  int64_t ignore = 0, ignoreLargest = 0;
  switch (OMIdFormOfKind(kind)) {
    case OMIdForm::kNone: break;
    case OMIdForm::kCarried: {
      int64_t bound;
      if (!Check(at + 6, size - 6, depth + 1, false, &child, &bound)) return false;
      offset += child;
      break;
    }
    case OMIdForm::kElementList: {
      if (size < 10) return false;
      const int32 block = U16(at + 6);
      if (block < 4 || block > size - 6) return false;
      int32 inner = at + 10;
      if (!Elements(&inner, at + 6 + block, U16(at + 8), depth, &ignore, &ignoreLargest)) return false;
      if (inner != at + 6 + block) return false;
      offset += block;
      break;
    }
    case OMIdForm::kObject: {
      if (size < 8) return false;
      int64_t bound;
      if (!Check(at + 8, size - 8, depth + 1, false, &child, &bound)) return false;
      // A VI reference carries the VI's connector pane.
      if (U16(at + 6) == kObjTypeVI && Code(at + 8) != TypeCode::FunctionType &&
          Code(at + 8) != TypeCode::Void)
        return false;
      offset += 2 + child;
      break;
    }
    case OMIdForm::kOneString:
      if (!PStrFits(at + 6, at + size, true, &used)) return false;
      // Automation and .NET classes must be named.
      if ((kind == kRefKindAuto || kind == kRefKindDotNet) && base_[at + 6] == 0) return false;
      offset += used;
      break;
    case OMIdForm::kGeneric:
      if (!PStrFits(at + 6, at + size, true, &used)) return false;
      offset += used;
      if (!classOnly) {
        if (!PStrFits(at + offset, at + size, true, &used)) return false;
        offset += used;
      }
      break;
  }
  *end = offset;
  return true;
}

bool Checker::Check(int32 at, int32 room, int32 depth, bool topLevel, int32 *size, int64_t *dataBound) {
  if (depth > kTDMaxDepth || room < 4) return false;
  int32 declared = U16(at);
  const uInt8 code = Code(at);
  const uInt8 flags = Flags(at);
  // Only a top-level cluster may saturate its size word; its real size is
  // then the header, the count and its elements.
  const bool saturated = declared == 0xFFFF && topLevel && code == TypeCode::Cluster;
  if (saturated) declared = room;
  if (declared < 4 || declared > room || (!saturated && declared % 2)) return false;
  const int32 end = at + declared;
  int32 bodyEnd = 4;
  int64_t bound = 0;
  bool slackAllowed = false;
  int32 used, child;
  int64_t sum = 0, largest = 0;

  if (code <= TypeCode::CXT) {
    static const int8_t kNumericSize[16] = {0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 10, 8, 16, 20, 0};
    bound = kNumericSize[code & 0x0F];
  } else {
    switch (code) {
      case TypeCode::boolU16Code: case TypeCode::Boolean: case TypeCode::CString: case TypeCode::PString:
      case TypeCode::ZrVariant: case TypeCode::Ptr80:
        bound = 4;
        break;
      case TypeCode::Refnum71: case TypeCode::Refnum72: case TypeCode::Ptr81: case TypeCode::ReservedF2:
        // Carried through, but nothing knows a name on them.
        if (flags & kTDFlagName) return false;
        bound = 4;
        break;
      case TypeCode::EB: case TypeCode::EW: case TypeCode::EL: {
        if (declared < 6) return false;
        bodyEnd = 6;
        for (int32 n = U16(at + 4); n > 0; --n) {
          if (!PStrFits(at + bodyEnd, end, false, &used)) return false;
          bodyEnd += used;
        }
        bodyEnd = (bodyEnd + 1) & ~1;
        if (bodyEnd > declared) return false;
        bound = 4;
        break;
      }
      case TypeCode::SGLUnit: case TypeCode::DBLUnit: case TypeCode::EXTUnit:
      case TypeCode::CSGUnit: case TypeCode::CDBUnit: case TypeCode::CXTUnit:
        if (declared < 6) return false;
        bodyEnd = 6 + 4 * int32(U16(at + 4));
        if (bodyEnd > declared) return false;
        bound = 20;
        break;
      case TypeCode::String: case TypeCode::Path: case TypeCode::String2: case TypeCode::SubString:
        bodyEnd = 8;
        bound = 12;
        break;
      case TypeCode::handleCode:
        bodyEnd = 6;
        bound = 4;
        break;
      case TypeCode::DAQChannel:
        bodyEnd = 10;
        bound = 4;
        break;
      case TypeCode::FixedBytes:
      case TypeCode::OpaqueBlock: {
        bodyEnd = code == TypeCode::FixedBytes ? 8 : 10;
        if (declared < bodyEnd) return false;
        const int32 count = I32(at + 4);
        if (count < 0 || count > kTDMaxDataSize) return false;
        if (code == TypeCode::OpaqueBlock) {
          const int32 alignment = int16(U16(at + 8));
          if (alignment < 1 || alignment > 64 || (alignment & (alignment - 1))) return false;
        }
        bound = count;
        break;
      }
      case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray: {
        if (declared < 6) return false;
        const int32 dims = U16(at + 4);
        if (dims > kTDMaxDims) return false;
        bodyEnd = 6 + 4 * dims;
        if (bodyEnd > declared) return false;
        int64_t elementBound;
        if (!Check(at + bodyEnd, declared - bodyEnd, depth + 1, false, &child, &elementBound)) return false;
        // Arrays hold no arrays: an element that is one is malformed.
        int32 inner = at + bodyEnd;
        while (Code(inner) == TypeCode::NamedType) inner += 8 + PStrPaddedSize(base_ + inner + 8);
        if (Code(inner) == TypeCode::Array || Code(inner) == TypeCode::SubArray) return false;
        bodyEnd += child;
        bound = 4 + 8 * dims;
        break;
      }
      case TypeCode::Cluster: case TypeCode::UnionType: case TypeCode::OptionalType: {
        if (declared < 6) return false;
        const int32 n = U16(at + 4);
        if (code == TypeCode::OptionalType && n > 1) return false;
        bodyEnd = 6;
        int32 inner = at + 6;
        if (!Elements(&inner, end, n, depth, &sum, &largest)) return false;
        bodyEnd = inner - at;
        if (saturated) {
          if (flags & kTDFlagName) return false;
          declared = bodyEnd;
        }
        bound = code == TypeCode::UnionType ? largest : sum;
        break;
      }
      case TypeCode::MeasureType: {
        if (declared < 6) return false;
        if (!Check(at + 6, declared - 6, depth + 1, false, &child, &bound)) return false;
        bodyEnd = 6 + child;
        if (int16(U16(at + 4)) == kFlavourDynamicData) {
          // Dynamic data wraps a cluster whose first element is an array.
          int32 inner = at + 6;
          while (Code(inner) == TypeCode::NamedType) inner += 8 + PStrPaddedSize(base_ + inner + 8);
          if (Code(inner) != TypeCode::Cluster || U16(inner + 4) == 0) return false;
          int32 first = inner + 6;
          while (Code(first) == TypeCode::NamedType) first += 8 + PStrPaddedSize(base_ + first + 8);
          if (Code(first) != TypeCode::Array) return false;
        }
        break;
      }
      case TypeCode::InPlaceWrap: case TypeCode::EmptyWrap: case TypeCode::PtrWrap:
        if (!Check(at + 4, declared - 4, depth + 1, false, &child, &bound)) return false;
        bodyEnd = 4 + child;
        if (code != TypeCode::InPlaceWrap) bound = 4;
        break;
      case TypeCode::ExtObject: {
        if (declared < 6) return false;
        const uInt16 kind = U16(at + 4);
        if (kind < 1 || kind > 3) return false;
        bodyEnd = 6;
        bound = 4;
        break;
      }
      case TypeCode::FunctionType: {
        if (declared < 8) return false;
        const int32 n = U16(at + 4);
        bodyEnd = 8 + 2 * n;
        if (bodyEnd > declared) return false;
        int32 inner = at + bodyEnd;
        if (!Elements(&inner, end, n, depth, &sum, &largest)) return false;
        bodyEnd = inner - at;
        bound = 4;
        break;
      }
      case TypeCode::NamedType:
        if (declared < 10) return false;
        if (!PStrFits(at + 8, end, true, &used)) return false;
        if (!Check(at + 8 + used, declared - 8 - used, depth + 1, false, &child, &bound)) return false;
        bodyEnd = 8 + used + child;
        break;
      case TypeCode::Refnum:
        if (!Refnum(at, declared, (flags & kTDFlagClassOnly) != 0, depth, &bodyEnd)) return false;
        // Object ids may carry more than this code reads.
        slackAllowed = true;
        bound = 4;
        break;
      default:
        return false;
    }
  }
  if (bodyEnd > declared) return false;
  if (flags & kTDFlagName) {
    // A non-empty name that ends exactly at the end of the descriptor.
    if (!PStrFits(at + bodyEnd, end, true, &used) || base_[at + bodyEnd] == 0) return false;
    if (bodyEnd + used != declared) return false;
  } else if (bodyEnd != declared && !slackAllowed) {
    return false;
  }
  if (bound > kTDMaxDataSize) return false;
  *size = declared;
  *dataBound = bound;
  return true;
}

}  // namespace

MgErr TDValidate(const uInt8 *bytes, int32 length, bool bigEndian, int32 *size) {
  if (!bytes || length < 4) return kErrBadData;
  Checker checker(bytes, bigEndian);
  int32 real;
  int64_t bound;
  if (!checker.Check(0, length, 0, true, &real, &bound)) return kErrBadData;
  if (size) *size = real;
  return kErrNone;
}
