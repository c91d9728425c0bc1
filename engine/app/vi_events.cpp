// Work handed to the main thread for VIs: application events (kind -1000)
// that the main event procedure reads by code, and posted procedure calls.
#include "zr/app.h"
#include "zr/events.h"

MgErr WPostVIEvent(WindHandle window, int32 code, void *object, int32 w1, int32 w2, int32 w3) {
  WEventRec event{};
  event.kind = kEvtVIEvent;
  event.window = window;
  event.SetI32(kVIEventCode, code);
  event.SetPtr(kVIEventObject, object);
  event.SetI32(kVIEventWords, w1);
  event.SetI32(kVIEventWords + 4, w2);
  event.SetI32(kVIEventWords + 8, w3);
  return WPostEventDefaultStamp(&event, 0, kLevelAnyDepth);
}

MgErr WPostProcCall(WCallEventProc procedure, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  return WPostCallEvent(procedure, 0, kLevelAnyDepth, 0, a, b, c, d, nullptr);
}

int32 PurgeVIEvents(const WEventRec *event, intptr_t vi) {
  return event->kind == kEvtVIEvent && event->GetPtr(kVIEventObject) == reinterpret_cast<void *>(vi);
}
