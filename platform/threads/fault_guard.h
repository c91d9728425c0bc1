// A guard over calls into outside code: the processor faults an outside
// function may raise (SIGSEGV, SIGBUS, SIGILL, SIGFPE) end the guarded call
// instead of the process. Only a thread inside a guarded call catches them;
// elsewhere a fault takes the action it had before the guard was first used
// (the default action, or the handler installed then, such as a sanitizer's).
//
// Guards nest: a fault ends the innermost guarded call of its thread. The
// handler runs on a per-thread alternate stack, so that a stack overflow
// in outside code is caught too.
#pragma once

namespace platform {
// Runs body(argument) under the guard: 0 when it returned, else the number
// of the signal that ended it. Nothing of body's own clean-up runs after a
// fault (its frames are abandoned), so body must hold no resources of ours.
[[nodiscard]] int RunGuarded(void (*body)(void *), void *argument);
// Whether the calling thread is inside a guarded call.
bool InsideGuardedCall();
// From now on a fault outside every guarded call takes the default action
// instead of the handler that was there before the guard. For tests whose
// forked child must die of a fault: a sanitizer's report there can wait
// forever on a lock that another thread of the parent held at the fork.
void PassFaultsToDefaultAction();
}  // namespace platform
