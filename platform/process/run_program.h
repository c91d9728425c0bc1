// Running another program and waiting for it to end.
#pragma once

#include <string>
#include <vector>

namespace platform {
// Starts the program (found along PATH when the name holds no "/") with
// the arguments exactly as given, no shell between, and waits for it to
// end. Its exit code, or -1 when it could not be started or did not end
// normally.
int RunProgramAndWait(const std::string &program, const std::vector<std::string> &arguments);
}  // namespace platform
