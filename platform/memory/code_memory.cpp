// Two views of one anonymous memory file.
#include "platform/memory/code_memory.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {
// CodeMemoryCreate maps one file twice, so bytes stored through the writable view appear in the
// other; CodeMemoryFinish then changes the protection of that second view alone, and
// CodeMemoryRelease unmaps both.
bool CodeMemoryCreate(size_t size, CodeMemory *memory) {
  *memory = CodeMemory{};
  const long page = sysconf(_SC_PAGESIZE);
  // Rounds up to whole pages: 5000 bytes with 4096-byte pages become 8192. Zero, or a size whose
  // sum wraps, gives 0 and is refused.
  const size_t rounded = (size + size_t(page) - 1) / size_t(page) * size_t(page);
  if (!rounded) return false;
  const int fd = memfd_create("zrcode", MFD_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ftruncate(fd, off_t(rounded)) == 0;
  void *w = ok ? mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  void *x = w != MAP_FAILED ? mmap(nullptr, rounded, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  // The mappings keep the file's memory alive without the descriptor.
  close(fd);
  if (w == MAP_FAILED || x == MAP_FAILED) {
    if (w != MAP_FAILED) munmap(w, rounded);
    return false;
  }
  memory->writable = static_cast<unsigned char *>(w);
  memory->executable = static_cast<unsigned char *>(x);
  memory->size = rounded;
  return true;
}

bool CodeMemoryFinish(CodeMemory *memory, int *osError) {
  if (mprotect(memory->executable, memory->size, PROT_READ | PROT_EXEC) == 0) return true;
  if (osError) *osError = errno;
  return false;
}

void CodeMemoryRelease(CodeMemory *memory) {
  // After a failed create both views are null and nothing is unmapped.
  if (memory->writable) munmap(memory->writable, memory->size);
  if (memory->executable) munmap(memory->executable, memory->size);
  *memory = CodeMemory{};
}
}  // namespace platform
