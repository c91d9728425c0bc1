// Floaters: top-most tool windows that are hidden while the application
// is in the back, while a native dialog is up or while nothing else is
// shown, and (unless they have 0x80) while a modal window is up; they come
// back when that is over. A floater hidden this way is marked show-pending.
// Floaters with 0x400 are never hidden: they leave the top-most band and
// stand below the modal window instead, and return to the band afterwards.
//
// Outside windows of the process that stood in the top-most band when the
// floaters were last hidden are kept in a list, so that they can be made
// top-most again once the application is in front with nothing modal up.
#include <algorithm>
#include <vector>

#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {
using platform::HWND;

std::vector<HWND> gTopmostOutside;

bool IsTopmost(HWND w) { return (platform::GetWindowLongA(w, platform::GWL_EXSTYLE) & platform::WS_EX_TOPMOST) != 0; }

void Place(HWND w, HWND insertAfter) {
  WSetWindowPos(w, insertAfter, platform::SWP_NOACTIVATE | platform::SWP_NOOWNERZORDER);
}

// The floaters the update moves, front to back, and the top-most outside
// windows into the list when asked.
std::vector<WindHandle> CollectFloaters(bool keepTopmostOutside) {
  struct Walk {
    std::vector<WindHandle> floaters;
    bool keepOutside;
  } walk{{}, keepTopmostOutside};
  (void)platform::EnumWindows(
      [](HWND os, platform::LPARAM context) {
        auto *walk = reinterpret_cast<Walk *>(context);
        const WindHandle w = WRecordProperty(os);
        const WindowRecord *r = WRecordOf(w);
        if (r) {
          if (WIsListedWindow(w) && IsFloater(r->style) && r->style != (kWStyleFloater | kWStyleFloaterOverModal) &&
              !r->disposed)
            walk->floaters.push_back(w);
        } else if (walk->keepOutside && os != WRootOSWindow() && IsTopmost(os) && platform::IsWindowVisible(os)) {
          gTopmostOutside.erase(std::remove(gTopmostOutside.begin(), gTopmostOutside.end(), os), gTopmostOutside.end());
          gTopmostOutside.push_back(os);
        }
        return 1;
      },
      reinterpret_cast<platform::LPARAM>(&walk));
  return walk.floaters;
}

enum class Action { kNone, kShow, kHide };

Action ActionFor(WindowRecord *r, bool hide, bool modal) {
  const bool overModal = (r->style & kWStyleFloaterOverModal) != 0;
  if (hide || (modal && !overModal)) {
    if (!r->visible) return Action::kNone;
    r->showPending = 1;
    return Action::kHide;
  }
  // With a modal window up only floaters with 0x80 get here.
  return r->showPending ? Action::kShow : Action::kNone;
}

// Counts the shown windows: a floater that behaves as a document counts
// for one when nothing is shown and floaters are to come back.
int32 ShownWindows(bool hide) {
  int32 shown = 0;
  bool floaterDocument = false;
  for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w)) {
    const WindowRecord *r = WRecordOf(w);
    if (r->visible) ++shown;
    if (IsFloater(r->style) && (r->style & kWStyleFloaterAsDocument)) floaterDocument = true;
  }
  return !hide && !shown && floaterDocument ? 1 : shown;
}
}  // namespace

int32 WUpdateFloaters(int32 hide, WindHandle modal, uInt32 *insertAfter) {
  const bool nativeDialog = WNativeDialogCount() > 0;
  if (nativeDialog || !ShownWindows(hide != 0)) hide = 1;
  HWND slot = WFindInsertAfter(0, nullptr, platform::HWND_NOTOPMOST);
  std::vector<WindHandle> floaters = CollectFloaters(hide || modal);
  if (!hide && !modal) std::reverse(floaters.begin(), floaters.end());
  bool movedNeverHidden = false;
  for (WindHandle w : floaters) {
    WindowRecord *r = WRecordOf(w);
    if (!r) continue;
    if (!IsFloater(r->style)) {
      DInternalWarn("Somehow, a non-floater ended up in the floater list?!");
      continue;
    }
    if (r->disposed) {
      DInternalWarn("Attempted to manipulate floater that's being disposed.");
      continue;
    }
    const Action action = ActionFor(r, hide != 0, modal != 0);
    if (action == Action::kNone) continue;
    if (r->style & kWStyleFloaterNeverHidden) {
      // Not hidden: out of the top-most band below the slot, or back in
      // it. Show-pending marks it as moved out.
      if (action == Action::kShow) {
        r->showPending = 0;
        // One made while it was to wait was never shown.
        if (r->visible)
          Place(r->osWindow, platform::HWND_TOPMOST);
        else
          WShow(w);
      } else if (slot == platform::HWND_NOTOPMOST) {
        r->showPending = 0;  // nothing to stand below: it stays where it is
      } else {
        Place(r->osWindow, platform::HWND_NOTOPMOST);
        Place(r->osWindow, slot);
        slot = r->osWindow;
        movedNeverHidden = true;
      }
      continue;
    }
    if (!IsTopmost(r->osWindow)) {
      DPrintf("WUpdateAutoHideFloater Re-Topmosting %lx", static_cast<unsigned long>(r->osWindow));
      Place(r->osWindow, platform::HWND_TOPMOST);
    }
    if (action == Action::kShow) {
      WShow(w);
      if (WindowRecord *now = WRecordOf(w); now && now->visible) now->showPending = 0;
    } else {
      WHide(w);
    }
  }
  if (insertAfter && *insertAfter && movedNeverHidden)
    WSetWindowPos(*insertAfter, platform::HWND_TOP, platform::SWP_SHOWWINDOW);
  if (!WApplicationInactive() && !nativeDialog && !modal) {
    for (HWND w : gTopmostOutside) {
      if (!platform::IsWindow(w) || IsTopmost(w)) continue;
      DPrintf("Re-Topmosting %lx", static_cast<unsigned long>(w));
      Place(w, platform::HWND_TOPMOST);
    }
    gTopmostOutside.clear();
  }
  return 0;
}

void WForgetTopmostOutsideWindows(void) { gTopmostOutside.clear(); }
