// The signals that ask a process to end (SIGINT, SIGTERM, SIGHUP) turned
// into one call on a thread of our own, so that the application can run
// its quit sequence instead of dying with its temporary files in place; a
// second such signal ends the process at once, as the signal's default
// does. The signals are blocked in every thread and read from a signal
// descriptor: no handler ever interrupts the application's threads. A
// broken pipe never ends the process: writes to it fail with EPIPE and
// their caller reports the error.
#pragma once

namespace platform {
using QuitSignalHandler = void (*)(int signal);

// Blocks the quit signals in this thread and in every thread it starts
// from now on: called before the application starts its threads. Until
// the handler is installed a signal waits.
void BlockQuitSignals();
// From now on the first quit signal calls handler once, on a thread of its
// own; false when the signals were not blocked first or the thread or its
// descriptors cannot be made.
bool InstallQuitSignals(QuitSignalHandler handler);
// Tells the thread to end without waiting for it: it starts no handler
// call once it has seen this (one already under way runs to its end). The
// signals stay blocked.
void EndQuitSignalWatch();
// Ends the thread, waiting for a handler call that runs; the signals stay
// blocked.
void RemoveQuitSignals();
// Unblocks the signals in this thread again: one that came meanwhile takes
// its default action now.
void UnblockQuitSignals();
// SIGPIPE is ignored for the whole process: a write to a pipe or socket
// whose reader has gone fails with EPIPE instead of ending the process.
void IgnoreBrokenPipe();
}  // namespace platform
