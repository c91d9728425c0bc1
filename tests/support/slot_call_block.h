// Calls a slot of the routine table as compiled code does: from a code
// block written by hand with the code-block builder, loaded and activated
// as a VI's code is, and run as a clump. The block pushes the argument
// words (kept in the data space, last word first, so that the first word
// lies nearest the return address), calls the slot through its patched
// address with the stack aligned to 16, and stores EAX, EDX and, for a
// routine that answers a floating-point value, ST(0) into the data space.
#pragma once

#include <cstdint>
#include <vector>

#include "zr/types.h"

struct SlotCallResult {
  uint32_t eax = 0;
  uint32_t edx = 0;
  double st0 = 0;  // only for kFloat
  bool ran = false;  // false when the block could not be loaded
  uint64_t Pair() const { return uint64_t(edx) << 32 | eax; }
};

enum class SlotAnswer { kInteger, kFloat };

// At most kSlotCallMaxWords argument words; a pointer is one word, an
// eight-byte value two (low word first).
constexpr size_t kSlotCallMaxWords = 16;

// Runs the call; a failure to build, load or activate the block is a test
// failure and answers ran = false.
SlotCallResult CallSlotFromCompiledCode(int32 slot, const std::vector<uint32_t> &words,
                                        SlotAnswer answer = SlotAnswer::kInteger);

// The words of an eight-byte value, low word first.
std::vector<uint32_t> WordsOf(double value);
// A pointer as an argument word.
inline uint32_t Word(const void *pointer) { return uint32_t(uintptr_t(pointer)); }
