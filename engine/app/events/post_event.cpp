// The posting path of engine events. Every event that reaches the main
// thread's queue from the engine is tagged here with the call-instrument
// nesting level of its poster (word 2 of the event), so that the
// application's filter can hold an event posted inside a VI called by name
// until that call has returned; posters on execution threads and inside
// VI code carry -1 and are never held for nesting.
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec.h"

namespace {
constexpr const char *kBadNestingMode = "Event posted with invalid call instrument nesting level";

// The nesting word a mode gives; false (after the warning) for a bad mode.
bool NestingLevelFor(int32 mode, int32 *level) {
  switch (mode) {
    case kNestingAsGivenZero:
    case kNestingAnyLevel:
      *level = mode;
      return true;
    case kNestingOfPoster:
      *level = InUIExecSystem() && !InExecContext() ? CallInstrNestingDepth() : -1;
      return true;
    default:
      DInternalWarn("%s", kBadNestingMode);
      return false;
  }
}
}  // namespace

MgErr WPostEventAtLevel(WEventRec *event, int32 unique, int32 levelKind, int32 nestingMode) {
  int32 level;
  if (NestingLevelFor(nestingMode, &level)) event->stamp = level;
  return WEnqueueEvent(event, unique, levelKind);
}

MgErr WPostEvent(WEventRec *event, int32 unique, int32 levelKind) {
  return WPostEventAtLevel(event, unique, levelKind, kNestingOfPoster);
}

MgErr WPostVIEvent(WindHandle window, int32 code, void *first, intptr_t second, intptr_t dataSpace, int32 serial,
                   int32 flag, int32 unique, int32 levelKind, int32 nestingMode) {
  WEventRec event{};
  event.kind = kEvtVIEvent;
  event.window = window;
  event.SetI32(kVIEventCode, code);
  event.SetPtr(kVIEventObject, first);
  event.SetI32(kVIEventSecond, int32(second));
  event.SetI32(kVIEventDataSpace, int32(dataSpace));
  event.SetI32(kVIEventSerial, serial);
  event.SetI32(kVIEventFlag, flag);
  return WPostEventAtLevel(&event, unique, levelKind, nestingMode);
}

MgErr WPostProcCall(WCallEventProc procedure, int32 unique, int32 levelKind, intptr_t a, intptr_t b, intptr_t c,
                    intptr_t d, int32 nestingMode, WCallHoldProc hold) {
  int32 level = 0;
  (void)NestingLevelFor(nestingMode, &level);  // a bad mode warns and posts with level 0
  return WPostCallEvent(procedure, unique, levelKind, level, a, b, c, d, hold);
}
