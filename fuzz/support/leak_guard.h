// Leak check of the fuzz targets that needs no LeakSanitizer (which cannot
// run under the emulator): each input runs once, so that one-time caches
// fill, then again between two readings of what is live. A second run that
// leaves more live than it found leaks on every such input: the target
// names what leaked and aborts, and libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/live_memory.h"

// Runs body (one input) twice and aborts when the second run leaves more
// handles of either zone or more heap bytes live than it found.
template <typename Body>
void RunWithoutLeaks(Body body) {
  body();
  const LiveMemory before = ReadLiveMemory();
  body();
  const std::string growth = LiveMemoryGrowth(before, ReadLiveMemory());
  if (growth.empty()) return;
  std::fprintf(stderr, "==leak_guard== this input leaks, from before to after a second run of it:%s\n",
               growth.c_str());
  std::abort();
}
