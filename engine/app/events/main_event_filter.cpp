// The application's filter over the engine event queue: it decides, for
// each queued entry, whether the event may be delivered now. Entries are
// held while the mouse is tracked (when posted not to disturb tracking),
// while a deeper loop runs than the entry's delivery level allows, before
// the engine has started (all but the start event and window disposal),
// and while a VI called by name runs deeper than the poster's nesting
// level. It runs with the queue's lock held and must not post.
#include <cstring>

#include "zr/app.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/ui_loop.h"

namespace {
constexpr int32 kNotWhileTrackingBit = 0x8000;
constexpr int32 kEvtInitialize = 40;

bool PassesBeforeStart(int32 kind) {
  return kind == kEvtInitialize || kind == kEvtStartUp || kind == kEvtDisposeWindow;
}
}  // namespace

int32 ZRMainEventFilter(const void *entry) {
  int32 level;
  std::memcpy(&level, entry, 4);
  WEventRec event;
  std::memcpy(&event, static_cast<const uInt8 *>(entry) + 4, sizeof event);
  if ((level & kNotWhileTrackingBit) && WIsTracking()) return 1;
  if (WGetEventLevel() > level) return 1;
  if (!MgEngineStarted() && !PassesBeforeStart(event.kind)) return 1;
  if (event.stamp != -1 && event.stamp < CallInstrNestingDepth()) return 1;
  return 0;
}
