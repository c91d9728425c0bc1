// Threads of the system, as the engine's thread layer runs them: starting
// one with a chosen stack size, waiting a bounded time for one to end,
// letting one run on unwaited, the calling thread's ids and stack, sleeping,
// and the nice value of a thread. Results are 0 or an errno value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {
// A thread's handle as the system gives it (its pthread_t), held by value.
using OsThreadHandle = unsigned long;
using OsThreadEntry = void *(*)(void *argument);

int OsThreadStart(OsThreadEntry entry, void *argument, size_t stackSize, OsThreadHandle *handle);
OsThreadHandle OsThreadSelf();
bool OsThreadIsSelf(OsThreadHandle handle);
// Waits up to ms milliseconds of the monotonic clock for the thread to end;
// once it has, its resources are gone. ETIMEDOUT when it still runs.
int OsThreadJoin(OsThreadHandle handle, int32_t ms);
// Leaves the thread to run on: its resources go when it ends.
int OsThreadDetach(OsThreadHandle handle);

// The kernel's id of the calling thread.
uint32_t OsThreadId();
// The bounds of the calling thread's stack; false when unknown.
bool OsThreadStackBounds(uintptr_t *low, uintptr_t *high);
// Sets the nice value of the thread with that kernel id.
int OsThreadSetNice(uint32_t threadId, int nice);
// The calling thread, once woken, no longer takes the processor from the
// thread running there: it waits until that thread blocks or uses up its
// time slice (the batch policy; the nice value stays). Returns 0 or errno.
int OsThreadWaitTurnWhenWoken();

// The calling thread sleeps for ms milliseconds (a signal does not cut the
// sleep short); 0 or less only yields the processor.
void OsThreadSleep(int32_t ms);
}  // namespace platform
