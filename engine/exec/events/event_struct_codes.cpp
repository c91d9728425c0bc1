// The two small conversions of event structures: the event code to its
// event-type enumeration value (slot 767) and the copy of a 16-byte value
// into a new pointer (slot 766).
#include <cstring>

#include "zr/debug.h"
#include "zr/event_struct.h"
#include "zr/memory.h"

namespace {
constexpr uInt32 kEventFlagBits = 0xC0000000u;

// Enumeration value of each event code (flag bits cleared).
constexpr uInt16 kEventTypeOfCode[48] = {
    0,  1,  34, 23, 3,  13, 12, 15, 19, 18, 5, 7, 8, 9, 17, 16, 33, 31, 14, 24, 29, 27, 25, 4,
    6,  22, 2,  11, 28, 26, 32, 30, 10, 0,  0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  21, 20, 0,  0,
};
}  // namespace

void EventCodeToEventType(uInt32 code, uInt16 *value) {
  const uInt32 index = code & ~kEventFlagBits;
  if (index >= 48) {
    DPrintf("Event out of range %x", unsigned(code));
    *value = 0;
    return;
  }
  *value = kEventTypeOfCode[index];
}

UPtr CopySixteenBytes(const void *source, UPtr *out) {
  UPtr copy = DSNewPClr(16);
  *out = copy;
  if (copy) std::memcpy(copy, source, 16);
  return copy;
}
