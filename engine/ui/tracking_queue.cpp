// The tracking queue: events that the window manager sent to the tracking
// window while a track runs, kept in order until the tracking loop takes
// them. An AZ block of whole event records that grows eight at a time and
// is let go when the queue is emptied.
#include <cstring>

#include "ui/ui_internal.h"
#include "zr/memory.h"

namespace {
constexpr int32 kGrowth = 8;
constexpr int32 kRecordSize = int32(sizeof(WEventRec));

UHandle gTrackQueue;
int32 gTrackCount;

int32 TrackQueueCapacity() { return gTrackQueue ? AZGetHandleSize(gTrackQueue) / kRecordSize : 0; }
}  // namespace

bool WTrackQueueAppend(const WEventRec *event) {
  if (gTrackCount == TrackQueueCapacity()) {
    const int32 size = (gTrackCount + kGrowth) * kRecordSize;
    if (!gTrackQueue) {
      gTrackQueue = AZNewHandle(size_t(size));
      if (!gTrackQueue) return false;
    } else if (AZSetHandleSize(gTrackQueue, size) != kErrNone) {
      return false;
    }
  }
  std::memcpy(*gTrackQueue + gTrackCount * kRecordSize, event, kRecordSize);
  ++gTrackCount;
  return true;
}

bool WTrackQueueTake(WEventRec *out) {
  if (gTrackCount == 0) return false;
  std::memcpy(out, *gTrackQueue, kRecordSize);
  --gTrackCount;
  std::memmove(*gTrackQueue, *gTrackQueue + kRecordSize, size_t(gTrackCount) * kRecordSize);
  return true;
}

void WTrackQueueEmpty(void) {
  if (gTrackQueue) AZDisposeHandle(gTrackQueue);
  gTrackQueue = nullptr;
  gTrackCount = 0;
}
