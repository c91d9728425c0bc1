// Private declarations of the format-string files: the grammar shared by
// the checker, the format engine, the preflight and the scan engine, and
// the helpers they share over argument types.
#pragma once

#include "zr/format_string.h"
#include "zr/types.h"

namespace fmtstr {

// One "%" conversion, its fields reset at the start of every conversion.
struct Conversion {
  bool left = false;       // '-'
  bool plus = false;       // '+'
  bool caret = false;      // '^' engineering
  bool zero = false;       // '0'
  bool hash = false;       // '#' hide trailing zeros
  bool sigDigits = false;  // '_' in place of '.'
  int32 width = 0;
  int32 precision = -1;    // -1 when unset
  bool hasUnit = false;
  uInt8 unit[256];         // Pascal string from "{...}", when hasUnit
  uInt8 letter = 0;        // lower case; '[' for a character set; 0 when missing
  bool negated = false;    // "[^...]"
  uInt8 set[32];           // members of a character set, one bit per byte
  bool InSet(uInt8 c) const { return ((set[c >> 3] >> (c & 7)) & 1) != (negated ? 1 : 0); }
};

// One element of a format string.
enum class Item {
  kEnd,
  kLiteral,    // text bytes (one character, possibly two bytes)
  kSeparator,  // a decimal-separator setting
  kConversion,
};

// Walks a format string element by element.
class FormatReader {
 public:
  // Starts with the engine's decimal point as the separator in force. A
  // scan format's conversions take the '-' flag alone: any other flag
  // character there is the conversion letter.
  FormatReader(const uInt8 *format, int32 length, bool scanning = false);
  // The next element. Literal bytes go to literal()/literalLength(), a
  // separator to separator(), a conversion to conversion().
  Item Next();
  const uInt8 *literal() const { return literal_; }
  int32 literalLength() const { return literalLength_; }
  uInt8 separator() const { return separator_; }
  const Conversion &conversion() const { return conversion_; }
  // The raw bytes of the last conversion, from its '%' (for writing it
  // literally when no argument is left).
  const uInt8 *rawStart() const { return rawStart_; }
  int32 rawLength() const { return int32(p_ - rawStart_); }
  // Whether anything but spaces, TABs and form feeds is left.
  bool OnlySpacesLeft() const;

 private:
  bool TakeSeparator();
  void TakeConversion();
  void TakeSet();
  void TakeUnit();
  uInt8 TakeByte();  // one byte or a backslash code
  int32 TakeNumber();

  const uInt8 *p_;
  const uInt8 *end_;
  const uInt8 *rawStart_ = nullptr;
  const uInt8 *literal_ = nullptr;
  int32 literalLength_ = 0;
  uInt8 decoded_ = 0;
  uInt8 separator_;
  Conversion conversion_;
  bool scanning_;
};

// Argument kinds by type code.
enum class ArgKind { kInteger, kFloat, kComplex, kEnum, kBoolean, kString, kSubString, kPath, kOther };
ArgKind KindOf(const TypeDesc *td);
// The numeric type (1-14) of an integer, float, complex or enum argument,
// a unit's bit 4 cleared.
int32 NumTypeOf(const TypeDesc *td);
bool HasUnit(const TypeDesc *td);
bool IsIntegerLetter(uInt8 letter);   // b d o u x
bool IsNumericLetter(uInt8 letter);   // b d e f g o p u x

// Enum items.
int32 EnumItemCount(const TypeDesc *td);
ConstPStr EnumItem(const TypeDesc *td, int32 index);

// The bytes of a string or substring argument.
void TextOf(const TypeDesc *td, const void *data, const uInt8 **bytes, int32 *length);

// The numeric format code of a conversion for a value of the numeric type
// (g resolved for that value); code 0 marks nothing numeric.
int32 NumericFormatCode(const Conversion &c, int32 numType, const void *value);
// The decimal exponent g decides by: floor(log10 |x|), 0 for zero.
int32 DecimalExponent(double x);

// A single value or block argument by its 0-based index.
struct ArgRef {
  const TypeDesc *td;
  void *data;
};

// Takes the next argument of a call (*taken counts those taken): false
// when none is left. A single value is the only argument.
bool NextArg(const FormatValues &values, int32 *taken, ArgRef *arg);

}  // namespace fmtstr

namespace fmtstr {

// A format string's bytes: the handle's, or for an empty one the default
// format of the arguments (built in fallback).
struct FormatText {
  const uInt8 *bytes;
  int32 length;
};
FormatText FormatOrDefault(LStrHandle format, int32 count, const FormatArgBlock *block, PStr fallback);

}  // namespace fmtstr
