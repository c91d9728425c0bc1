// Leak checks that need no LeakSanitizer (which cannot run under the
// emulator): the body runs once, so that one-time caches fill, then again
// between two readings of what is live. A leak leaves more live after
// every run; what another of the engine's threads makes once meanwhile (a
// record of its own, a message it queues) lands in one run only. So a run
// that leaves more live is followed by another, a few at the most, and
// the check fails only when every one of them left more.
#pragma once

#include <functional>

#include "tests/support/live_memory.h"

// Runs body until a run after the first leaves no more handles or heap
// bytes live than it found (kLeakCheckRuns measured runs at the most), and
// adds one test failure, naming what, when none did.
constexpr int kLeakCheckRuns = 4;
void ExpectNoLeak(const char *what, const std::function<void()> &body);
