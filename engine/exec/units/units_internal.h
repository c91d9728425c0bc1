// The unit table, the SI prefixes and the reading of one unit symbol,
// shared by the parser, the label writers and re-prefixing; the unit
// labels of controls, shared by the control routines.
#pragma once

#include "zr/objheap.h"
#include "zr/units.h"

// The blanks unit texts allow between their parts.
inline bool IsUnitBlank(uInt8 c) { return c == ' ' || c == '\t'; }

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

// ---------------------------------------------------------------------
// Unit labels of front-panel controls.

// The unit label part of a control: for a graph's or chart's scale (an
// object of class 94 or 143 that is part 18, 19 or 68 of its owner) the
// owner's part 71, 72 or 73 at the scale's own index, with *graphScale
// set; 0 for other objects of these classes. For other objects part 65,
// searched on the object and up through its owners while the object
// searched is itself a part; without one a warning and 0.
int32 UnitLabelPartOf(ObjHeap heap, int32 control, bool *graphScale);
// The type of the value a control shows: its own type, an array's element
// type, a cluster's first element (followed through nested arrays and
// clusters); NULL when the object is no data-display object or its type
// cannot be found.
const TypeDesc *UnitControlValueType(ObjHeap heap, int32 control);
// A label's text as a Pascal string: false when the part holds no text.
// A text longer than 255 bytes is replaced, in the label too (see
// UnitLabelFitText).
bool UnitReadLabelText(ObjHeap heap, int32 label, PStr text);
// Writes the Pascal string back as the label's whole text and returns the
// text replacement's flags.
int32 UnitWriteLabelText(ObjHeap heap, int32 label, ConstPStr text);
// Parses a label text (no definitions) into *out: 0 or the parse error.
int32 UnitParseLabelText(ConstPStr text, UnitRecord *out, int32 *prefixExponent);
// Whether the saved label was taken from this label part.
bool UnitSavedLabelIsOf(ObjHeap heap, int32 label);
