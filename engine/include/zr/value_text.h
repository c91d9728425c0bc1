// Texts of single values as the language's own primitives write them:
// the value formatted with a format string.
#pragma once

#include "zr/strings.h"
#include "zr/type_desc.h"

// The value formatted with the format "%s" into *out (created or
// resized): an enum as its item text (the index pinned to the last item),
// a Boolean as "TRUE" or "FALSE". 53 for other types or formats.
[[nodiscard]] MgErr FormatValueText(const TypeDesc *td, const void *data, const char *format, LStrHandle *out);
