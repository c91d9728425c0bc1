// Facts about the own process and the modules (the program and the shared
// objects) loaded into it, and ending the process at once.
#pragma once

#include <string>

namespace platform {
int ProcessId();

// The file the process runs: the launcher, or whatever program hosts the
// engine. False when the system does not tell.
bool ProgramFile(std::string *name);
// The file of the loaded module that holds the address, with symbolic
// links resolved when they can be; false when no loaded module holds it.
bool ModuleFile(const void *address, std::string *name);

// Ends the process with the code: no exit handlers run and C streams are
// not flushed, so a process in a bad state stops without running more of
// its own code.
[[noreturn]] void ExitProcessNow(int code);
}  // namespace platform
