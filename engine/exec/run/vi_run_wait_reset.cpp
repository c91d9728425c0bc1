// WaitReset: the main thread waits for every started reset to complete.
// Execution threads finish their clumps meanwhile; the user-interface
// system's clumps run only from the main thread's idle step, and the ends
// of runs are handled only on the main thread, so each pass of the wait
// runs that step and handles the ends queued. The reset dialog is placed
// off screen and moved into view only when the reset lasts longer than the
// configured delay, so that short resets show nothing.
#include <string>

#include "exec/kernel/exec_internal.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/time.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr int32 kResetDialog = 2299;
constexpr int32 kResetTextControl = 53;
constexpr int32 kResetTextString = 2026;
constexpr int32 kDefaultDelay = 1100;

MilliSecsSource gClock;

uInt32 Now() { return gClock ? gClock() : MilliSecs(); }

std::string PString(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

// String 2026 of the engine's resources (a handle the resource file
// keeps), or the fallback, and the VI's name.
std::string ResetText(const VI *vi) {
  std::string text = "Resetting VI: ";
  UHandle h = nullptr;
  if (EngineResChain() && RGetString(EngineResChain(), kResetTextString, &h) == kErrNone && h && *h &&
      AZGetHandleSize(h) > int32((*h)[0]))
    text = PString(*h);
  return text + PString(VIName(vi));
}

int32 DialogDelay() {
  int32 delay = kDefaultDelay;
  (void)CfgGetDefault(kCfgInt, reinterpret_cast<ConstPStr>("\x11resettingDlgDelay"), &delay);
  return delay;
}

// One pass of the wait: the user-interface system's clumps and the ends
// of runs, which a reset may need before it can complete.
void IdleStep() {
  WBackground(1);
  ServeRunEnds();
  WSleep(1);
}
}  // namespace

void SetWaitResetClock(MilliSecsSource source) { gClock = source; }

void WaitReset(VI *vi) {
  const std::string text = ResetText(vi);
  DialogRef dlg = DlgLoad(kResetDialog);
  if (!dlg) {
    DWarn("could not load 2 button dialog in WaitReset()");
    while (!ResetsComplete()) IdleStep();
    return;
  }
  DlgSetCtrlText(dlg, kResetTextControl, text.c_str());
  DlgMoveOffScreen(dlg);
  DlgShow(dlg);
  DlgBoxStep(dlg);
  BusyCursorStep();
  const uInt32 start = Now();
  const uInt32 delay = uInt32(DialogDelay());
  bool inView = false;
  while (!ResetsComplete()) {
    DlgBoxStep(dlg);
    const uInt32 elapsed = Now() - start;
    if (!inView && elapsed >= delay) {
      DlgMoveToCentre(dlg);
      inView = true;
    }
    IdleStep();
  }
  BusyCursorRestore();
  DlgUnload(dlg);
}
