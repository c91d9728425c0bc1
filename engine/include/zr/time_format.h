// Time stamps as text and text as time stamps, by a time sub-format (the
// text inside '%<...>T', see zr/time_format_parser.h), in the user's
// locale and local time.
#pragma once

#include "zr/strings.h"
#include "zr/sub_string.h"
#include "zr/time.h"
#include "zr/types.h"

// Writes the fraction of a second with digits digits after the decimal
// point (none when digits is 0 or less, at most 63), cut rather than
// rounded: the fraction is written with max(digits, minDigits) digits and
// a carry into the units gives nines. Appends to *out, or replaces it.
[[nodiscard]] MgErr AppendTimeFraction(ZRSubString *out, int32 digits, double fraction, bool append, int32 minDigits);

// Writes the stamp as local time by the sub-format; stamps before
// 1904-01-01 or past the time manager's convertible limit give the
// placeholders of the codes. 0, or the first failure (1 for a sub-format
// that does not tokenise).
[[nodiscard]] MgErr FormatAbsTime(const ZRSubString &subFormat, QJTime stamp, ZRSubString *out, bool append,
                                  int32 minFractionDigits);

// Reads a time stamp from the text at *offset by the sub-format. Fields the
// format lacks keep the values of *stamp; *offset grows by what was read.
// When a field was read and everything matched, *stamp becomes the local
// time read (kept within the time manager's range) and the result is the
// conversion's; otherwise *stamp is unchanged and the result is 1 when the
// text or the sub-format did not match, else 0.
[[nodiscard]] MgErr TextToAbsTimeCore(const ZRSubString &subFormat, const ZRSubString &text, int32 *offset,
                                      QJTime *stamp);

// The same with a format that may use 'X', 'x' and 'c' and '%3S', expanded
// first; the first error is returned.
ZR_EXPORT [[nodiscard]] MgErr TextToAbsTimeFromG(LStrHandle format, LStrHandle text, int32 *offset, QJTime *stamp);
