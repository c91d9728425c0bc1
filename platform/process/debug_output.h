// The debugger output: lines go to standard error, or to the descriptor
// named by the environment variable ZR_DEBUG_FD. Whether trace lines are
// written is the caller's switch (off until switched on).
#pragma once

namespace platform {
void DebugOutputLine(const char *text);
bool DebugOutputVerbose();
void DebugOutputSetVerbose(bool on);
}  // namespace platform
