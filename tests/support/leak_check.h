// Leak checks that need no LeakSanitizer (which cannot run under the
// emulator): the body runs once, so that one-time caches fill, then again
// between two readings of what is live. A second run that leaves more live
// than it found has leaked.
#pragma once

#include <cstddef>
#include <functional>

#include "zr/types.h"

// What is live at one moment.
struct LiveMemory {
  int32 azHandles = 0;     // handles of the application zone
  int32 dsHandles = 0;     // handles of the data-space zone
  size_t heapBytes = 0;    // bytes the C allocator has live (sanitizer builds only, else 0)
};

LiveMemory ReadLiveMemory();

// Runs body twice and adds a test failure, naming what, when the second run
// leaves more handles or heap bytes live than it found.
void ExpectNoLeak(const char *what, const std::function<void()> &body);
