// The calling thread's record, read inline by the engine's hot paths (the
// execution context of the calling thread, looked up on every call from a
// foreign thread) without a call into the thread layer. ThThreadGetCurrent
// answers the same.
#pragma once

#include "zr/thread.h"

namespace thread_table {
// The thread table: slot 0 is the main thread's record, set by ThInit.
extern ThThread *gTable[kThMaxThreads];
// The calling thread's record (null for a thread the engine neither made
// nor adopted).
extern constinit thread_local ThThread *tCurrent;
}  // namespace thread_table

// The calling thread's record; null before ThInit or for a thread without
// one.
inline ThThread *ThCurrentRecord() {
  if (!__atomic_load_n(&thread_table::gTable[0], __ATOMIC_ACQUIRE)) return nullptr;
  return thread_table::tCurrent;
}
