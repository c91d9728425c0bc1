// The two stored forms of descriptor lists. The old form has 16-bit
// Booleans (0x20) and String, Path, 0x33 and DAQChannel descriptors
// without their i32 bound (a name then starts at offset 4); the current
// form has 8-bit Booleans (0x21) and the bound word (-1 when converted).
//
// Lists are stored big-endian and read here in half-swapped order (every
// 16-bit word exchanged), so size words and type words read as machine
// words while the bytes of names come in exchanged pairs. The type word
// reads as in memory: the code in its low byte, the flags in its high one.
#include <cstring>
#include <vector>

#include "data/descriptors/td_internal.h"
#include "platform/big_endian.h"
#include "zr/data_size.h"
#include "zr/flatten.h"
#include "zr/om_id.h"
#include "zr/type_mutation.h"
#include "zr/typed_data.h"

namespace {

using Bytes = std::vector<uInt8>;

bool IsBoundedString(uInt8 code) {
  return code == TypeCode::String || code == TypeCode::Path || code == TypeCode::String2 ||
         code == TypeCode::DAQChannel;
}

// Reads 16-bit fields in machine order or big-endian (stored) order.
struct Order {
  bool big;
  int32 U16(const TypeDesc *td, int32 at) const { return big ? platform::LoadBig16(td + at) : TDGetU16(td, at); }
  int32 Size(const TypeDesc *td) const { return U16(td, 0); }
  // The type word's low byte: first in memory, second when stored.
  uInt8 Code(const TypeDesc *td) const { return uInt8(U16(td, 2)); }
  void PutSize(uInt8 *td, int32 size) const {
    const uInt16 word = size > 0xFFFF ? 0xFFFF : uInt16(size);
    if (big)
      platform::StoreBig16(td, word);
    else
      TDPutU16(td, 0, word);
  }
};
constexpr Order kNative{false};

// Calls visit(child) for the descriptors nested in a descriptor through
// the containers the stored-form code walks.
template <typename Visit>
void ForEachNested(const TypeDesc *td, Visit visit, Order order = kNative) {
  switch (order.Code(td)) {
    case TypeCode::Array:
      visit(td + 6 + 4 * order.U16(td, 4));
      break;
    case TypeCode::Cluster:
    case TypeCode::UnionType: {
      const TypeDesc *e = td + 6;
      for (int32 i = 0, n = order.U16(td, 4); i < n; ++i, e += order.Size(e)) visit(e);
      break;
    }
    case TypeCode::OptionalType:
      if (order.U16(td, 4)) visit(td + 6);
      break;
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
      visit(td + 4);
      break;
    case TypeCode::Refnum:
      if (order.U16(td, 4) == kRefKindCarried) visit(td + 6);
      break;
    case TypeCode::FunctionType: {
      const int32 n = order.U16(td, 4);
      const TypeDesc *e = td + 8 + 2 * n;
      for (int32 i = 0; i < n; ++i, e += order.Size(e)) visit(e);
      break;
    }
    case TypeCode::NamedType:
      visit(td + 8 + PStrPaddedSize(td + 8));
      break;
    default:
      break;
  }
}

// Rebuilds a descriptor with every string's bound word removed (shrink)
// or inserted as -1 (grow); enclosing sizes follow. The bound -1 reads the
// same in either byte order.
void Resize(const TypeDesc *td, bool grow, Bytes &out, Order order = kNative) {
  const size_t at = out.size();
  const uInt8 code = order.Code(td);
  const int32 size = order.Size(td);
  if (IsBoundedString(code)) {
    out.insert(out.end(), td, td + 4);
    if (grow) {
      out.insert(out.end(), 4, uInt8(0xFF));
      out.insert(out.end(), td + 4, td + size);
    } else if (size >= 8) {
      out.insert(out.end(), td + 8, td + size);
    }
  } else {
    // The bytes between nested descriptors are copied as they are.
    const TypeDesc *from = td;
    ForEachNested(
        td,
        [&](const TypeDesc *child) {
          out.insert(out.end(), from, child);
          Resize(child, grow, out, order);
          from = child + order.Size(child);
        },
        order);
    out.insert(out.end(), from, td + size);
  }
  order.PutSize(out.data() + at, int32(out.size() - at));
}

// Half-swapped reading.
int32 HSize(const uInt8 *p) { return p[0] | p[1] << 8; }
uInt8 HCode(const uInt8 *p) { return p[2]; }
uInt8 HFlags(const uInt8 *p) { return p[3]; }
int32 HU16(const uInt8 *p, int32 at) { return p[at] | p[at + 1] << 8; }

enum Verdict : int32 { kUndecided = 0, kOld = 1, kCurrent = 2, kEither = 3, kMalformed = 4 };

int32 NameFits(int32 size, int32 base, uInt8 length) { return size == base + ((length + 2) & ~1); }

int32 Detect(const uInt8 *p, int32 room, int32 depth);

int32 DetectElements(const uInt8 *first, int32 room, int32 n, int32 depth) {
  int32 verdict = kUndecided;
  bool either = false;
  for (int32 i = 0; i < n; ++i) {
    if (room < 4) return kMalformed;
    const int32 size = HSize(first);
    if (size < 4 || size > room) return kMalformed;
    verdict = Detect(first, size, depth + 1);
    if (verdict == kOld || verdict == kCurrent || verdict == kMalformed) return verdict;
    either |= verdict == kEither;
    first += size, room -= size;
  }
  return either ? kEither : verdict;
}

int32 Detect(const uInt8 *p, int32 room, int32 depth) {
  if (depth > kTDMaxDepth || room < 4) return kMalformed;
  const int32 size = HSize(p);
  if (size < 4 || size > room) return kMalformed;
  const uInt8 code = HCode(p);
  if (IsBoundedString(code)) {
    if (!(HFlags(p) & kTDFlagName)) return size == 4 ? kOld : size == 8 ? kCurrent : kMalformed;
    if (size < 10) return kOld;
    // The name's length byte sits at offset 4 in the old form and at 8 in
    // the current one; in exchanged pairs it reads at 5 (or 4) and at 9.
    const bool afterBound = NameFits(size, 8, p[9]);
    const bool afterHeader = NameFits(size, 4, p[4]) || NameFits(size, 4, p[5]);
    // A name that fits either way could be either form; one that fits
    // neither way is malformed.
    if (afterBound && afterHeader) return kEither;
    if (afterBound) return kCurrent;
    if (afterHeader) return kOld;
    return kMalformed;
  }
  switch (code) {
    case TypeCode::boolU16Code: return kOld;
    case TypeCode::Boolean:
    case TypeCode::NamedType: return kCurrent;
    case TypeCode::Array: {
      if (size < 6) return kMalformed;
      const int32 at = 6 + 4 * HU16(p, 4);
      return at < size ? Detect(p + at, size - at, depth + 1) : kMalformed;
    }
    case TypeCode::Cluster:
    case TypeCode::UnionType:
      return size < 6 ? kMalformed : DetectElements(p + 6, size - 6, HU16(p, 4), depth);
    case TypeCode::FunctionType: {
      if (size < 8) return kMalformed;
      const int32 n = HU16(p, 4), at = 8 + 2 * n;
      return at > size ? kMalformed : DetectElements(p + at, size - at, n, depth);
    }
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
      return Detect(p + 4, size - 4, depth + 1);
    case TypeCode::Refnum: {
      if (size < 6) return kMalformed;
      switch (HU16(p, 4)) {
        case 1: return Detect(p + 6, size - 6, depth + 1);
        case 7: case 8: case 9: case 13: case 15: case 24: return kCurrent;
        default: return kUndecided;
      }
    }
    default:
      return kUndecided;
  }
}

// Whether a descriptor in either form, and every descriptor nested in it,
// lies inside room bytes: the check the old form allows, whose strings
// have no bound for TDValidate to read.
bool Fits(const TypeDesc *td, int32 room, int32 depth, Order order = kNative) {
  if (depth > kTDMaxDepth || room < 4) return false;
  const int32 size = order.Size(td);
  if (size < 4 || size > room) return false;
  auto children = [&](int32 at, int32 n) {
    for (int32 i = 0; i < n; ++i) {
      if (at + 4 > size || !Fits(td + at, size - at, depth + 1, order)) return false;
      at += order.Size(td + at);
    }
    return true;
  };
  const auto u16 = [&](int32 at) { return order.U16(td, at); };
  switch (order.Code(td)) {
    case TypeCode::Array:
      return size >= 6 && 6 + 4 * u16(4) < size && children(6 + 4 * u16(4), 1);
    case TypeCode::Cluster:
    case TypeCode::UnionType:
      return size >= 6 && children(6, u16(4));
    case TypeCode::OptionalType:
      return size >= 6 && children(6, u16(4) ? 1 : 0);
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
      return children(4, 1);
    case TypeCode::Refnum:
      return size >= 6 && (u16(4) != kRefKindCarried || children(6, 1));
    case TypeCode::FunctionType:
      return size >= 8 && 8 + 2 * u16(4) <= size && children(8 + 2 * u16(4), u16(4));
    case TypeCode::NamedType:
      return size >= 9 && 8 + PStrPaddedSize(td + 8) <= size && children(8 + PStrPaddedSize(td + 8), 1);
    default:
      return true;
  }
}

}  // namespace

