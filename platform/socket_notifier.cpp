// The notifier thread: registrations in a table under a mutex, one poll
// over an eventfd (which a change of the table writes to, so the thread
// rebuilds its poll set) and every socket with a notification turned on.
//
// Readiness maps to notifications as a socket select with one-shot
// re-enabling would report it: POLLIN is accept for a listener and read
// otherwise, POLLOUT is connect while a connect is awaited and write
// otherwise, POLLRDHUP is close. POLLERR and POLLHUP, which poll reports
// whatever was asked, fire every notification that is on, so that a dead
// socket is reported once and then leaves the poll set.
#include "platform/socket_notifier.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/socket.h"

namespace platform {
namespace {
struct Registration {
  int fd;
  uint32_t token;
  unsigned on;
};

struct Note {
  uint32_t token;
  unsigned notes;
  int error;
};

struct Notifier {
  std::mutex mutex;
  std::vector<Registration> table;
  std::thread thread;
  SockNoteProc proc = nullptr;
  int wake = -1;
  bool stop = false;
};
// Never destroyed: a process may end with the thread still running.
Notifier &gNotifier = *new Notifier;

void Wake() {
  const uint64_t one = 1;
  (void)!write(gNotifier.wake, &one, sizeof one);
}

Registration *Find(int fd) {
  for (Registration &r : gNotifier.table)
    if (r.fd == fd) return &r;
  return nullptr;
}

short PollEvents(unsigned on) {
  short events = 0;
  if (on & (kSockNoteRead | kSockNoteAccept)) events |= POLLIN;
  if (on & (kSockNoteWrite | kSockNoteConnect)) events |= POLLOUT;
  if (on & kSockNoteClose) events |= POLLRDHUP;
  return events;
}

// What fired for a registration, turned off in it.
unsigned TakeNotes(Registration &r, short revents) {
  const bool broken = revents & (POLLERR | POLLHUP);
  unsigned notes = 0;
  if (broken) {
    notes = r.on;
  } else {
    if (revents & POLLIN) notes |= r.on & ((r.on & kSockNoteAccept) ? kSockNoteAccept : kSockNoteRead);
    if (revents & POLLOUT) notes |= r.on & ((r.on & kSockNoteConnect) ? kSockNoteConnect : kSockNoteWrite);
    if (revents & POLLRDHUP) notes |= r.on & kSockNoteClose;
  }
  r.on &= ~notes;
  return notes;
}

void Loop() {
  std::vector<pollfd> fds;
  std::vector<uint32_t> tokens;
  std::vector<Note> notes;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(gNotifier.mutex);
      if (gNotifier.stop) return;
      fds.assign(1, pollfd{gNotifier.wake, POLLIN, 0});
      tokens.assign(1, 0);
      for (const Registration &r : gNotifier.table) {
        const short events = PollEvents(r.on);
        if (!events) continue;
        fds.push_back(pollfd{r.fd, events, 0});
        tokens.push_back(r.token);
      }
    }
    if (poll(fds.data(), fds.size(), -1) <= 0) continue;
    if (fds[0].revents) {
      uint64_t value;
      (void)!read(gNotifier.wake, &value, sizeof value);
    }
    notes.clear();
    {
      std::lock_guard<std::mutex> lock(gNotifier.mutex);
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        Registration *r = Find(fds[i].fd);
        // A socket removed (and maybe its number reused) since the poll
        // set was built is skipped; the next round sees it afresh.
        if (!r || r->token != tokens[i]) continue;
        const unsigned fired = TakeNotes(*r, fds[i].revents);
        if (!fired) continue;
        const bool wantError = (fds[i].revents & POLLERR) || (fired & kSockNoteConnect);
        notes.push_back(Note{r->token, fired, wantError ? SockPendingError(r->fd) : 0});
      }
    }
    for (const Note &n : notes) gNotifier.proc(n.token, n.notes, n.error);
  }
}
}  // namespace

bool SockNotifierStart(SockNoteProc proc) {
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  if (gNotifier.thread.joinable()) return true;
  gNotifier.wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (gNotifier.wake < 0) return false;
  gNotifier.proc = proc;
  gNotifier.stop = false;
  try {
    gNotifier.thread = std::thread(Loop);
  } catch (...) {
    close(gNotifier.wake);
    gNotifier.wake = -1;
    return false;
  }
  return true;
}

void SockNotifierStop() {
  {
    std::lock_guard<std::mutex> lock(gNotifier.mutex);
    if (!gNotifier.thread.joinable()) return;
    gNotifier.stop = true;
    Wake();
  }
  gNotifier.thread.join();
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  gNotifier.table.clear();
  close(gNotifier.wake);
  gNotifier.wake = -1;
}

bool SockNotifyAdd(int fd, uint32_t token, unsigned on) {
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  if (!gNotifier.thread.joinable()) return false;
  try {
    if (Registration *r = Find(fd))
      *r = Registration{fd, token, on};
    else
      gNotifier.table.push_back(Registration{fd, token, on});
  } catch (...) {
    return false;
  }
  Wake();
  return true;
}

void SockNotifyRemove(int fd) {
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  for (size_t i = 0; i < gNotifier.table.size(); ++i) {
    if (gNotifier.table[i].fd != fd) continue;
    gNotifier.table[i] = gNotifier.table.back();
    gNotifier.table.pop_back();
    Wake();
    return;
  }
}

void SockNotifyEnable(int fd, unsigned on) {
  std::lock_guard<std::mutex> lock(gNotifier.mutex);
  Registration *r = Find(fd);
  if (!r || (r->on & on) == on) return;
  r->on |= on;
  Wake();
}
}  // namespace platform
