// Numbers and times as text beyond the number-to-text service: the
// number-to-string primitives of VIs, significant digits and hidden
// trailing zeros of conversion specs, absolute times (time stamps) and
// relative times (durations in seconds) to text and back.
#pragma once

#include "zr/strings.h"
#include "zr/sub_string.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// ---- Routine-table entries -----------------------------------------------
// Each replaces *output (created when NULL) and returns 0, or 2 when the
// text cannot be stored.

// 592, 593: upper-case hexadecimal or octal digits of the value taken as
// unsigned (sourceWidth 1: its low 8 bits, 2: low 16 bits, other: all 32),
// left-padded with '0' to width.
MgErr NumberToHexadecimalString(int16 width, int32 value, LStrHandle *output, int32 sourceWidth);
MgErr NumberToOctalString(int16 width, int32 value, LStrHandle *output, int32 sourceWidth);
// 588, 589: decimal text, left-padded with spaces to width.
MgErr NumberToDecimalString(int16 width, int32 value, LStrHandle *output);
MgErr NumberToUnsignedDecimalString(int16 width, uInt32 value, LStrHandle *output);
// 590, 591, 594: exponent form with precision fraction digits, fixed form
// with precision fraction digits, engineering form; the engine's decimal
// point when localized is set, else '.'; left-padded with spaces.
MgErr NumberToExponentialString(int16 width, int16 precision, uInt8 localized, LStrHandle *output, int32 typeCode,
                                const void *value);
MgErr NumberToFractionalString(int16 width, int16 precision, uInt8 localized, LStrHandle *output, int32 typeCode,
                               const void *value);
MgErr NumberToEngineeringString(int16 width, int16 precision, uInt8 localized, LStrHandle *output, int32 typeCode,
                                const void *value);
// 563: the time (timeType 1-14: seconds of that numeric type; 0x54: a
// time stamp) written by the time format (NULL: "%c") into *output. 0, 1
// for a bad time type, or the formatter's error.
MgErr FormatDateTimeString(LStrHandle format, int16 timeType, const void *time, LStrHandle *output);

// ---- Significant digits and hidden zeros ---------------------------------

// Writes the value (numeric type typeCode, 1-14) under the numeric format
// code and precision into buffer (size bytes, at least 64), applying the
// significant-digits ('_') and hide-trailing-zeros ('#') rules; returns
// the length. *siExponent (may be NULL) serves the SI form as in
// NumToTextCore.
int32 FormatNumberWithSpec(const void *value, int32 typeCode, int32 code, int32 precision, char *buffer, int32 size,
                           uInt8 separator, int32 *siExponent, bool sigDigits, bool hideZeros);

// Rewrite a conversion spec (text such as "%_3f") for one value of the
// type: significant digits into a plain precision; the precision lowered
// past the trailing zeros the value would show; g into e or f.
void SigFigFormat(ZRSubString *spec, const TypeDesc *td, const void *value);
void HideTrailingZerosFormat(ZRSubString *spec, const TypeDesc *td, const void *value);
void GFormatChoose(ZRSubString *spec, const TypeDesc *td, const void *value);

// The largest number of significant digits a numeric type (1-14) carries.
int32 SigDigitsForType(int32 typeCode);

// ---- Times ---------------------------------------------------------------

// The time (seconds of a real numeric type, or a time stamp) by the time
// format into *out (emptied first unless append): 0 or 1. Non-finite
// seconds are written as a number.
[[nodiscard]] MgErr AbsTimeToText(const ZRSubString &format, const TypeDesc *td, const void *value, ZRSubString *out,
                                  bool append);
// A duration in seconds by a relative format of the codes W, D, H, M, S
// and u: 0 or 1.
[[nodiscard]] MgErr RelTimeToText(const ZRSubString &format, const TypeDesc *td, const void *value, ZRSubString *out,
                                  bool append);
// Reads a time from text at *offset (advanced by what was used) into the
// output of the type: 0, or 1 when the text or the type does not fit.
[[nodiscard]] MgErr TextToAbsTime(const ZRSubString &format, const ZRSubString &text, int32 *offset,
                                  const TypeDesc *td, void *out);
[[nodiscard]] MgErr TextToRelTime(const ZRSubString &format, const ZRSubString &text, int32 *offset,
                                  const TypeDesc *td, void *out);
