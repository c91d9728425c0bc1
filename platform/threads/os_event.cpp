// Auto-reset events over a futex word, with an eventfd for waits that
// watch several events, the waiting thread's message sources or its
// message queue. The eventfd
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
//
// The waiter a set wakes may close the event at once (a lock's waiter that
// takes the lock and disposes of it), while the setter still reads the
// counts and writes the eventfd. So a set counts itself in setting before
// it swaps the word and uncounts itself after its last look at the event,
// and a close waits until no set is under way.
#include "platform/threads/os_event.h"

#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "platform/threads/futex.h"
#include "platform/time/clock.h"
#include "platform/threads/message_sources.h"

namespace platform {
struct OsEvent {
  int32_t signalled;  // the futex word
  int32_t sleepers;   // waiters in a futex wait on the word
  int32_t pollers;    // waiters polling fd
  int fd;             // an eventfd, written on a set while pollers are counted; -1 until a poller needs it
  int32_t setting;    // sets under way, which a close waits for
};

namespace {
// The most events one wait watches (callers pass one or two) and the most
// message sources a thread registers.
constexpr int kMaxWaitEvents = 8;
constexpr int kMaxMessageFds = 64;

void Count(int32_t *counter, int32_t delta) { __atomic_add_fetch(counter, delta, __ATOMIC_SEQ_CST); }

// Takes the event's signal; false when it has none.
bool TryTake(OsEvent *event) {
  return __atomic_load_n(&event->signalled, __ATOMIC_SEQ_CST) != 0 &&
         __atomic_exchange_n(&event->signalled, 0, __ATOMIC_SEQ_CST) != 0;
}

// A time-out on the tick clock: its deadline, and how long one sleep may
// last before the clock is looked at again. A clock installed by a test
// moves without waking anyone, so sleeps then last a millisecond at most.
struct Deadline {
  bool unlimited;
  uint32_t at;

