// The single-instance record, shared by start-up and shutdown.
#pragma once

#include <cstdint>
#include <string>

// The key naming this application's record and hand-over channel: the
// launcher's full file name, lower-cased, ";" and the version tag. Empty
// when the version tag is empty (no single-instance check then).
std::string MgInstanceKey(void);
std::string MgInstanceKeyFor(const char *launcherPath, const char *versionTag);
// Stores the root window's handle in the record when this process holds it.
void MgInstanceRecordSetRootWindow(uintptr_t window);
// Clears the window word and lets the record go (shutdown).
void MgInstanceRecordRelease(void);
