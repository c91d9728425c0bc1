// The main thread's message sources: descriptors whose readiness counts as
// a window message waiting for the main thread (the hand-over socket now,
// the display connection later). The message pump dispatches them; waits
// on the main thread wake up when one of them is ready.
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

// Registers a descriptor (at most 64) with the handler that consumes its
// input. Returns false when the table is full.
[[nodiscard]] bool AddMessageSource(int fd, MessageHandler handler, void *context);
void RemoveMessageSource(int fd);

// Copies the registered descriptors into out (events = POLLIN) and
// returns how many were written (at most capacity).
int CollectMessageFds(struct pollfd *out, int capacity);

// Runs the handler of every ready source, up to max handlers; returns how
// many ran. Never blocks.
int DispatchReadyMessages(int max);

// True when a registered source has input waiting. Never blocks.
bool MessagesPending();
}  // namespace platform
