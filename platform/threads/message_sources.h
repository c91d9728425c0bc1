// Message sources: descriptors whose readiness counts as a message for the
// thread that registered them (the hand-over socket now, the display
// connection later). The window layer hands a ready one to that thread's
// message retrieval as WM_MESSAGESOURCE and runs its handler when the
// message is dispatched; that thread's waits which watch messages end when
// one of its sources is ready.
//
// Beside them, each thread's own message queue: a wait that watches
// messages also ends when a message arrives for the waiting thread or one
// of its timers comes due.
#pragma once

#include <poll.h>

#include <cstdint>

namespace platform {
struct OsEvent;

// The calling thread's message queue as a wait sees it: an event that other
// threads set when they queue something for it, and the ticks until the
// queue has something to look at (0 when something arrived since it was
// last looked at, or a timer is due; -1 when nothing will come by itself).
// The window layer installs it for every thread that has a queue, and
// removes it (null) when the queue goes.
struct QueueWatch {
  OsEvent *arrived;
  int32_t (*ticksUntilReady)(void *context);
  void *context;
};
void SetThreadQueueWatch(const QueueWatch *watch);
const QueueWatch *ThreadQueueWatch();

using MessageHandler = void (*)(int fd, void *context);
// Answers false when the source's descriptor is surely not readable, known
// without a system call; true when it may be, and the descriptor is polled.
using MaybeReady = bool (*)(void *context);

// Registers a descriptor (at most 64 in all) with the handler that consumes
// its input, for the calling thread. Returns false when the table is full.
// With maybeReady (given the same context), a look for ready sources polls
// the descriptor only while maybeReady answers true; the waits poll it
// always.
[[nodiscard]] bool AddMessageSource(int fd, MessageHandler handler, void *context, MaybeReady maybeReady = nullptr);
// Ends the registration of the descriptor, whichever thread made it.
void RemoveMessageSource(int fd);

// False when the calling thread surely has no sources; true when it may
// have some. Takes no lock.
bool MayHaveMessageSources();

// Copies the calling thread's descriptors into out (events = POLLIN) and
// returns how many were written (at most capacity).
int CollectMessageFds(struct pollfd *out, int capacity);

// A registration: its descriptor and a number that no other registration
// of the process had, so that a descriptor re-used by a new registration is
// told apart from the old one.
struct ReadySource {
  int fd;
  uint32_t id;
};

// Polls the calling thread's sources without waiting and answers in *out
// the first ready one after the one last taken, so that a busy source does
// not starve the others; with take, it is the one last taken from now on.
// False when none is ready; a thread that has no sources makes no poll,
// and no lock either when MayHaveMessageSources answers false, and a poll
// leaves out the sources whose maybeReady answers false.
bool FindReadySource(bool take, ReadySource *out);

// Runs the handler of the registration when it still stands and belongs to
// the calling thread; false otherwise. The handler may add or remove
// sources, its own included.
bool RunMessageSource(const ReadySource &source);
}  // namespace platform
