// Physical units of floating-point and complex values (type codes 0x19 to
// 0x1E). A unit type descriptor carries only the exponents of the base
// units; values are held in base units, and a text such as "km/s" or
// "degF" names a unit of some dimension with a scale and an offset:
//   base value = scale x (value + offset),  value = base / scale - offset.
//
// The table of 104 named units is built once at engine start and only read
// afterwards. Every parse writes into a record its caller owns, so texts can
// be parsed on any thread at once.
#pragma once

#include "zr/objheap.h"
#include "zr/strings.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// A factor: the code names a base unit (0 "rad" .. 8 "cd") in bits 0-9 with
// an SI prefix index (0 none, 1 "y" .. 20 "Y") in bits 10-14, or one of the
// user bases "$1" .. "$9" as -1 .. -9; code 9 is the invalid unit, shown
// as "??".
struct UnitFactor {
  int16 code;
  int16 exponent;
};
static_assert(sizeof(UnitFactor) == 4);

constexpr int16 kUnitInvalidCode = 9;
constexpr int32 kUnitBaseCount = 9;
constexpr int32 kUnitPrefixCount = 20;
// Room for every base unit and every user base once.
constexpr int32 kUnitMaxFactors = 18;
// The prefix-exponent output when the text gives no usable prefix.
constexpr int32 kUnitNoPrefix = 100;

// Factors sorted by code, none with exponent 0: the block a unit type
// descriptor carries after its type word. Two units have the same
// dimension exactly when their blocks are equal.
struct UnitFactors {
  int16 count;
  UnitFactor factor[kUnitMaxFactors];
};

// A parsed unit. Plain: no factors, offset 0, scale 1.
struct UnitRecord {
  double offset;
  double scale;
  UnitFactors factors;
};

// Parser error codes.
enum : int32 {
  kUnitErrOffsetPower = 1,      // a unit with an offset raised to a power
  kUnitErrNumber = 2,           // a number was expected
  kUnitErrEnded = 3,            // the text ended where a factor or number was expected
  kUnitErrExponent = 4,         // '^' without an exponent, or one beyond 16 bits
  kUnitErrSymbol = 5,           // unknown symbol, doubled '/', prefix not allowed
  kUnitErrUserBase = 6,         // "$" not followed by 1 .. 9
  kUnitErrDefinitionOnly = 7,   // scale or offset operator outside a definition
};

// Builds and releases the unit table (engine start and shutdown). Parsing
// a text that names a derived unit needs the table.
void UnitTableInit(void);
void UnitTableDispose(void);

// Parses the text from *cursor to end into *out: 0, or an error code with
// *cursor left at the error. definitions allows the scale and offset
// operators of the table's own definitions. *prefixExponent (may be NULL)
// receives the exponent of the first factor's prefix (0 without one) when
// that factor is not a divisor, has exponent 1 and the text is no
// definition; otherwise kUnitNoPrefix.
[[nodiscard]] int32 UnitParse(const uInt8 **cursor, const uInt8 *end, UnitRecord *out, Bool32 definitions,
                              int32 *prefixExponent);

// The factor block of a unit type descriptor (names skipped): 1, or 0 when
// td is no unit type or its block does not fit its size, is not sorted or
// holds more than kUnitMaxFactors factors.
[[nodiscard]] Bool32 UnitFactorsOfType(const TypeDesc *td, UnitFactors *out);
Bool32 UnitFactorsEqual(const UnitFactors *a, const UnitFactors *b);

// The display text of a base-unit combination: the first derived unit of
// the table with exactly these factors, offset 0 and scale 1 ("Hz" for
// s^-1), otherwise the factors in code order separated by spaces, each with
// "^" and its exponent when that is not 1 ("s^-1 m"). The text goes to
// *text (a Pascal string, cut at 255 bytes) when text is not NULL; the
// result is the text's whole length.
int32 UnitBaseLabel(const UnitFactors *factors, PStr text);
// The base-unit label of a value type into *text: empty when the type
// carries no unit. 1 when it does.
Bool32 UnitLabelOfType(const TypeDesc *td, PStr text);

// For the format engine: parses a unit text and checks that it has the
// base units of the value type. 1 with *offset and *scale set; otherwise 0
// with both 0. *prefixExponent (may be NULL) as UnitParse gives it.
Bool32 UnitTextToFactor(ConstPStr unitText, double *offset, double *scale, const TypeDesc *valueType,
                        int32 *prefixExponent);

// The conversion applied to one value of the numeric type in the low 4
// bits of typeCode: direction nonzero converts to base units. Doubles are
// converted directly, other types through double (complex double for
// complex types) with ConvertNum's rounding and clamping.
void UnitApplyScaleOffset(const void *source, Bool32 direction, void *dest, int32 typeCode, double offset,
                          double scale);

// A unit label's text (length bytes) as a Pascal string in out: a text
// longer than 255 bytes is replaced by item 1 of string list 11190 of the
// engine's resources (empty without it). 1 when it was replaced, and the
// label should then show the replacement too.
Bool32 UnitLabelFitText(const uInt8 *text, int32 length, PStr out);

