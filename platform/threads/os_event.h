// Auto-reset events: a wait on one event sleeps on a futex, a wait on
// several of them (or on the main thread's message sources too) polls.
// Setting an event nobody waits on, and taking a set one, make no system
// call.
#pragma once

namespace platform {
struct OsEvent;

// Creates an auto-reset event, signalled or not. NULL when out of descriptors.
[[nodiscard]] OsEvent *OsEventCreate(bool signalled);
// Returns false when the descriptor could not be closed.
bool OsEventClose(OsEvent *event);
// Signals the event: one waiter (or the next wait) passes, then it resets.
bool OsEventSet(OsEvent *event);

enum class WaitResult { kSignalled, kTimeout, kMessage, kFailed };

// Waits until one of the events is signalled (consuming that signal and
// storing its index in *which), or, with watchMessages, until a message
// source of the main thread is ready, or until timeoutMs passes (-1 = no
// limit).
WaitResult OsWaitAny(OsEvent *const *events, int count, int timeoutMs, bool watchMessages, int *which);
}  // namespace platform
