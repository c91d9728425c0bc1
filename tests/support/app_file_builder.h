// Writes an application file: the launcher's bytes, the application's VI
// library appended to them, and the 16-byte trailer {"APPB", version,
// flags, offset of the library} with every word big-endian.
#pragma once

#include <cstdint>

#include "tests/support/rsrc_builder.h"

// Trailer flags: bit 0 marks a built application.
constexpr uint32_t kAppBuilt = 1;

Bytes BuildAppFile(const Bytes &launcher, const Bytes &library, uint32_t flags = kAppBuilt, uint32_t version = 4);
