// Re-prefixing a unit label: when a value is shown with an SI prefix, the
// prefix moves into the label's first factor ("V" shown at 1e-3 becomes
// "mV"). Only a first factor that is a plain symbol with exponent 1 can
// take a prefix.
#include <cstring>

#include "exec/units/units_internal.h"

namespace {

constexpr int32 kUnitKilogram = 4;
constexpr int32 kUnitGram = 9;
constexpr int32 kPrefixKilo = 13;
constexpr int32 kNoGramPrefix = 53;

// Whether the factor's exponent, if one follows at p, is 1.
bool ExponentIsOne(const uInt8 *p, const uInt8 *end) {
  while (p < end && IsUnitBlank(*p)) ++p;
  if (p == end || *p != '^') return true;
  ++p;
  if (p < end && *p == '+') ++p;
  while (p < end && *p == '0') ++p;
  return p < end && *p == '1' && (p + 1 == end || !(p[1] >= '0' && p[1] <= '9'));
}

// The token for symbol with the prefix, with a '-' between them when they
// would otherwise read as another unit ("m" and "in" read as "min").
int32 PrefixedToken(int32 prefix, const char *symbol, int32 unit, uInt8 *token) {
  int32 n = 0;
  const char *prefixText = kUnitPrefixes[prefix].text;
  std::memcpy(token, prefixText, std::strlen(prefixText));
  n += int32(std::strlen(prefixText));
  const int32 symbolStart = n;
  std::memcpy(token + n, symbol, std::strlen(symbol));
  n += int32(std::strlen(symbol));
  if (prefix == 0 || (prefix == kPrefixKilo && unit == kUnitGram)) return n;
  const UnitSymbolMatch match = UnitMatchSymbol(token, token + n);
  if (match.unit == unit && match.prefix == prefix) return n;
  std::memmove(token + symbolStart + 1, token + symbolStart, size_t(n - symbolStart));
  token[symbolStart] = '-';
  return n + 1;
}

}  // namespace

int32 UnitLabelRePrefix(PStr label, int32 exponent) {
  const int32 wanted = UnitPrefixIndexOf(exponent);
  if (wanted < 0) return 1;
  const uInt8 *text = label + 1, *end = text + label[0];
  const uInt8 *start = text;
  while (start < end && IsUnitBlank(*start)) ++start;
  if (start == end || *start == '*' || *start == '+' || *start == '-' || *start == '/') return 1;
  const UnitSymbolMatch match = UnitMatchSymbol(start, end);
  if (match.unit < 0 || !ExponentIsOne(start + match.length, end)) return 1;
  if (match.unit >= kUnitBaseCount) {
    const UnitRecord *derived = UnitDerivedRecord(match.unit);
    if (!derived || derived->factors.count == 0) return 1;
  }
  int32 prefix = wanted, unit = match.unit;
  if (match.unit == kUnitKilogram) {
    if (match.prefix) return 1;
    if (exponent == 0) return 0;
    prefix = UnitPrefixIndexOf(exponent + 3);
    if (prefix < 0) return kNoGramPrefix;
    unit = kUnitGram;
  } else if (match.prefix == wanted) {
    return 0;
  }
  uInt8 token[16];
  const int32 tokenLength = PrefixedToken(prefix, kUnitTable[unit].symbol, unit, token);
  const int32 before = int32(start - text), after = int32(end - (start + match.length));
  if (before + tokenLength + after > 255) return 1;
  uInt8 result[255];
  std::memcpy(result, text, size_t(before));
  std::memcpy(result + before, token, size_t(tokenLength));
  std::memcpy(result + before + tokenLength, start + match.length, size_t(after));
  label[0] = uInt8(before + tokenLength + after);
  std::memcpy(label + 1, result, label[0]);
  return 0;
}
