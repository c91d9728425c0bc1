// The unit table, the SI prefixes and the reading of one unit symbol,
// shared by the parser, the label writers and re-prefixing.
#pragma once

#include "zr/units.h"

struct UnitEntry {
  const char *symbol;
  const char *definition;  // NULL for a base unit
};

constexpr int32 kUnitTableCount = 104;
extern const UnitEntry kUnitTable[kUnitTableCount];

struct UnitPrefix {
  const char *text;
  int32 exponent;
};
// By prefix index; index 0 is no prefix.
extern const UnitPrefix kUnitPrefixes[kUnitPrefixCount + 1];

// The prefix index of a prefix exponent, or -1 when none has it.
int32 UnitPrefixIndexOf(int32 exponent);

// The parsed record of a derived unit (index kUnitBaseCount and up), or
// NULL while the table is not built up to it.
const UnitRecord *UnitDerivedRecord(int32 index);

// One symbol token read at a cursor: the table index of its unit and the
// index of its prefix. The token runs up to the end, a blank, a TAB, '/'
// or '^'.
struct UnitSymbolMatch {
  int32 unit;    // table index, -1 when nothing matched
  int32 prefix;  // prefix index, 0 without one
  int32 length;  // bytes of the token
};
// A whole table symbol first, otherwise a prefix (tried from "Y" down to
// "y"), an optional '-' and a symbol.
UnitSymbolMatch UnitMatchSymbol(const uInt8 *text, const uInt8 *end);
