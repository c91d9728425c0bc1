// The engine's global allocation operators: memory from the pool's plain
// allocation. A refused request runs the C++ run time's new-handler, which
// the engine installs at load and which throws the standard allocation
// failure; the operators are visible to the whole process so that every
// block is freed by the allocator that made it.
#include <new>

#include "platform/memory/pool.h"

#define ZR_PROCESS_WIDE __attribute__((visibility("default")))

namespace {
[[noreturn]] void ThrowAllocationFailure() { throw std::bad_alloc(); }

struct NewHandlerInstaller {
  NewHandlerInstaller() { std::set_new_handler(ThrowAllocationFailure); }
} gNewHandlerInstaller;

void *Allocate(std::size_t n) {
  for (;;) {
    if (void *block = platform::PoolAllocPlain(n ? n : 1)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void *AllocateOrNull(std::size_t n) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
}  // namespace

ZR_PROCESS_WIDE void *operator new(std::size_t n) { return Allocate(n); }
ZR_PROCESS_WIDE void *operator new[](std::size_t n) { return Allocate(n); }
ZR_PROCESS_WIDE void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return AllocateOrNull(n); }
ZR_PROCESS_WIDE void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { return AllocateOrNull(n); }
ZR_PROCESS_WIDE void operator delete(void *p) noexcept { platform::PoolFree(p); }
ZR_PROCESS_WIDE void operator delete[](void *p) noexcept { platform::PoolFree(p); }
ZR_PROCESS_WIDE void operator delete(void *p, std::size_t) noexcept { platform::PoolFree(p); }
ZR_PROCESS_WIDE void operator delete[](void *p, std::size_t) noexcept { platform::PoolFree(p); }
ZR_PROCESS_WIDE void operator delete(void *p, const std::nothrow_t &) noexcept { platform::PoolFree(p); }
ZR_PROCESS_WIDE void operator delete[](void *p, const std::nothrow_t &) noexcept { platform::PoolFree(p); }
