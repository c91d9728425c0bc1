// Names for code addresses of the own process, for stack traces: the
// module (shared object or program) holding the address and, when asked,
// the function around it. Functions the module does not export are found
// in the module file's own symbol table when it still has one.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
// The module's file name without its folder and its base address; false
// when no loaded module holds the address.
bool ModuleOfAddress(const void *address, std::string *module, uintptr_t *base);
// The function holding the address (C++ names demangled) and the distance
// from its start; false when no symbol covers it.
bool FunctionOfAddress(const void *address, std::string *function, uintptr_t *offset);
}  // namespace platform
