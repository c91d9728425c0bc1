// Memory for loaded code images that is never writable and executable at
// once: one block of memory seen through two mappings, a writable one for
// the loader (and for the image's header afterwards) and an executable one
// that is never writable.
#pragma once

#include <cstddef>

namespace platform {
struct CodeMemory {
  unsigned char *writable;
  unsigned char *executable;
  size_t size;
};

// A cleared block of at least size bytes, both views mapped; the
// executable view is read-only until CodeMemoryFinish.
[[nodiscard]] bool CodeMemoryCreate(size_t size, CodeMemory *memory);
// Makes the executable view readable and executable; on failure
// *osError, when given, receives the system's error number.
[[nodiscard]] bool CodeMemoryFinish(CodeMemory *memory, int *osError = nullptr);
void CodeMemoryRelease(CodeMemory *memory);
}  // namespace platform
