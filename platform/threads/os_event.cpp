// Auto-reset events over a futex word, with an eventfd for waits that
// watch several events or the main thread's message sources. The eventfd
// is made by the first such wait: most events are only ever waited on
// alone, and never need one.
//
// The word is the event's state: 1 signalled, 0 not. Setting it stores 1;
// a waiter consumes the signal by swapping the word back to 0, so several
// sets before a wait count as one signal and only one of several waiters
// passes. A waiter that finds the word 0 sleeps on the futex, counted in
// sleepers; a waiter over several events (or message sources) cannot sleep
// on a futex, so it polls the events' eventfds, counted in pollers. A set
// makes a system call only for the kind of waiter that is counted: with
// nobody waiting, setting and taking an event are atomic operations only.
//
// The setter swaps the word first and reads the counts after; a waiter
// counts itself first and looks at the word after (the futex wait looks at
// it in the kernel). With sequentially consistent operations on both sides
// either the setter sees the waiter counted, and wakes it, or the waiter
// sees the word set. An eventfd may keep a count whose signal a futex
// sleeper took: the poller it wakes finds the word 0 and polls again.
//
// A poller counts itself, then makes the eventfd when there is none yet,
// then looks at the word. A setter that read the count but still found no
// eventfd swapped the word before the eventfd was published, so the
// poller's first look finds the signal.
#include "platform/threads/os_event.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "platform/time/clock.h"
#include "platform/threads/message_sources.h"

