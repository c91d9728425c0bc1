// The notifier thread: registrations in a table indexed by descriptor
// under a mutex, and one epoll set in which each watched socket is armed
// one-shot (EPOLLONESHOT) for what is turned on. The kernel disarms a
// socket when it reports it; the thread then takes the reported kinds off
// and arms the socket again only for kinds still on. A socket with kinds
// kept is armed edge-triggered (EPOLLET) instead and never disarmed: the
// kernel reports it on each change to readable or writable. An eventfd in
// the set ends the thread.
//
// Readiness maps to notifications as a socket select with one-shot
// re-enabling would report it: EPOLLIN is accept for a listener and read
// otherwise, EPOLLOUT is connect while a connect is awaited and write
// otherwise. EPOLLERR and EPOLLHUP, which epoll reports whatever was
// asked, fire every notification that is on, so that a dead socket is
// reported once and then left alone.
//
// After each report the thread stays awake for a short while, looking
// again without sleeping, so that readiness that follows soon (the reply
// to a request a callback sent) needs no wake-up of it.
#include "platform/net/socket_notifier.h"

#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/socket.h"
#include "platform/time/clock.h"

namespace platform {
namespace {
struct Registration {
  uint32_t token;
  unsigned on;
  unsigned kept;  // read and write kept watched (edge-triggered)
  bool used;
  bool watched;  // in the epoll set (added on the first notification turned on)
};

struct Note {
  uint32_t token;
  unsigned notes;
  int error;
};

struct Notifier {
  std::mutex mutex;
  std::vector<Registration> table;  // by descriptor
  std::thread thread;
  SockNoteProc proc = nullptr;
  int epoll = -1;
  int stopEvent = -1;
  bool stop = false;
};
// Never destroyed: a process may end with the thread still running.
Notifier &gNotifier = *new Notifier;

// The epoll data of a socket: its token and descriptor, so that a report
// for a socket removed since (and its number maybe reused) is recognised.
constexpr uint64_t kStopMark = ~uint64_t(0);
uint64_t Mark(int fd, uint32_t token) { return (uint64_t(token) << 32) | uint32_t(fd); }

Registration *Find(int fd) {
  if (fd < 0 || size_t(fd) >= gNotifier.table.size() || !gNotifier.table[size_t(fd)].used) return nullptr;
  return &gNotifier.table[size_t(fd)];
}

uint32_t EpollEvents(const Registration &r) {
  const unsigned watched = r.on | r.kept;
  uint32_t events = r.kept ? EPOLLET : EPOLLONESHOT;
  if (watched & (kSockNoteRead | kSockNoteAccept)) events |= EPOLLIN;
  if (watched & (kSockNoteWrite | kSockNoteConnect)) events |= EPOLLOUT;
  return events;
}

// Arms the socket for what is on and kept in its registration (mutex
// held).
bool Arm(int fd, Registration &r) {
  epoll_event ev{};
  ev.events = EpollEvents(r);
  ev.data.u64 = Mark(fd, r.token);
  SockCountCall(kSockCallWatch);
  if (epoll_ctl(gNotifier.epoll, r.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &ev) < 0) return false;
  r.watched = true;
  return true;
}

// What fired for a registration; one-shot kinds are turned off in it.
unsigned TakeNotes(Registration &r, uint32_t revents) {
  const unsigned watched = r.on | r.kept;
  const bool broken = revents & (EPOLLERR | EPOLLHUP);
  unsigned notes = 0;
  if (broken) {
    notes = watched;
  } else {
    if (revents & EPOLLIN)
      notes |= watched & ((watched & kSockNoteAccept) ? kSockNoteAccept : kSockNoteRead);
    if (revents & EPOLLOUT)
      notes |= watched & ((watched & kSockNoteConnect) ? kSockNoteConnect : kSockNoteWrite);
  }
  r.on &= ~notes;
  return notes;
}

// How long the thread keeps looking for readiness without sleeping after
// it last reported some. The answer to what a callback just sent or asked
// for (a request's reply, the next request of a peer) mostly comes within
// a loopback round trip or two; the thread that is still awake then
// reports it without being woken, which saves a thread wake-up on each
// such exchange. It costs the thread's processor for that long at most
// after each report, and nothing while the sockets are quiet.
constexpr int64_t kAwakeNanos = 100000;

void Loop() {
  constexpr int kBatch = 64;
  epoll_event ready[kBatch];
  std::vector<Note> notes;
  notes.reserve(kBatch);
  int64_t awakeUntil = 0;  // 0: sleep until the next readiness
  for (;;) {
    const int n = epoll_wait(gNotifier.epoll, ready, kBatch, awakeUntil ? 0 : -1);
    if (n < 0 && errno != EINTR) return;  // the set is gone
    if (n <= 0) {
      // Nothing yet (or a signal): the thread sleeps once its time awake
      // is over. The stop comes as readiness of its eventfd. Meanwhile it
      // lets any other thread that waits for this processor run first, so
      // that on a busy machine looking again takes no time from the work
      // it waits for.
      if (awakeUntil && MonotonicNanoseconds() >= awakeUntil) awakeUntil = 0;
      if (awakeUntil) sched_yield();
      continue;
    }
    notes.clear();
    {
      std::lock_guard<std::mutex> lock(gNotifier.mutex);
      if (gNotifier.stop) return;
      for (int i = 0; i < n; ++i) {
        const uint64_t mark = ready[i].data.u64;
        if (mark == kStopMark) continue;
        const int fd = int(uint32_t(mark));
        Registration *r = Find(fd);
        // A socket removed (and maybe its number reused) since the report
        // is skipped.
        if (!r || Mark(fd, r->token) != mark) continue;
        const unsigned fired = TakeNotes(*r, ready[i].events);
        // A one-shot report disarmed the socket for every kind: kinds
        // still on are armed again (a failure leaves them to the next
        // enable). Kept kinds stay armed.
        if (r->on && !r->kept) (void)Arm(fd, *r);
        if (!fired) continue;
        const bool wantError = (ready[i].events & EPOLLERR) || (fired & kSockNoteConnect);
        notes.push_back(Note{r->token, fired, wantError ? SockPendingError(fd) : 0});
      }
    }
    for (const Note &note : notes) gNotifier.proc(note.token, note.notes, note.error);
    awakeUntil = MonotonicNanoseconds() + kAwakeNanos;
  }
}

void CloseDescriptors() {
  if (gNotifier.epoll >= 0) close(gNotifier.epoll);
  if (gNotifier.stopEvent >= 0) close(gNotifier.stopEvent);
  gNotifier.epoll = gNotifier.stopEvent = -1;
}
}  // namespace

bool SockNotifierStart(SockNoteProc proc) {
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  if (gNotifier.thread.joinable()) return true;
  gNotifier.epoll = epoll_create1(EPOLL_CLOEXEC);
  gNotifier.stopEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kStopMark;
  if (gNotifier.epoll < 0 || gNotifier.stopEvent < 0 ||
      epoll_ctl(gNotifier.epoll, EPOLL_CTL_ADD, gNotifier.stopEvent, &ev) < 0) {
    CloseDescriptors();
    return false;
  }
  gNotifier.proc = proc;
  gNotifier.stop = false;
  try {
    gNotifier.thread = std::thread(Loop);
  } catch (...) {
    CloseDescriptors();
    return false;
  }
  return true;
}

void SockNotifierStop() {
  {
    std::lock_guard<std::mutex> lock(gNotifier.mutex);
    if (!gNotifier.thread.joinable()) return;
    gNotifier.stop = true;
    const uint64_t one = 1;
    (void)!write(gNotifier.stopEvent, &one, sizeof one);
  }
  gNotifier.thread.join();
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  gNotifier.table.clear();
  CloseDescriptors();
}

bool SockNotifyAdd(int fd, uint32_t token, unsigned on) {
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  if (!gNotifier.thread.joinable() || fd < 0) return false;
  try {
    if (size_t(fd) >= gNotifier.table.size()) gNotifier.table.resize(size_t(fd) + 1);
  } catch (...) {
    return false;
  }
  Registration &r = gNotifier.table[size_t(fd)];
  // A descriptor still registered under an earlier socket leaves the set.
  if (r.used && r.watched) epoll_ctl(gNotifier.epoll, EPOLL_CTL_DEL, fd, nullptr);
  r = Registration{token, on, 0, true, false};
  if (on && !Arm(fd, r)) {
    r = Registration{};
    return false;
  }
  return true;
}

void SockNotifyRemove(int fd) {
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  Registration *r = Find(fd);
  if (!r) return;
  if (r->watched) epoll_ctl(gNotifier.epoll, EPOLL_CTL_DEL, fd, nullptr);
  *r = Registration{};
}

bool SockNotifyEnable(int fd, unsigned on) {
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  Registration *r = Find(fd);
  if (!r) return false;
  if (((r->on | r->kept) & on) == on) return true;
  const unsigned had = r->on;
  r->on |= on;
  if (Arm(fd, *r)) return true;
  r->on = had;
  return false;
}

bool SockNotifyToken(int fd, uint32_t *token) {
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  const Registration *r = Find(fd);
  if (!r) return false;
  *token = r->token;
  return true;
}

bool SockNotifyKeep(int fd, unsigned kinds) {
  kinds &= kSockNoteRead | kSockNoteWrite;
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  Registration *r = Find(fd);
  if (!r) return false;
  if ((r->kept & kinds) == kinds) return true;
  const unsigned had = r->kept;
  r->kept |= kinds;
  if (Arm(fd, *r)) return true;
  r->kept = had;
  return false;
}
}  // namespace platform