int32 TDCountStrings(const TypeDesc *td) {
  if (IsBoundedString(TDCode(td))) return 1;
  int32 n = 0;
  ForEachNested(td, [&](const TypeDesc *child) { n += TDCountStrings(child); });
  return n;
}

int32 TDShrinkStrings(TypeDesc *td, uInt8 *listEnd) {
  Bytes out;
  Resize(td, false, out);
  const int32 old = TDSize(td);
  std::memmove(td + out.size(), td + old, size_t(listEnd - (td + old)));
  std::memcpy(td, out.data(), out.size());
  return int32(out.size()) - old;
}

int32 TDGrowStrings(TypeDesc *td, uInt8 *listEnd) {
  Bytes out;
  Resize(td, true, out);
  const int32 old = TDSize(td);
  std::memmove(td + out.size(), td + old, size_t(listEnd - (td + old)));
  std::memcpy(td, out.data(), out.size());
  return int32(out.size()) - old;
}

MgErr TDListShrinkStrings(UHandle *list, bool grow) {
  if (!list || !*list) return kErrArg;
  int32 words;
  std::memcpy(&words, **list, 4);
  const int64 length = int64(words) * 2;
  if (words < 0 || length + 4 > DSGetHandleSize(*list)) return kErrBadData;
  for (int32 at = 0; at < length; at += TDSize(**list + 4 + at))
    if (!Fits(**list + 4 + at, int32(length) - at, 0)) return kErrBadData;
  Bytes out(4);
  for (int32 at = 0; at < length;) {
    const TypeDesc *td = **list + 4 + at;
    Resize(td, grow, out);
    at += TDSize(td);
  }
  const int32 newWords = int32((out.size() - 4) / 2);
  std::memcpy(out.data(), &newWords, 4);
  if (MgErr err = DSSetHandleSize(*list, int32(out.size()))) return err;
  std::memcpy(**list, out.data(), out.size());
  return kErrNone;
}

