// The predicates handed to WFlushEventsIf when a VI or a data space goes
// away: the VI notifications that name it are dropped from the queue.
#include <initializer_list>

#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"

namespace {
bool IsNotification(const WEventRec *event) { return event->kind == kEvtVIEvent || event->kind == kEvtVIEventAlt; }

bool OneOf(int32 code, std::initializer_list<int32> codes) {
  for (int32 c : codes)
    if (c == code) return true;
  return false;
}
}  // namespace

// A nonzero result drops the event. Code 7 is in neither list, so it stays queued whatever VI it
// names.
int32 PurgeVIEvents(const WEventRec *event, intptr_t vi) {
  if (!IsNotification(event)) return 0;
  const int32 code = event->GetI32(kVIEventCode);
  if (OneOf(code, {1, 2, 9, 10, 13, 14, 21, 23, 25, 45})) return event->GetI32(kVIEventObject) == int32(vi);
  // These two carry the VI as their second object: 8 has the execution record first, 12 the update
  // queue's handle.
  if (OneOf(code, {8, 12}) && event->GetI32(kVIEventSecond) == int32(vi)) {
    DPrintf("PurgeVIEvents: Got rid of user event %d", int(code));
    return 1;
  }
  return 0;
}

int32 PurgeDSHeaderEvents(const WEventRec *event, intptr_t dsHandleAddress) {
  // The null test must come before the read through the address below.
  if (!IsNotification(event) || !dsHandleAddress) return 0;
  const int32 handle = *reinterpret_cast<const int32 *>(dsHandleAddress);
  // Some codes are matched by the value stored at the address, others (6, 8 and 18) by the address
  // itself, so both are kept.
  const int32 address = int32(dsHandleAddress);
  const int32 code = event->GetI32(kVIEventCode);
  bool match = false;
  // The first object of these codes is the VI, so the data space has its own word.
  if (OneOf(code, {1, 2, 45}))
    match = event->GetI32(kVIEventDataSpace) == handle;
  else if (code == 10)
    match = event->GetI32(kVIEventSecond) == handle || event->GetI32(kVIEventDataSpace) == handle;
  else if (OneOf(code, {7, 11, 12}))
    match = event->GetI32(kVIEventObject) == handle;
  else if (OneOf(code, {6, 8, 18}))
    match = event->GetI32(kVIEventObject) == address;
  // A dropped 12 is not logged.
  if (match && code != 12) DPrintf("PurgeDSHeaderEvents: Got rid of user event %d", int(code));
  return match ? 1 : 0;
}
