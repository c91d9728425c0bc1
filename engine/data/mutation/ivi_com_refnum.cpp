// IVI COM refnums (kinds 10 and 15) moved their class name: older versions
// stored {kind, type-library name, class name}, the current layout is
// {kind, class name, u16 offset of the type-library name, type-library
// name}, so that the class name sits where every other one-string refnum
// has its string. Both strings are Pascal strings padded to even; whatever
// follows them (the descriptor's own name) moves along.
#include <cstring>

#include "data/mutation/mutation_internal.h"
#include "zr/debug.h"
#include "zr/type_mutation.h"

namespace {

// Offsets of the two strings and of their end, in the layout the
// descriptor is in now; false when they do not fit its size.
struct IviStrings {
  int32 classAt, libraryAt, end;
};

bool Locate(const TypeDesc *td, int32 size, bool current, IviStrings *s) {
  auto padded = [&](int32 at, int32 *next) {
    if (at >= size) return false;
    *next = at + PStrPaddedSize(td + at);
    return *next <= size;
  };
  if (!current) {
    s->libraryAt = 6;
    return padded(s->libraryAt, &s->classAt) && padded(s->classAt, &s->end);
  }
  s->classAt = 6;
  int32 word;
  if (!padded(s->classAt, &word) || word + 2 > size) return false;
  s->libraryAt = word + 2;
  if (TDGetU16(td, word) != s->libraryAt) {
    DPrintf("MutateIviComRefNum error: corrupt TD");
    return false;
  }
  return padded(s->libraryAt, &s->end);
}

}  // namespace

MgErr IviComSizeChange(const TypeDesc *td, int32 size, bool reverse, int32 *change) {
  *change = 0;
  IviStrings s;
  if (!Locate(td, size, reverse, &s)) {
    DPrintf("MutateIVICOMRefNum error: corrupted TD");
    return kErrArg;
  }
  *change = reverse ? -2 : 2;
  return kErrNone;
}

MgErr MutateIVICOMRefNum(TypeDesc *td, UPtr *end, int32 reverse, int32 *sizeChange) {
  if (sizeChange) *sizeChange = 0;
  if (!td || !end || !*end || !sizeChange || *end - td < 6) return kErrArg;
  const int32 size = TDSize(td);
  const uInt16 kind = TDGetU16(td, 4);
  if (TDCode(td) != TypeCode::Refnum || (kind != 10 && kind != 15) || size % 2 || size > *end - td) {
    DPrintf("MutateIVICOMRefNum");
    return kErrArg;
  }
  int32 change;
  if (MgErr err = IviComSizeChange(td, size, reverse, &change)) return err;
  DPrintf(reverse ? "Mutating IVI COM refnum (to previous)" : "Mutating IVI Com refnum (from previous)");

  IviStrings s;
  (void)Locate(td, size, reverse, &s);  // checked above
  uInt8 className[256], library[256];
  const int32 classSize = PStrPaddedSize(td + s.classAt), librarySize = PStrPaddedSize(td + s.libraryAt);
  std::memcpy(className, td + s.classAt, size_t(classSize));
  std::memcpy(library, td + s.libraryAt, size_t(librarySize));
  // The tail, and the bytes after the descriptor, move by the change.
  uInt8 *tail = td + s.end;
  std::memmove(tail + change, tail, size_t(*end - tail));
  *end += change;
  std::memcpy(td + 6, reverse ? library : className, size_t(reverse ? librarySize : classSize));
  if (reverse) {
    std::memcpy(td + 6 + librarySize, className, size_t(classSize));
  } else {
    TDPutU16(td, 6 + classSize, uInt16(8 + classSize));
    std::memcpy(td + 8 + classSize, library, size_t(librarySize));
  }
  TDPutU16(td, 0, uInt16(size + change));
  *sizeChange = change;
  return kErrNone;
}
