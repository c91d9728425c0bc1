// The debugger output: lines go to standard error, or to the descriptor
// named by the environment variable ZR_DEBUG_FD. Trace lines are written
// only when verbose output is on (ZR_DEBUG_VERBOSE=1 or a caller's switch).
#pragma once

namespace platform {
void DebugOutputLine(const char *text);
bool DebugOutputVerbose();
void DebugOutputSetVerbose(bool on);
}  // namespace platform
