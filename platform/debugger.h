// The debugger: whether one is attached to the process, and stopping in
// it.
#pragma once

namespace platform {
bool DebuggerAttached();
// Stops in the attached debugger; does nothing without one.
void BreakIntoDebugger();
}  // namespace platform
