// Reading one unit symbol, with or without an SI prefix, at a cursor.
#include <cstring>

#include "exec/units/units_internal.h"

namespace {

bool EndsToken(uInt8 c) { return c == ' ' || c == '\t' || c == '/' || c == '^'; }

// The table index of the symbol that is exactly the bytes, or -1.
int32 SymbolIndex(const uInt8 *text, int32 length) {
  for (int32 i = 0; i < kUnitTableCount; ++i) {
    const char *symbol = kUnitTable[i].symbol;
    if (int32(std::strlen(symbol)) == length && std::memcmp(symbol, text, size_t(length)) == 0) return i;
  }
  return -1;
}

}  // namespace

UnitSymbolMatch UnitMatchSymbol(const uInt8 *text, const uInt8 *end) {
  const uInt8 *tokenEnd = text;
  while (tokenEnd < end && !EndsToken(*tokenEnd)) ++tokenEnd;
  const int32 length = int32(tokenEnd - text);
  UnitSymbolMatch match = {SymbolIndex(text, length), 0, length};
  if (match.unit >= 0 || length == 0) return match;
  for (int32 prefix = kUnitPrefixCount; prefix >= 1; --prefix) {
    const int32 prefixLength = int32(std::strlen(kUnitPrefixes[prefix].text));
    if (prefixLength >= length || std::memcmp(text, kUnitPrefixes[prefix].text, size_t(prefixLength)) != 0)
      continue;
    int32 at = prefixLength;
    if (text[at] == '-' && at + 1 < length) ++at;
    const int32 unit = SymbolIndex(text + at, length - at);
    if (unit >= 0) return {unit, prefix, length};
  }
  return match;
}
