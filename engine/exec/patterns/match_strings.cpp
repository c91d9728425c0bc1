// Prefix matching of a string against a list of strings or a true/false
// pair.
#include <cstring>

#include "zr/patterns.h"
#include "zr/strings.h"

namespace {

// Whether the element (NULL or empty matches at once) begins the string.
bool IsPrefix(const uInt8 *prefix, int32 prefixLength, const uInt8 *bytes, int32 length) {
  if (!prefix || prefixLength <= 0) return true;
  return prefixLength <= length && std::memcmp(prefix, bytes, size_t(prefixLength)) == 0;
}

}  // namespace

// Array order decides, not length: with "a" before "ab", the text "abc" gives index 0 and the rest
// "bc".
MgErr MatchFirstString(int32 length, const uInt8 *bytes, const StringArrayView *strings, int32 *index,
                       uintptr_t rest) {
  if (!bytes || length < 0) length = 0;
  *index = -1;
  int32 skip = 0;
  for (int32 i = 0; strings && strings->elements && i < strings->count; ++i) {
    LStrHandle element;
    std::memcpy(&element, strings->elements + int64(i) * strings->stride, sizeof element);
    // A null handle counts as an empty string, which matches any text, so elements after it are
    // never reached.
    const int32 elementLength = element && *element ? LStrLen(*element) : 0;
    if (IsPrefix(elementLength ? LStrBuf(*element) : nullptr, elementLength, bytes, length)) {
      *index = i;
      skip = elementLength;
      break;
    }
  }
  // Without a match skip is still 0, so the whole string goes to rest and index stays -1.
  return PutPiece(PieceOutputFromArg(rest), bytes + skip, length - skip);
}

// The true string is tested first and wins when both match. Selection is 0 for the false string
// and for no match alike; after no match rest gets the whole string.
MgErr MatchTrueFalseString(int32 length, const uInt8 *bytes, int32 trueLength, const uInt8 *trueBytes,
                           int32 falseLength, const uInt8 *falseBytes, uInt8 *selection, uintptr_t rest) {
  if (!bytes || length < 0) length = 0;
  int32 skip = 0;
  *selection = 0;
  if (IsPrefix(trueBytes, trueLength, bytes, length)) {
    *selection = 1;
    // A null or empty string matches without using up bytes, and a negative length must not move
    // the start backwards.
    skip = trueBytes && trueLength > 0 ? trueLength : 0;
  } else if (IsPrefix(falseBytes, falseLength, bytes, length)) {
    skip = falseBytes && falseLength > 0 ? falseLength : 0;
  }
  return PutPiece(PieceOutputFromArg(rest), bytes + skip, length - skip);
}
