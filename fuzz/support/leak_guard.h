// Leak check of the fuzz targets that needs no LeakSanitizer (which cannot
// run under the emulator): each input runs twice, then a third time between
// two readings of what is live. A third run that leaves more live than it
// found leaks on every such input: the target names what leaked and
// aborts, and libFuzzer keeps the input.
//
// Two runs come first, not one. The first fills one-time caches; but state
// the engine keeps from call to call may also depend on what the previous
// input left, and then the first run ends in a state the input itself
// would not leave. The drawing manager's point buffer is such state: it
// keeps the size of the last call's points, and whether a later call
// shrinks or grows it decides how large its block becomes. From the second
// run on, each run starts where the input leaves things, so runs that keep
// no more than such state leave the same live memory each time, while a
// leak still adds to it on every run.
//
// The readings count every thread's memory, and a thread the engine runs
// beside the input (its wake thread, say) may make its one-time records
// late, on a loaded machine during the third run: a third run that grew is
// measured once more, and the input leaks when that run grows too.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/live_memory.h"

// Runs body (one input) three or four times and aborts when the third run
// and the fourth each leave more handles of either zone or more heap bytes
// live than they found.
template <typename Body>
void RunWithoutLeaks(Body body) {
  body();
  body();
  for (int measured = 1;; ++measured) {
    const LiveMemory before = ReadLiveMemory();
    body();
    const std::string growth = LiveMemoryGrowth(before, ReadLiveMemory());
    if (growth.empty()) return;
    if (measured == 1) continue;
    std::fprintf(stderr, "==leak_guard== this input leaks, on a third run and again on a fourth:%s\n",
                 growth.c_str());
    std::abort();
  }
}
