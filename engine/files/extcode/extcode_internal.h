// What the files of external code share: loaded images.
#pragma once

#include "platform/memory/code_memory.h"
#include "zr/extcode.h"

constexpr uInt16 kExtImageMagic = 0x514D;  // "MQ"

struct ExtImage {
  platform::CodeMemory memory;
  ExtCodeHeader *header;  // in the writable view
};

bool ExtIsImage(const uInt8 *bytes, size_t size);
// Loads and relocates an image: 0, 2, 23, 74, 76 or 86.
[[nodiscard]] MgErr ExtLoadImage(const uInt8 *bytes, size_t size, void *routineTable, ExtImage *out);
