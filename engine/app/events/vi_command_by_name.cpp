// Commands for a VI named by its name (kind -6, posted by the hand-over
// server): run it, ask whether it is active, report its running state or
// close its panel.
#include "app/events/main_event_route.h"
#include "zr/debug.h"
#include "zr/main_event_services.h"
#include "zr/strings.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/window_ops.h"

namespace {
enum : int32 { kCmdRun = 10, kCmdIsActive = 11, kCmdRunningState = 12, kCmdClose = 13 };
constexpr MgErr kErrVINotInMemory = 1004;
constexpr int32 kNameWord = 20;
constexpr int32 kCommandWord = 16;

// The Pascal-string form of the long string; 1 for a missing name or one
// too long for a Pascal string.
MgErr NameOf(const WEventRec *event, PStr name) {
  const LStrHandle text = static_cast<LStrHandle>(event->GetPtr(kNameWord));
  if (!text || !*text || (**text).cnt < 0 || (**text).cnt > 255) return kErrArg;
  LToPStr(*text, name);
  return kErrNone;
}
}  // namespace

MgErr DoVICommandByName(const WEventRec *event) {
  uInt8 name[256];
  if (const MgErr err = NameOf(event, name)) return err;
  VI *vi = FindVIByName(name);
  if (!vi) return kErrVINotInMemory;
  switch (event->GetI32(kCommandWord)) {
    case kCmdRun: return RunVI(vi, 0);
    case kCmdIsActive: return ExecIsVIActive(vi);
    case kCmdRunningState:  // the hand-over server takes no replies: nothing to hand the state to
      return kErrNone;
    case kCmdClose:
      if (vi->panelWindow) {
        WEventRec close{};
        close.kind = kEvtCloseRequest;
        close.window = vi->panelWindow;
        if (WPostEvent(&close, 0, kLevelRoot) != kErrNone) DPrintf("DoVICommandByName: close not posted");
      }
      return kErrNone;
    default: return kErrNone;
  }
}
