// The debugger: whether one is attached to the process, and stopping in
// it.
#pragma once

namespace platform {
bool DebuggerAttached();
// What DebuggerAttached answers from now on: 1 attached, 0 not attached,
// -1 (the start) the system's answer. Tests stand in for a debugger with
// it, since a test cannot attach one to itself.
void SetDebuggerAttachedOverride(int attached);
// Stops in the attached debugger; does nothing without one.
void BreakIntoDebugger();
}  // namespace platform
