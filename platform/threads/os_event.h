// Auto-reset events: a wait on one event sleeps on a futex, a wait on
// several of them (or on the waiting thread's message sources too) polls.
// Setting an event nobody waits on, and taking a set one, make no system
// call.
#pragma once

namespace platform {
struct OsEvent;

// Creates an auto-reset event, signalled or not. NULL when out of descriptors.
[[nodiscard]] OsEvent *OsEventCreate(bool signalled);
// Closes the event once a set under way on another thread is done (the
// waiter it woke may close the event at once). Returns false when the
// descriptor could not be closed.
bool OsEventClose(OsEvent *event);
// Signals the event: one waiter (or the next wait) passes, then it resets.
bool OsEventSet(OsEvent *event);

// Takes the event's signal without waiting; false when it had none.
bool OsEventTake(OsEvent *event);

enum class WaitResult { kSignalled, kTimeout, kMessage, kFailed };

// Waits until one of the events is signalled (consuming that signal and
// storing its index in *which), or, with watchMessages, until a message
// source of the calling thread is ready, a message arrives for it or one of
// its timers comes due (kMessage), or until timeoutMs ticks of the tick
// clock pass (-1 = no limit).
WaitResult OsWaitAny(OsEvent *const *events, int count, int timeoutMs, bool watchMessages, int *which);

// Waits until the calling thread's message queue has something to look at:
// a message arrived, a timer came due, or, with watchSources, one of the
// thread's message sources is ready (kMessage). kFailed when the thread has
// no queue. Timers are looked at afresh on every round, so a clock that
// jumps past one ends the wait.
WaitResult OsWaitQueue(bool watchSources);
}  // namespace platform
