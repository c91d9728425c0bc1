// Moving text between the engine's text accessor and the scratch strings
// the format and time code builds its texts in.
#pragma once

#include <string_view>

#include "zr/sub_string.h"

inline std::string_view TextOf(const ZRSubString &s) {
  return s.Data() ? std::string_view(reinterpret_cast<const char *>(s.Data()), size_t(s.Length()))
                  : std::string_view();
}

inline ZRStrSpan SpanOf(std::string_view text) { return ZRStrSpan(text.data(), int32(text.size())); }

// Replaces the text of *out, or appends to it.
[[nodiscard]] inline MgErr PutText(ZRSubString *out, std::string_view text, bool append) {
  return append ? out->Append(text.data(), int32(text.size())) : out->Set(text.data(), int32(text.size()));
}
