// Message sources: one small table of registrations in the order they were
// made, each with the thread that made it. A thread with few registrations
// keeps a copy of its own, read without the lock while the table's
// generation is the one the copy was made at. Readiness is polled without
// waiting and without the table lock, leaving out the sources that know
// they are not ready; handlers run without it too, so they may add or
// remove sources (their own included).
#include "platform/threads/message_sources.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/threads/os_thread.h"

namespace platform {
namespace {
constexpr int kMaxSources = 64;

struct Source {
  ReadySource key;
  uint32_t thread;
  MessageHandler handler;
  void *context;
  MaybeReady maybeReady;  // null: polled always
};

thread_local const QueueWatch *tQueueWatch;

// Taken last: nothing else is locked under it, so callers may hold their own.
std::mutex gLock;
// Ids grow with every registration, so the table is in the order of its ids.
Source gSources[kMaxSources];
int gCount;
uint32_t gLastId;
// Moves on, under gLock, with every registration and removal: a thread
// whose copy of its own sources was made at the current generation reads
// it without the lock.
std::atomic<uint32_t> gGeneration{1};

// The sources a thread copies for itself when it has at most this many.
constexpr int kCopiedSources = 4;

// What the calling thread knows of its own sources. Only its own
// registrations give it sources: it counts them as it makes them, and its
// next look at the table corrects the count after removals, another
// thread's included.
struct ThreadSources {
  int count;           // 0: it surely has none
  uint32_t lastTaken;  // the id of the one taken last: the next search starts after it
  uint32_t copiedAt;   // the generation the copy was made at; 0: none made
  Source copy[kCopiedSources];
};
thread_local ThreadSources tOwn;

constexpr short kReady = POLLIN | POLLHUP | POLLERR;

// Copies the calling thread's registrations into out, in table order, and
// answers how many there are.
int OwnSources(Source *out) {
  if (tOwn.count == 0) return 0;
  if (tOwn.copiedAt == gGeneration.load(std::memory_order_acquire)) {
    std::copy_n(tOwn.copy, tOwn.count, out);
    return tOwn.count;
  }
  const uint32_t self = OsThreadId();
  std::lock_guard<std::mutex> hold(gLock);
  int n = 0;
  for (int i = 0; i < gCount; ++i)
    if (gSources[i].thread == self) out[n++] = gSources[i];
  tOwn.count = n;
  tOwn.copiedAt = 0;
  if (n <= kCopiedSources) {
    std::copy_n(out, n, tOwn.copy);
    tOwn.copiedAt = gGeneration.load(std::memory_order_relaxed);
  }
  return n;
}

// Under gLock, after the table changed.
void NextGeneration() {
  uint32_t next = gGeneration.load(std::memory_order_relaxed) + 1;
  if (next == 0) next = 1;  // 0 marks a thread that made no copy
  gGeneration.store(next, std::memory_order_release);
}
}  // namespace

void SetThreadQueueWatch(const QueueWatch *watch) { tQueueWatch = watch; }

const QueueWatch *ThreadQueueWatch() { return tQueueWatch; }

bool AddMessageSource(int fd, MessageHandler handler, void *context, MaybeReady maybeReady) {
  if (fd < 0 || !handler) return false;
  const uint32_t self = OsThreadId();
  std::lock_guard<std::mutex> hold(gLock);
  if (gCount == kMaxSources) return false;
  if (++gLastId == 0) ++gLastId;  // 0 names no registration
  gSources[gCount++] = {{fd, gLastId}, self, handler, context, maybeReady};
  NextGeneration();
  ++tOwn.count;
  return true;
}

void RemoveMessageSource(int fd) {
  std::lock_guard<std::mutex> hold(gLock);
  for (int i = 0; i < gCount; ++i) {
    if (gSources[i].key.fd == fd) {
      std::copy(gSources + i + 1, gSources + gCount, gSources + i);
      --gCount;
      NextGeneration();
      return;
    }
  }
}

bool MayHaveMessageSources() { return tOwn.count != 0; }

int CollectMessageFds(struct pollfd *out, int capacity) {
  Source own[kMaxSources];
  const int n = std::min(OwnSources(own), capacity);
  for (int i = 0; i < n; ++i) out[i] = {own[i].key.fd, POLLIN, 0};
  return n;
}

bool FindReadySource(bool take, ReadySource *out) {
  Source own[kMaxSources];
  const int registered = OwnSources(own);
  // The sources that may be ready, in table order.
  ReadySource polled[kMaxSources];
  pollfd fds[kMaxSources];
  int count = 0;
  for (int i = 0; i < registered; ++i) {
    if (own[i].maybeReady && !own[i].maybeReady(own[i].context)) continue;
    polled[count] = own[i].key;
    fds[count++] = {own[i].key.fd, POLLIN, 0};
  }
  if (count == 0) return false;
  int ready;
  do {
    ready = poll(fds, nfds_t(count), 0);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  // The first ready one after the one taken last, else the first ready one.
  int chosen = -1;
  for (int i = 0; i < count; ++i) {
    if (!(fds[i].revents & kReady)) continue;
    if (chosen < 0) chosen = i;
    if (polled[i].id > tOwn.lastTaken) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) return false;
  *out = polled[chosen];
  if (take) tOwn.lastTaken = polled[chosen].id;
  return true;
}

bool RunMessageSource(const ReadySource &source) {
  const uint32_t self = OsThreadId();
  MessageHandler handler = nullptr;
  void *context = nullptr;
  {
    std::lock_guard<std::mutex> hold(gLock);
    for (int i = 0; i < gCount; ++i) {
      const Source &s = gSources[i];
      if (s.key.id == source.id && s.key.fd == source.fd && s.thread == self) {
        handler = s.handler;
        context = s.context;
        break;
      }
    }
  }
  if (!handler) return false;
  handler(source.fd, context);
  return true;
}
}  // namespace platform
