#pragma once

#include <algorithm>
#include <string>

#include "zr/types.h"

// A Pascal string of the text (at most 255 bytes of it) in a 256-byte
// buffer, so that routines that lengthen a Str255 in place may write to it.
struct PName {
  uInt8 bytes[256] = {};
  explicit PName(const std::string &text) {
    const size_t length = std::min<size_t>(text.size(), 255);
    bytes[0] = uInt8(length);
    text.copy(reinterpret_cast<char *>(bytes + 1), length);
  }
  ConstPStr p() const { return bytes; }
};
