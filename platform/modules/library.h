// Shared libraries loaded at run time, and why a load failed.
#pragma once

#include <cstddef>
#include <string>

namespace platform {
enum class LibFailure {
  kNone,
  kMissing,      // no such file
  kWrongFormat,  // not a shared library for this processor
  kDependency,   // present, but something it needs is missing
  kUnresolved,   // present and loadable, but a name it uses is defined nowhere
  kOther,
};

// Loads the library (a name with '/' is a file, else it is searched for the
// usual way). On failure NULL, the reason and the system's message.
[[nodiscard]] void *LibOpen(const char *name, LibFailure *failure, char *message, size_t size);
void *LibSymbol(void *library, const char *name);
// The library of that name when the process has it loaded already, else
// NULL: never loads it. The name is a file name or a path.
void *LibIfLoaded(const char *name);
// The file the loaded library was read from: false when the system does
// not tell.
bool LibFile(void *library, std::string *name);
// A symbol of the process's global scope (the engine itself included).
void *LibGlobalSymbol(const char *name);
// 0, or -1 when the system refused.
int LibClose(void *library);
}  // namespace platform
