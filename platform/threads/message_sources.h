// The main thread's message sources: descriptors whose readiness counts as
// a window message waiting for the main thread (the hand-over socket now,
// the display connection later). The message pump dispatches them; waits
// on the main thread wake up when one of them is ready.
#pragma once

#include <poll.h>

namespace platform {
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