// Checks a unit label's text (a Pascal string, changed in place): every
// '?' is removed and the text parsed; on an error a '?' is inserted at the
// error position when the text stays within 255 bytes, and *out becomes
// the invalid unit (offset and scale 0, one factor of code 9). Returns the
// parse error, 0 when the label parses.
int32 UnitLabelCheckText(PStr label, UnitRecord *out);

// Replaces the SI prefix of a label's first factor by the prefix of
// exponent (a Pascal string in and out): 0 (also when it already has that
// prefix); 1 when exponent is no prefix exponent or the label's first
// factor cannot take a prefix; 53 for a kilogram label when grams have no
// prefix for the exponent.
[[nodiscard]] int32 UnitLabelRePrefix(PStr label, int32 exponent);

// ---------------------------------------------------------------------
// Units of front-panel controls. A control shows its value in the unit of
// its unit label, a text part: part 65 of the control or of an owner it is
// a part of; for the scales of graphs and charts (parts 18, 19 and 68)
// part 71, 72 or 73 of the graph. Panel heaps are used on the main
// thread; every parse has a record of its own.

// Finds and parses the control's unit label: the label part, or 0 when
// the control has none, its label does not parse, its value type (an
// array's element, a cluster's first element) is no unit type, or the
// label's units are not the type's. Graph scales take any unit; their
// values are doubles. Outputs (each may be NULL): the label's offset and
// scale, the value's type code, the label part's flag word and the prefix
// exponent UnitParse gives.
int32 UnitGetControlUnit(ObjHeap heap, int32 control, double *offset, double *scale, int32 *typeCode,
                         int32 *labelWord, int32 *prefixExponent);
// Whether UnitGetControlUnit finds a valid unit for the control.
Bool32 UnitsCompatible(ObjHeap heap, int32 control);
// Converts one value of the control's type between its label's unit and
// base units (direction nonzero: to base units). 1 when done; 0 when the
// control has no valid unit label (dest untouched). The second form also
// gives the label's prefix exponent.
Bool32 UnitConvertNumbers(ObjHeap heap, int32 control, const void *source, Bool32 direction, void *dest);
Bool32 UnitConvertWithPrefix(ObjHeap heap, int32 control, const void *source, Bool32 direction, void *dest,
                             int32 *prefixExponent);

// Checks a unit label (label 0: the control's) the way an edit does: '?'
// marks are removed, a parse error is marked with a '?' at its position,
// and a changed text is written back to the label. 1 when the label
// parses and, with a value type, has that type's units, without one, has
// no units. Offset and scale (may be NULL) get the label's, 0 on an error.
Bool32 UnitLabelParse(ObjHeap heap, int32 control, int32 label, double *offset, double *scale,
                      const TypeDesc *valueType);
// UnitLabelRePrefix on the control's unit label, written back when it
// changed: its result, or 1 (with a warning) for no control or the
// exponent kUnitNoPrefix.
int32 UnitLabelSetPrefix(ObjHeap heap, int32 control, int32 exponent);

// The saved label: a copy of a unit label's text and its part id and
// index, taken before the user edits the label. Saving replaces the
// previous copy. UnitSavedLabel gives it (outputs may be NULL; the text
// as UnitLabelFitText gives it): 0 when none is saved.
void UnitLabelSaveText(ObjHeap heap, int32 label);
void UnitLabelClearSaved(void);
Bool32 UnitSavedLabel(int16 *partId, int16 *partIndex, PStr text);

// Result bits of UnitLabelEdited beside the text replacement's flags.
enum : int32 {
  kUnitEditApplied = 0x10000,      // the display conversion follows the new unit
  kUnitEditTypeChange = 0x40000000,  // the control's type must change to the label's units
};
// The reaction of a control to its edited unit label. A label that does
// not parse is marked with a '?' (beep) and nothing else changes. A label
// whose units differ from those of the control's type (a plain label on a
// unit type, units on a type without them) needs a type change: the label
// is rewritten with the base-unit text of its units and the result
// carries kUnitEditTypeChange, unless the VI runs: then the edit is
// refused (beep) and the saved label (or the type's units) put back.
// Otherwise the display conversion kept in the private data of the
// control's scale (part 17) is moved from the unit of this label's saved
// text (base units without one) to the new unit and the result carries
// kUnitEditApplied. The control is
// invalidated for redraw.
int32 UnitLabelEdited(ObjHeap heap, int32 control);

// Converts one value of a referenced control (exported): 0; 1 when the
// control has no valid unit label or an argument is NULL; the reference
// resolver's error; 42 when the reference names no object any more.
ZR_EXPORT MgErr UnitConversionFromG(const uInt32 *controlRef, const void *source, int32 direction, void *dest);

// What DDOAnnexObjectRead gives: three words and a DS string handle.
struct AnnexObjectRecord {
  int32 words[3];
  LStrHandle text;
};
// Reads the object that the annex (part 66) of a data-display object of a
// front-panel heap names: its three words and its text, into *out (the
// text handle is reused or made). Without such an object the words are 0
// and the text handle is released. 0, or 2 when the text cannot be held.
[[nodiscard]] MgErr DDOAnnexObjectRead(ObjHeap heap, int32 control, AnnexObjectRecord *out);
