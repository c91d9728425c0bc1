// Auto-reset events over eventfd.
//
// An event is one nonblocking eventfd. Setting it adds 1 to the counter;
// a waiter that sees the descriptor readable consumes the signal with one
// read, which returns the whole counter and resets it to 0, so several
// sets before a wait count as one signal, as with an auto-reset event.
// When several threads poll the same event, all of them wake, but only
// the one whose read succeeds passes; the others get EAGAIN and go back
// to poll with what is left of their time-out.
#include "platform/os_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "platform/clock.h"
#include "platform/message_sources.h"

namespace platform {
struct OsEvent {
  int fd;
};

namespace {
// The most events one wait watches (callers pass one or two) and the most
// message sources the main thread registers.
constexpr int kMaxWaitEvents = 8;
constexpr int kMaxMessageFds = 64;

// Takes the signal of a readable event. False when another waiter took it
// first.
bool Consume(OsEvent *event) {
  uint64_t value;
  for (;;) {
    ssize_t n = read(event->fd, &value, sizeof value);
    if (n == ssize_t(sizeof value)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}
}  // namespace

OsEvent *OsEventCreate(bool signalled) {
  int fd = eventfd(signalled ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return nullptr;
  OsEvent *event = new (std::nothrow) OsEvent{fd};
  if (!event) {
    close(fd);
    errno = ENOMEM;
  }
  return event;
}

bool OsEventClose(OsEvent *event) {
  if (!event) return false;
  bool ok = close(event->fd) == 0;
  delete event;
  return ok;
}

bool OsEventSet(OsEvent *event) {
  if (!event) return false;
  const uint64_t one = 1;
  for (;;) {
    ssize_t n = write(event->fd, &one, sizeof one);
    if (n == ssize_t(sizeof one)) return true;
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN: the counter is at its limit, so the event is signalled anyway.
    return n < 0 && errno == EAGAIN;
  }
}

WaitResult OsWaitAny(OsEvent *const *events, int count, int timeoutMs, bool watchMessages, int *which) {
  if (count < 0 || count > kMaxWaitEvents) return WaitResult::kFailed;
  pollfd fds[kMaxWaitEvents + kMaxMessageFds];
  for (int i = 0; i < count; ++i) {
    if (!events[i]) return WaitResult::kFailed;
    fds[i].fd = events[i]->fd;
    fds[i].events = POLLIN;
  }
  int total = count;
  if (watchMessages) total += CollectMessageFds(fds + count, kMaxMessageFds);
  if (total == 0 && timeoutMs < 0) return WaitResult::kFailed;  // would never return

  const int64_t deadline = timeoutMs < 0 ? 0 : MonotonicMilliseconds() + timeoutMs;
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      int64_t left = deadline - MonotonicMilliseconds();
      wait = left > 0 ? int(left) : 0;
    }
    for (int i = 0; i < total; ++i) fds[i].revents = 0;
    int ready = poll(fds, nfds_t(total), wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return WaitResult::kFailed;
    }
    if (ready == 0) return WaitResult::kTimeout;
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents & (POLLERR | POLLNVAL)) return WaitResult::kFailed;
      if ((fds[i].revents & POLLIN) && Consume(events[i])) {
        if (which) *which = i;
        return WaitResult::kSignalled;
      }
    }
    for (int i = count; i < total; ++i)
      if (fds[i].revents) return WaitResult::kMessage;
    // Every readable event was taken by another waiter: wait on.
  }
}
}  // namespace platform