int32 TDStoredFormDetect(const uInt8 *first, int32 lengthWords) {
  const int64 length = int64(lengthWords) * 2;
  if (length < 4 || length > 0x7FFFFFFF) return kMalformed;
  if (HSize(first) > length) return kMalformed;
  return Detect(first, int32(length), 0);
}

namespace {

constexpr uInt32 kOldFormVersion = 0x04002000;

void SwapWords(Bytes &bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

// Converts one descriptor of a half-swapped list and appends it, half-
// swapped, to out; *native (when given) receives it in machine order and
// the current form with 8-bit Booleans.
MgErr ConvertOne(const uInt8 *halfSwapped, int32 room, bool toOld, Bytes &out, Bytes *native) {
  const int32 size = HSize(halfSwapped);
  if (size < 4 || size > room) return kErrArg;
  Bytes stored(halfSwapped, halfSwapped + size);
  SwapWords(stored);
  Bytes current;
  if (toOld) {
    current = stored;
  } else {
    if (!Fits(stored.data(), size, 0, Order{true})) return kErrArg;
    Resize(stored.data(), true, current, Order{true});
  }
  if (TDValidate(current.data(), int32(current.size()), true) != kErrNone) return kErrArg;
  Bytes machine = current;
  if (TDStandardizeFlat(machine.data(), 0, kCurrentTDVersion)) return kErrArg;
  TDSetBooleanCode(machine.data(), TypeCode::Boolean);
  if (native) *native = machine;
  Bytes result = machine;
  if (toOld) TDSetBooleanCode(result.data(), TypeCode::boolU16Code);
  if (TDStandardizeFlat(result.data(), 1, kCurrentTDVersion)) return kErrArg;
  if (toOld) {
    Bytes shrunk;
    Resize(result.data(), false, shrunk, Order{true});
    result.swap(shrunk);
  }
  SwapWords(result);
  out.insert(out.end(), result.begin(), result.end());
  return kErrNone;
}

// Re-flattens the first type's default data from one layout to the other.
MgErr ConvertDefaults(const Bytes &td, UHandle defaults, bool toOld, UHandle *out) {
  const int32 size = DataSize(td.data());
  std::vector<uInt8> value(size_t(size) + 1, 0);
  MgErr err = InflateDefData(td.data(), value.data());
  if (!err) {
    MemInputBuf source(*defaults, DSGetHandleSize(defaults));
    ZRDataReader reader(&source, toOld ? kFlattenVersion : kOldFormVersion, 0, &kBigEndianizer);
    reader.ReadData(td.data(), value.data(), 1);
    err = reader.Error();
  }
  if (!err) {
    ZRDataWriter writer(nullptr, toOld ? kOldFormVersion : kFlattenVersion, &kBigEndianizer);
    const int32 flat = writer.FlatSize(td.data(), value.data());
    err = writer.Error();
    if (!err && !(*out = DSNewHandle(size_t(flat)))) err = kErrMemFull;
    if (!err) {
      StaticOutputBuf sink(**out, flat);
      writer.SetSink(&sink);
      writer.WriteData(td.data(), value.data(), 1);
      err = writer.Error();
    }
  }
  DeflateData(td.data(), value.data(), value.data() + size);
  return err;
}

}  // namespace

MgErr TDStoredFormConvert(UHandle list, UHandle *outList, UHandle defaults, UHandle *outDefaults, bool toOld) {
  if (!outList) return kErrArg;
  *outList = nullptr;
  if (outDefaults) *outDefaults = nullptr;
  if (defaults && !list) return kErrArg;
  int32 words = 0;
  if (list) {
    if (DSGetHandleSize(list) < 4) return kErrArg;
    std::memcpy(&words, *list, 4);
    if (words < 0 || int64(words) * 2 + 4 > DSGetHandleSize(list)) return kErrArg;
  }
  const int32 form = list && words > 0 ? TDStoredFormDetect(*list + 4, words) : kUndecided;
  if (form == kMalformed || (toOld && form == kOld) || (!toOld && form == kCurrent)) return kErrArg;
  if (form == kUndecided) {
    if (list && DSCopyHandle(outList, list) != kErrNone) return kErrMemFull;
    if (defaults && outDefaults && DSCopyHandle(outDefaults, defaults) != kErrNone) {
      DSDisposeHandle(*outList);
      *outList = nullptr;
      return kErrMemFull;
    }
    return kErrNone;
  }
  Bytes out(4), first;
  const int32 length = words * 2;
  for (int32 at = 0; at < length;) {
    const uInt8 *td = *list + 4 + at;
    if (MgErr err = ConvertOne(td, length - at, toOld, out, at == 0 ? &first : nullptr)) return err;
    at += HSize(td);
  }
  const int32 newWords = int32((out.size() - 4) / 2);
  std::memcpy(out.data(), &newWords, 4);
  UHandle converted = nullptr;
  if (DSNewHandleFromPtr(out.data(), &converted, int32(out.size())) != kErrNone) return kErrMemFull;
  if (defaults && outDefaults) {
    if (MgErr err = ConvertDefaults(first, defaults, toOld, outDefaults)) {
      DSDisposeHandle(converted);
      return err;
    }
  }
  *outList = converted;
  return kErrNone;
}