namespace platform {
struct OsEvent {
  int32_t signalled;  // the futex word
  int32_t sleepers;   // waiters in a futex wait on the word
  int32_t pollers;    // waiters polling fd
  int fd;             // an eventfd, written on a set while pollers are counted; -1 until a poller needs it
};

namespace {
// The most events one wait watches (callers pass one or two) and the most
// message sources the main thread registers.
constexpr int kMaxWaitEvents = 8;
constexpr int kMaxMessageFds = 64;

// The time-out of FUTEX_WAIT as the futex system call takes it: two longs,
// whatever size the C library's time_t has. The time-out is relative, so
// 32-bit seconds never run out.
struct FutexTimeout {
  long seconds;
  long nanoseconds;
};

// Sleeps while *word is 0, at most timeoutMs (-1: no limit). Returns when
// woken, at once when the word is not 0, on a signal, or at the time-out.
void FutexWait(int32_t *word, int timeoutMs) {
  FutexTimeout timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, 0, timeoutMs < 0 ? nullptr : &timeout, nullptr, 0);
}

void FutexWakeOne(int32_t *word) { syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

void Count(int32_t *counter, int32_t delta) { __atomic_add_fetch(counter, delta, __ATOMIC_SEQ_CST); }

// Takes the event's signal; false when it has none.
bool TryTake(OsEvent *event) {
  return __atomic_load_n(&event->signalled, __ATOMIC_SEQ_CST) != 0 &&
         __atomic_exchange_n(&event->signalled, 0, __ATOMIC_SEQ_CST) != 0;
}

// Milliseconds left until deadline, 0 when it has passed; -1 stays -1.
int Left(int timeoutMs, int64_t deadline) {
  if (timeoutMs < 0) return -1;
  const int64_t left = deadline - MonotonicMilliseconds();
  return left > 0 ? int(left) : 0;
}

WaitResult WaitOne(OsEvent *event, int timeoutMs) {
  const int64_t deadline = timeoutMs < 0 ? 0 : MonotonicMilliseconds() + timeoutMs;
  for (;;) {
    if (TryTake(event)) return WaitResult::kSignalled;
    const int wait = Left(timeoutMs, deadline);
    if (wait == 0) return WaitResult::kTimeout;
    Count(&event->sleepers, 1);
    FutexWait(&event->signalled, wait);
    Count(&event->sleepers, -1);
  }
}

// Empties an eventfd whose count woke a poller.
void Drain(OsEvent *event) {
  uint64_t value;
  while (read(event->fd, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

// The event's eventfd, made when it has none; -1 when it cannot be made.
int PollFd(OsEvent *event) {
  int fd = __atomic_load_n(&event->fd, __ATOMIC_SEQ_CST);
  if (fd >= 0) return fd;
  const int made = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (made < 0) return -1;
  if (__atomic_compare_exchange_n(&event->fd, &fd, made, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) return made;
  close(made);  // another poller published one first
  return fd;
}

WaitResult PollMany(OsEvent *const *events, int count, int timeoutMs, bool watchMessages, int *which) {
  pollfd fds[kMaxWaitEvents + kMaxMessageFds];
  for (int i = 0; i < count; ++i) {
    const int fd = PollFd(events[i]);
    if (fd < 0) return WaitResult::kFailed;
    fds[i] = pollfd{fd, POLLIN, 0};
  }
  int total = count;
  if (watchMessages) total += CollectMessageFds(fds + count, kMaxMessageFds);
  if (total == 0 && timeoutMs < 0) return WaitResult::kFailed;  // would never return

  const int64_t deadline = timeoutMs < 0 ? 0 : MonotonicMilliseconds() + timeoutMs;
  for (;;) {
    for (int i = 0; i < count; ++i)
      if (TryTake(events[i])) {
        if (which) *which = i;
        return WaitResult::kSignalled;
      }
    for (int i = 0; i < total; ++i) fds[i].revents = 0;
    const int ready = poll(fds, nfds_t(total), Left(timeoutMs, deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return WaitResult::kFailed;
    }
    if (ready == 0) return WaitResult::kTimeout;
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents & (POLLERR | POLLNVAL)) return WaitResult::kFailed;
      if (fds[i].revents & POLLIN) Drain(events[i]);
    }
    for (int i = 0; i < count; ++i)
      if (TryTake(events[i])) {
        if (which) *which = i;
        return WaitResult::kSignalled;
      }
    for (int i = count; i < total; ++i)
      if (fds[i].revents) return WaitResult::kMessage;
    // Every signal was taken by another waiter: wait on.
  }
}
}  // namespace

OsEvent *OsEventCreate(bool signalled) {
  OsEvent *event = new (std::nothrow) OsEvent{signalled ? 1 : 0, 0, 0, -1};
  if (!event) errno = ENOMEM;
  return event;
}

bool OsEventClose(OsEvent *event) {
  if (!event) return false;
  const bool ok = event->fd < 0 || close(event->fd) == 0;
  delete event;
  return ok;
}

bool OsEventSet(OsEvent *event) {
  if (!event) return false;
  if (__atomic_exchange_n(&event->signalled, 1, __ATOMIC_SEQ_CST) != 0) return true;  // already set
  if (__atomic_load_n(&event->sleepers, __ATOMIC_SEQ_CST) > 0) FutexWakeOne(&event->signalled);
  if (__atomic_load_n(&event->pollers, __ATOMIC_SEQ_CST) > 0) {
    const int fd = __atomic_load_n(&event->fd, __ATOMIC_SEQ_CST);
    if (fd < 0) return true;  // the poller has not looked at the word yet
    const uint64_t one = 1;
    for (;;) {
      ssize_t n = write(fd, &one, sizeof one);
      if (n == ssize_t(sizeof one)) break;
      if (n < 0 && errno == EINTR) continue;
      // EAGAIN: the counter is at its limit, so pollers wake anyway.
      return n < 0 && errno == EAGAIN;
    }
  }
  return true;
}

WaitResult OsWaitAny(OsEvent *const *events, int count, int timeoutMs, bool watchMessages, int *which) {
  if (count < 0 || count > kMaxWaitEvents) return WaitResult::kFailed;
  for (int i = 0; i < count; ++i)
    if (!events[i]) return WaitResult::kFailed;
  if (count == 1 && !watchMessages) {
    const WaitResult r = WaitOne(events[0], timeoutMs);
    if (r == WaitResult::kSignalled && which) *which = 0;
    return r;
  }
  for (int i = 0; i < count; ++i) Count(&events[i]->pollers, 1);
  const WaitResult r = PollMany(events, count, timeoutMs, watchMessages, which);
  for (int i = 0; i < count; ++i) Count(&events[i]->pollers, -1);
  return r;
}
}  // namespace platform