  // An unlimited wait never looks at the clock.
  static Deadline In(int timeoutMs) {
    if (timeoutMs < 0) return Deadline{true, 0};
    return Deadline{false, TickCount() + uint32_t(timeoutMs)};
  }
  // Ticks left, 0 when passed; -1 when unlimited.
  int Left() const {
    if (unlimited) return -1;
    const int32_t left = int32_t(at - TickCount());
    return left > 0 ? int(left) : 0;
  }
};

// How long the next sleep lasts: at most wait ticks (-1: no limit), cut to
// a millisecond under a test's clock when it has a limit.
int SleepLength(int wait) {
  if (wait < 0 || !TickSourceReplaced()) return wait;
  return wait > 1 ? 1 : wait;
}

WaitResult WaitOne(OsEvent *event, int timeoutMs) {
  const Deadline deadline = Deadline::In(timeoutMs);
  for (;;) {
    if (TryTake(event)) return WaitResult::kSignalled;
    const int wait = deadline.Left();
    if (wait == 0) return WaitResult::kTimeout;
    Count(&event->sleepers, 1);
    FutexWait(&event->signalled, 0, SleepLength(wait));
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

// Takes the signal of the first signalled event of the caller's; true when
// one had it.
bool TakeAny(OsEvent *const *events, int count, int *which) {
  for (int i = 0; i < count; ++i)
    if (TryTake(events[i])) {
      if (which) *which = i;
      return true;
    }
  return false;
}

// What ends a wait on the thread's own queue: a message arrived, or a timer
// is due. Returns the ticks until the next timer otherwise (-1: none).
int QueueTicks(const QueueWatch *queue, bool *ready) {
  *ready = false;
  if (!queue) return -1;
  if (TryTake(queue->arrived)) {
    *ready = true;
    return 0;
  }
  const int32_t due = queue->ticksUntilReady(queue->context);
  if (due == 0) *ready = true;
  return due;
}

// Polls the caller's events, the thread's queue event (when queue is
// given) and the calling thread's message sources (with watchMessages).
WaitResult PollMany(OsEvent *const *events, int count, const QueueWatch *queue, int timeoutMs, bool watchMessages,
                    int *which) {
  pollfd fds[kMaxWaitEvents + 1 + kMaxMessageFds];
  OsEvent *polled[kMaxWaitEvents + 1];
  for (int i = 0; i < count; ++i) polled[i] = events[i];
  const int eventCount = count + (queue ? 1 : 0);
  if (queue) polled[count] = queue->arrived;
  for (int i = 0; i < eventCount; ++i) {
    const int fd = PollFd(polled[i]);
    if (fd < 0) return WaitResult::kFailed;
    fds[i] = pollfd{fd, POLLIN, 0};
  }
  int total = eventCount;
  if (watchMessages) total += CollectMessageFds(fds + eventCount, kMaxMessageFds);
  if (total == 0 && timeoutMs < 0) return WaitResult::kFailed;  // would never return

  const Deadline deadline = Deadline::In(timeoutMs);
  for (;;) {
    if (TakeAny(events, count, which)) return WaitResult::kSignalled;
    bool queueReady;
    const int due = QueueTicks(queue, &queueReady);
    if (queueReady) return WaitResult::kMessage;
    const int left = deadline.Left();
    if (left == 0) return WaitResult::kTimeout;
    const int wait = due >= 0 && (left < 0 || due < left) ? due : left;
    for (int i = 0; i < total; ++i) fds[i].revents = 0;
    const int ready = poll(fds, nfds_t(total), SleepLength(wait));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return WaitResult::kFailed;
    }
    if (ready == 0) continue;  // the deadline or a timer: looked at above
    for (int i = 0; i < eventCount; ++i) {
      if (fds[i].revents & (POLLERR | POLLNVAL)) return WaitResult::kFailed;
      if (fds[i].revents & POLLIN) Drain(polled[i]);
    }
    if (TakeAny(events, count, which)) return WaitResult::kSignalled;
    for (int i = eventCount; i < total; ++i)
      if (fds[i].revents) return WaitResult::kMessage;
    // Every signal was taken by another waiter, or the queue's is looked
    // at on the next round: wait on.
  }
}
}  // namespace

OsEvent *OsEventCreate(bool signalled) {
  OsEvent *event = new (std::nothrow) OsEvent{signalled ? 1 : 0, 0, 0, -1, 0};
  if (!event) errno = ENOMEM;
  return event;
}

bool OsEventClose(OsEvent *event) {
  if (!event) return false;
  while (__atomic_load_n(&event->setting, __ATOMIC_ACQUIRE) != 0) sched_yield();
  const bool ok = event->fd < 0 || close(event->fd) == 0;
  delete event;
  return ok;
}

namespace {
// OsEventSet's work, counted in setting by the caller.
bool Set(OsEvent *event) {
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
}  // namespace

bool OsEventSet(OsEvent *event) {
  if (!event) return false;
  Count(&event->setting, 1);
  const bool ok = Set(event);
  __atomic_sub_fetch(&event->setting, 1, __ATOMIC_RELEASE);
  return ok;
}

bool OsEventTake(OsEvent *event) { return event && TryTake(event); }

WaitResult OsWaitAny(OsEvent *const *events, int count, int timeoutMs, bool watchMessages, int *which) {
  if (count < 0 || count > kMaxWaitEvents) return WaitResult::kFailed;
  for (int i = 0; i < count; ++i)
    if (!events[i]) return WaitResult::kFailed;
  if (count == 1 && !watchMessages) {
    const WaitResult r = WaitOne(events[0], timeoutMs);
    if (r == WaitResult::kSignalled && which) *which = 0;
    return r;
  }
  const QueueWatch *queue = watchMessages ? ThreadQueueWatch() : nullptr;
  for (int i = 0; i < count; ++i) Count(&events[i]->pollers, 1);
  if (queue) Count(&queue->arrived->pollers, 1);
  const WaitResult r = PollMany(events, count, queue, timeoutMs, watchMessages, which);
  if (queue) Count(&queue->arrived->pollers, -1);
  for (int i = 0; i < count; ++i) Count(&events[i]->pollers, -1);
  return r;
}

WaitResult OsWaitQueue(bool watchSources) {
  const QueueWatch *queue = ThreadQueueWatch();
  if (!queue) return WaitResult::kFailed;
  Count(&queue->arrived->pollers, 1);
  const WaitResult r = PollMany(nullptr, 0, queue, -1, watchSources, nullptr);
  Count(&queue->arrived->pollers, -1);
  return r;
}
}  // namespace platform
