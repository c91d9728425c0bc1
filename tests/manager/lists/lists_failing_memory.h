// List memory for tests: pointer blocks of the zones, counted, with the
// chance to refuse one chosen request. Lets a test make every allocation
// of a series of list operations fail in turn and check that nothing
// changed and nothing leaked.
#pragma once

#include "zr/lists.h"
#include "zr/memory.h"

namespace failing_memory {

inline int gLiveBlocks = 0;
inline int gRequestsLeft = -1;  // requests granted before the refusal; -1: none planned
inline int gRefusals = 0;

inline UPtr Allocate(size_t size) {
  if (gRequestsLeft == 0) {
    gRequestsLeft = -1;
    ++gRefusals;
    return nullptr;
  }
  if (gRequestsLeft > 0) --gRequestsLeft;
  UPtr block = AZNewPtr(size);
  if (block) ++gLiveBlocks;
  return block;
}

inline MgErr Release(UPtr block) {
  --gLiveBlocks;
  return AZDisposePtr(block);
}

// Refuses one request, the one after `granted` more have been granted.
inline void RefuseAfter(int granted) {
  gRequestsLeft = granted;
  gRefusals = 0;
}
inline void GrantAll() {
  gRequestsLeft = -1;
  gRefusals = 0;
}

}  // namespace failing_memory

inline constexpr ListMemory kFailingMemory{&failing_memory::Allocate, &failing_memory::Release};
