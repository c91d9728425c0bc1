// The two stored forms of descriptor lists. The old form has 16-bit
// Booleans (0x20) and String, Path, 0x33 and DAQChannel descriptors
// without their i32 bound (a name then starts at offset 4); the current
// form has 8-bit Booleans (0x21) and the bound word (-1 when converted).
//
// Lists are stored big-endian and read here in half-swapped order (every
// 16-bit word exchanged), so size words and type words read as machine
// words while the bytes of names come in exchanged pairs. A type word
// {code, flags} reads as flags in the low byte and code in the high byte.
#include <cstring>
#include <vector>

#include "zr/om_id.h"
#include "zr/td_rewrite.h"

namespace {

using Bytes = std::vector<uInt8>;

bool IsBoundedString(uInt8 code) {
  return code == TypeCode::String || code == TypeCode::Path || code == TypeCode::String2 ||
         code == TypeCode::DAQChannel;
}

// Calls visit(child) for the descriptors nested in a native descriptor
// through the containers the stored-form code walks.
template <typename Visit>
void ForEachNested(const TypeDesc *td, Visit visit) {
  switch (TDCode(td)) {
    case TypeCode::Array:
      visit(TDPArrayElement(td));
      break;
    case TypeCode::Cluster:
    case TypeCode::UnionType: {
      const TypeDesc *e = td + 6;
      for (int32 i = 0, n = TDGetU16(td, 4); i < n; ++i, e = TDPNext(e)) visit(e);
      break;
    }
    case TypeCode::OptionalType:
      if (TDGetU16(td, 4)) visit(td + 6);
      break;
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
      visit(td + 4);
      break;
    case TypeCode::Refnum:
      if (TDGetU16(td, 4) == kRefKindCarried) visit(td + 6);
      break;
    case TypeCode::FunctionType: {
      const TypeDesc *e = TDFirstTerminal(td);
      for (int32 i = 0, n = TDGetU16(td, 4); i < n; ++i, e = TDPNext(e)) visit(e);
      break;
    }
    case TypeCode::NamedType:
      visit(TDNamedInner(td));
      break;
    default:
      break;
  }
}

// Rebuilds a native descriptor with every string's bound word removed
// (shrink) or inserted as -1 (grow); enclosing sizes follow.
void Resize(const TypeDesc *td, bool grow, Bytes &out) {
  const size_t at = out.size();
  const uInt8 code = TDCode(td);
  const int32 size = TDSize(td);
  if (IsBoundedString(code)) {
    out.insert(out.end(), td, td + 4);
    if (grow) {
      const int32 bound = kBoundVariable;
      out.insert(out.end(), reinterpret_cast<const uInt8 *>(&bound), reinterpret_cast<const uInt8 *>(&bound) + 4);
      out.insert(out.end(), td + 4, td + size);
    } else if (size >= 8) {
      out.insert(out.end(), td + 8, td + size);
    }
  } else {
    // Copy the bytes between nested descriptors as they are.
    const TypeDesc *from = td;
    ForEachNested(td, [&](const TypeDesc *child) {
      out.insert(out.end(), from, child);
      Resize(child, grow, out);
      from = TDPNext(child);
    });
    out.insert(out.end(), from, td + size);
  }
  const size_t n = out.size() - at;
  const uInt16 word = n > 0xFFFF ? 0xFFFF : uInt16(n);
  std::memcpy(out.data() + at, &word, 2);
}

// Half-swapped reading.
int32 HSize(const uInt8 *p) { return p[0] | p[1] << 8; }
uInt8 HCode(const uInt8 *p) { return p[3]; }
uInt8 HFlags(const uInt8 *p) { return p[2]; }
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

// Whether a native descriptor in either form, and every descriptor nested
// in it, lies inside room bytes: the check the old form allows, whose
// strings have no bound for TDValidate to read.
bool Fits(const TypeDesc *td, int32 room, int32 depth) {
  if (depth > kTDMaxDepth || room < 4) return false;
  const int32 size = TDSize(td);
  if (size < 4 || size > room) return false;
  auto children = [&](int32 at, int32 n) {
    for (int32 i = 0; i < n; ++i) {
      if (at + 4 > size || !Fits(td + at, size - at, depth + 1)) return false;
      at += TDSize(td + at);
    }
    return true;
  };
  switch (TDCode(td)) {
    case TypeCode::Array:
      return size >= 6 && 6 + 4 * TDGetU16(td, 4) < size && children(6 + 4 * TDGetU16(td, 4), 1);
    case TypeCode::Cluster:
    case TypeCode::UnionType:
      return size >= 6 && children(6, TDGetU16(td, 4));
    case TypeCode::OptionalType:
      return size >= 6 && children(6, TDGetU16(td, 4) ? 1 : 0);
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
      return children(4, 1);
    case TypeCode::Refnum:
      return size >= 6 && (TDGetU16(td, 4) != kRefKindCarried || children(6, 1));
    case TypeCode::FunctionType:
      return size >= 8 && 8 + 2 * TDGetU16(td, 4) <= size && children(8 + 2 * TDGetU16(td, 4), TDGetU16(td, 4));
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
