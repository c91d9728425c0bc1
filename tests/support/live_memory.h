// What is live at one moment: the handles of both memory zones and, in
// sanitizer builds, every byte the allocator holds. Leak checks compare two
// readings taken around a second run of the same code. Needs no test
// framework, so the fuzz targets use it too.
#pragma once

#include <cstddef>
#include <string>

#include "zr/types.h"

struct LiveMemory {
  int32 azHandles = 0;   // handles of the application zone
  int32 dsHandles = 0;   // handles of the data-space zone
  size_t heapBytes = 0;  // bytes the allocator has live (sanitizer builds only); 0: not known
};

LiveMemory ReadLiveMemory();

// What grew from before to after, as " <kind> <before> -> <after>;" for
// each kind; empty when nothing did. Heap bytes count only when both
// readings know them.
std::string LiveMemoryGrowth(const LiveMemory &before, const LiveMemory &after);
