// The main thread's message sources: a small table of descriptors with
// their handlers. Readiness is polled without waiting; handlers run without
// the table lock, so they may add or remove sources (their own included).
#include "platform/threads/message_sources.h"

#include <poll.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {
constexpr int kMaxSources = 64;

struct Source {
  int fd;
  MessageHandler handler;
  void *context;
};

thread_local const QueueWatch *tQueueWatch;

std::mutex gLock;
Source gSources[kMaxSources];
int gCount;
// Where the next dispatch starts looking, so that a busy source does not
// starve the others.
int gCursor;

constexpr short kReady = POLLIN | POLLHUP | POLLERR;

// Copies the table and polls it once without waiting. Returns the number
// of entries in the copy.
int PollSources(Source *copy, pollfd *fds) {
  int count;
  {
    std::lock_guard<std::mutex> lock(gLock);
    count = gCount;
    for (int i = 0; i < count; ++i) copy[i] = gSources[i];
  }
  for (int i = 0; i < count; ++i) fds[i] = {copy[i].fd, POLLIN, 0};
  if (count == 0) return 0;
  int ready;
  do {
    ready = poll(fds, nfds_t(count), 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 ? count : 0;
}

bool StillRegistered(const Source &s) {
  std::lock_guard<std::mutex> lock(gLock);
  for (int i = 0; i < gCount; ++i)
    if (gSources[i].fd == s.fd && gSources[i].handler == s.handler && gSources[i].context == s.context)
      return true;
  return false;
}
}  // namespace

void SetThreadQueueWatch(const QueueWatch *watch) { tQueueWatch = watch; }

const QueueWatch *ThreadQueueWatch() { return tQueueWatch; }

bool AddMessageSource(int fd, MessageHandler handler, void *context) {
  if (fd < 0 || !handler) return false;
  std::lock_guard<std::mutex> lock(gLock);
  if (gCount == kMaxSources) return false;
  gSources[gCount++] = {fd, handler, context};
  return true;
}

void RemoveMessageSource(int fd) {
  std::lock_guard<std::mutex> lock(gLock);
  for (int i = 0; i < gCount; ++i) {
    if (gSources[i].fd == fd) {
      gSources[i] = gSources[--gCount];
      return;
    }
  }
}

int CollectMessageFds(struct pollfd *out, int capacity) {
  std::lock_guard<std::mutex> lock(gLock);
  int n = 0;
  for (; n < gCount && n < capacity; ++n) out[n] = {gSources[n].fd, POLLIN, 0};
  return n;
}

int DispatchReadyMessages(int max) {
  Source copy[kMaxSources];
  pollfd fds[kMaxSources];
  const int count = PollSources(copy, fds);
  int ran = 0;
  const int start = count ? gCursor % count : 0;
  for (int k = 0; k < count && ran < max; ++k) {
    const int i = (start + k) % count;
    if (!(fds[i].revents & kReady)) continue;
    // An earlier handler of this round may have removed it.
    if (!StillRegistered(copy[i])) continue;
    copy[i].handler(copy[i].fd, copy[i].context);
    ++ran;
    gCursor = i + 1;
  }
  return ran;
}

bool MessagesPending() {
  Source copy[kMaxSources];
  pollfd fds[kMaxSources];
  const int count = PollSources(copy, fds);
  for (int i = 0; i < count; ++i)
    if (fds[i].revents & kReady) return true;
  return false;
}
}  // namespace platform
