// The largest allocation while watching, from the sanitizer's hooks.
#include "tests/support/largest_allocation.h"

#include <atomic>

// The weak declaration lets a build without the sanitizer link: the address is then null, which
// Watched tests before calling.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                                         void (*)(const volatile void *)) __attribute__((weak));

namespace largest_allocation {
namespace {
std::atomic<bool> gWatching{false};
std::atomic<size_t> gLargest{0};

void NoteAllocation(const volatile void *, size_t size) {
  if (!gWatching.load()) return;
  size_t seen = gLargest.load();
  // A failed exchange reloads seen, so the loop ends once another thread has stored a size at
  // least as large.
  while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
  }
}
void NoteFree(const volatile void *) {}
}  // namespace

bool Watched() {
  static const bool installed =
      __sanitizer_install_malloc_and_free_hooks && __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
  return installed;
}

void Start() {
  // Cleared before watching begins, or a size noted at once would be lost.
  gLargest = 0;
  gWatching = true;
}

size_t Stop() {
  gWatching = false;
  return gLargest.load();
}
}  // namespace largest_allocation
