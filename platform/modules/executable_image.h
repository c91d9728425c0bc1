// Where a program file's executable image ends. Whatever lies behind it
// (an application's VI library and its trailer) is no part of the program.
#pragma once

#include <cstdint>

namespace platform {
// The end of the 32-bit ELF image in the named file: the furthest byte
// its headers, segments and sections occupy. *size gets the file's length.
// False when the file cannot be read or is no 32-bit ELF file.
[[nodiscard]] bool ExecutableImageEnd(const char *file, int64_t *end, int64_t *size);
}  // namespace platform
