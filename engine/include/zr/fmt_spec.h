// Conversion specs of display format strings, such as '%.3f', '%#x',
// '%_4g' or '%^.2e': their grammar, their text form and the default
// precision of each conversion letter.
#pragma once

#include "zr/sub_string.h"
#include "zr/types.h"

struct FmtSpec {
  uInt8 code = 'f';
  int32 leftJustify = 0;
  int32 alternate = 0;
  int32 significantDigits = 0;  // the precision came after '_' instead of '.'
  uInt8 pad = ' ';
  int32 precision = 0;  // -1 after parsing a spec without one
  int32 width = 0;
  int32 caret = 0;
  int32 plus = 0;
};

enum : int32 {
  kFmtSpecBadArgs = -10,
  kFmtSpecNoLetter = -17,
  kFmtSpecFlagTwice = -22,
  kFmtSpecNoPercent = -23,
};

// Parses one spec at *cursor (which stays where parsing stopped): 0 or a
// negative code above. The code letter is set only on success.
int32 ParseFmtSpecAt(const uInt8 **cursor, const uInt8 *end, FmtSpec *spec);
// True only when the whole text is one spec.
[[nodiscard]] bool ParseFmtSpec(const ZRSubString &text, FmtSpec *spec);
// Writes the spec as text into *out (NULL: nothing is written); false
// (output untouched) when the spec has no code or the text could not be
// stored.
bool FmtSpecToText(const FmtSpec &spec, ZRSubString *out);
// The precision a code uses when none is given.
int32 FmtDefaultPrecision(const FmtSpec &spec);
