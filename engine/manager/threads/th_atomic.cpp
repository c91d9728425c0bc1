// Interlocked operations on engine words.
//
// ThAtomicCopy64 moves a 64-bit word that other threads read or write as a
// whole. The word may be only 4-byte aligned (typed data carries no
// padding), so the 8-byte access is a locked cmpxchg8b, which is atomic at
// any alignment, rather than a plain 64-bit load or store.
#include <cstring>

#include "manager/threads/thread_internal.h"
#include "zr/thread.h"

namespace {
struct Bytes8 {
  uInt8 b[8];
};

// Compare-exchange on 8 bytes at p: returns the value that was there
// (equal to expected when the exchange happened).
uInt64 CompareExchange8(void *p, uInt64 expected, uInt64 desired) {
  __asm__ __volatile__("lock; cmpxchg8b %1"
                       : "+A"(expected), "+m"(*static_cast<Bytes8 *>(p))
                       : "b"(uInt32(desired)), "c"(uInt32(desired >> 32))
                       : "memory", "cc");
  return expected;
}
}  // namespace

Bool32 ThAtomicCmpXchg(int32 *word, int32 newValue, int32 expected) {
  return __atomic_compare_exchange_n(word, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

int32 ThAtomicXchg(int32 *word, int32 value) { return __atomic_exchange_n(word, value, __ATOMIC_SEQ_CST); }

// store 0 reads b into a, store 1 writes a into b. With a mutex, b is
// accessed as one 8-byte word (every i686 has cmpxchg8b); without one the
// two halves are copied plainly.
void ThAtomicCopy64(void *a, void *b, int32 store, ThMutex *m) {
  if (m && ThHasCompareExchange8()) {
    if (store == 0) {
      const uInt64 value = CompareExchange8(b, 0, 0);
      memcpy(a, &value, sizeof value);
    } else {
      uInt64 value;
      memcpy(&value, a, sizeof value);
      uInt64 seen = CompareExchange8(b, 0, 0);
      for (;;) {
        const uInt64 before = CompareExchange8(b, seen, value);
        if (before == seen) break;
        seen = before;
      }
    }
    return;
  }
  ThMutexAcquire(m);
  if (store == 0)
    memcpy(a, b, 8);
  else
    memcpy(b, a, 8);
  ThMutexRelease(m);
}
