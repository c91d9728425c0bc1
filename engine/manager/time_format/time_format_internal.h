// Private declarations of the time-text files: the sub-format parsers and
// the helpers they share.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "zr/sub_string.h"
#include "zr/time_format_parser.h"
#include "zr/time.h"
#include "zr/types.h"

// Appends literal text to a format, doubling each '%' so that it stays
// literal when the format is tokenised again.
void AppendFormatLiteral(std::string *format, std::string_view literal);

// Appends '%S' and the fraction code of the digit count ('%S%3u').
void AppendSecondsWithFraction(std::string *format, int32 digits);

// Internals of the time manager: the C library's calendar record, and
// seams for its tests.

// The C library's calendar record of local calendar fields.
tm TmFromLocalFields(const LocalTimeFields &f);

// Replaces the clock behind MilliSecs (NULL restores the monotonic clock),
// so that tests can drive time across the wrap of the 32-bit count.
typedef uInt32 (*MilliSecsSource)(void);
void MilliSecsSetSource(MilliSecsSource source);
