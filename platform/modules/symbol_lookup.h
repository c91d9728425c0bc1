// Stack traces of the own process: the return addresses on the calling
// thread's stack, and names for code addresses: the module (shared object
// or program) holding the address and, when asked, the function around it.
// Functions the module does not export are found in the module file's own
// symbol table when it has one; each file's table is read once per run.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
// Fills frames with up to room return addresses of the calling thread,
// innermost first (this function's own caller among the first); the number
// stored.
int StackReturnAddresses(void **frames, int room);
// The module's file name without its folder and its base address; false
// when no loaded module holds the address.
bool ModuleOfAddress(const void *address, std::string *module, uintptr_t *base);
// The function holding the address (C++ names demangled) and the distance
// from its start; false when no symbol covers it.
bool FunctionOfAddress(const void *address, std::string *function, uintptr_t *offset);
}  // namespace platform
