// Leak checks that need no LeakSanitizer (which cannot run under the
// emulator): the body runs once, so that one-time caches fill, then again
// between two readings of what is live. A second run that leaves more live
// than it found has leaked.
#pragma once

#include <functional>

#include "tests/support/live_memory.h"

// Runs body twice and adds one test failure, naming what, when the second
// run leaves more handles or heap bytes live than it found.
void ExpectNoLeak(const char *what, const std::function<void()> &body);
