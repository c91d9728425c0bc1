/*
 * Runs the engine's threads on pthreads and Linux scheduling calls. A handle filled by
 * OsThreadStart is given up once, by a successful OsThreadJoin or by OsThreadDetach.
 * OsThreadSetNice takes the kernel id from OsThreadId instead, which each thread caches.
 */
#include "platform/threads/os_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <type_traits>

namespace platform {
// The header spells the handle type without including pthread.h, so a platform where the two
// differ must fail to build.
static_assert(std::is_same_v<pthread_t, OsThreadHandle>);

int OsThreadStart(OsThreadEntry entry, void *argument, size_t stackSize, OsThreadHandle *handle) {
  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc) return rc;
  pthread_attr_setstacksize(&attr, stackSize);
  rc = pthread_create(handle, &attr, entry, argument);
  pthread_attr_destroy(&attr);
  return rc;
}

OsThreadHandle OsThreadSelf() { return pthread_self(); }

bool OsThreadIsSelf(OsThreadHandle handle) { return pthread_equal(handle, pthread_self()) != 0; }

int OsThreadJoin(OsThreadHandle handle, int32_t ms) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  // The join takes an absolute deadline, so a retry after EINTR does not lengthen the wait. With
  // 1500 ms at 10.7 s, the nanoseconds reach 1200000000 and carry, giving 12.2 s.
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += long(ms % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  int rc;
  do {
    rc = pthread_clockjoin_np(handle, nullptr, CLOCK_MONOTONIC, &deadline);
  } while (rc == EINTR);
  return rc;
}

int OsThreadDetach(OsThreadHandle handle) { return pthread_detach(handle); }

namespace {
// The calling thread's id, asked of the kernel once per thread. A child of
// fork is a new thread under the same variable: it asks again.
thread_local uint32_t tThreadId;

void ForgetThreadIdInChild() { tThreadId = 0; }
}  // namespace

uint32_t OsThreadId() {
  if (tThreadId == 0) {
    // The static registers the handler once per process; without it a forked child would keep its
    // parent's cached id.
    static const bool hooked = pthread_atfork(nullptr, nullptr, ForgetThreadIdInChild) == 0;
    (void)hooked;
    tThreadId = uint32_t(gettid());
  }
  return tThreadId;
}

bool OsThreadStackBounds(uintptr_t *low, uintptr_t *high) {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
  void *start = nullptr;
  size_t size = 0;
  const bool ok = pthread_attr_getstack(&attr, &start, &size) == 0;
  pthread_attr_destroy(&attr);
  *low = reinterpret_cast<uintptr_t>(start);
  *high = *low + size;
  return ok;
}

int OsThreadSetNice(uint32_t threadId, int nice) {
  return setpriority(PRIO_PROCESS, id_t(threadId), nice) == 0 ? 0 : errno;
}

int OsThreadWaitTurnWhenWoken() {
  // SCHED_BATCH accepts only static priority 0, hence the zeroed param; pid 0 means the calling
  // thread.
  const sched_param param{};
  return sched_setscheduler(0, SCHED_BATCH, &param) == 0 ? 0 : errno;
}

void OsThreadSleep(int32_t ms) {
  if (ms <= 0) {
    sched_yield();
    return;
  }
  timespec left{ms / 1000, long(ms % 1000) * 1000000L};
  // An interrupted nanosleep writes the remaining time into left, so the next round sleeps only
  // the rest.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
}  // namespace platform
