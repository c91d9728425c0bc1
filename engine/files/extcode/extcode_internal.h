// What the files of external code share: loaded images and the libraries
// the engine answers itself.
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

// The library of that name the engine answers itself, or null.
ExtLibModule ExtBuiltInModule(const char *name);
bool ExtIsBuiltInModule(ExtLibModule module);
// A function of such a library by its exact name, or null.
void *ExtBuiltInFunction(ExtLibModule module, const char *name);
