// Which windows take input while a modal window or a native dialog is up.
//
// A modal window disables the engine's other windows; with two modal
// windows up only the newer one is enabled. A native dialog of the window
// system disables every engine window and, beside them, the outside
// windows of the process that stand in the top-most band (windows of
// ActiveX controls and of library calls), which would otherwise take
// input over the dialog.
//
// Native dialogs nest, so the outside windows are kept by modal level: the
// element of a level holds the windows disabled on entering that level,
// and leaving the level enables exactly those again. Someone who enables
// one of them meanwhile is found out the next time the level disables
// windows, and the window is disabled again.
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

int32 gModalLevel;
std::vector<std::vector<HWND>> gDisabledAtLevel;

void Enable(const WindowRecord *r, bool enable) {
  if (r && r->osWindow) (void)platform::EnableWindow(r->osWindow, enable);
}

// The visible top-most windows of the process that the engine did not
// make: those of no record and those a record wraps.
std::vector<HWND> TopmostOutsideWindows() {
  std::vector<HWND> found;
  (void)platform::EnumWindows(
      [](HWND w, platform::LPARAM context) {
        const WindowRecord *r = WRecordOf(WRecordProperty(w));
        if (platform::IsWindowVisible(w) &&
            (platform::GetWindowLongA(w, platform::GWL_EXSTYLE) & platform::WS_EX_TOPMOST) && (!r || IsWrapped(r)) &&
            w != WRootOSWindow())
          reinterpret_cast<std::vector<HWND> *>(context)->push_back(w);
        return 1;
      },
      reinterpret_cast<platform::LPARAM>(&found));
  return found;
}

std::vector<HWND> &ElementOfLevel() {
  if (gDisabledAtLevel.size() <= size_t(gModalLevel)) gDisabledAtLevel.resize(size_t(gModalLevel) + 1);
  return gDisabledAtLevel[size_t(gModalLevel)];
}

void Disable(std::vector<HWND> &kept) {
  for (HWND w : TopmostOutsideWindows()) {
    if (!platform::IsWindowEnabled(w)) continue;
    if (std::find(kept.begin(), kept.end(), w) != kept.end())
      DInternalWarn("Re-disabling a window that was already disabled. Someone re-enabled it underneath us.");
    else
      kept.push_back(w);
    (void)platform::EnableWindow(w, false);
  }
}

void EnableAgain(std::vector<HWND> &kept) {
  for (HWND w : TopmostOutsideWindows()) {
    const auto at = std::find(kept.begin(), kept.end(), w);
    if (at == kept.end()) continue;
    kept.erase(at);
    if (!platform::IsWindowEnabled(w)) (void)platform::EnableWindow(w, true);
  }
  if (kept.empty()) return;
  DInternalWarn("gDisabledOSWindowsMap out of sync at nesting level %d! Failed to re-enable %d window%s.",
                int(gModalLevel), int(kept.size()), kept.size() > 1 ? "s" : "");
  for (HWND w : kept) {
    if (!platform::IsWindow(w)) continue;
    DInternalWarn("Why didn't we already re-enable this window? window: %lx", static_cast<unsigned long>(w));
    (void)platform::EnableWindow(w, true);
  }
  kept.clear();
}
}  // namespace

void WSetProcessWindowsEnabled(int32 enable) {
  std::vector<HWND> &kept = ElementOfLevel();
  if (enable)
    EnableAgain(kept);
  else
    Disable(kept);
}

bool WKeptDisabled(uInt32 osWindow) {
  if (size_t(gModalLevel) >= gDisabledAtLevel.size()) return false;
  const std::vector<HWND> &kept = gDisabledAtLevel[size_t(gModalLevel)];
  return std::find(kept.begin(), kept.end(), osWindow) != kept.end();
}

void WForgetDisabledWindows(void) {
  gDisabledAtLevel.clear();
  gModalLevel = 0;
}

void WEnableWindows(WindHandle window, int32 enable, WindHandle other) {
  if (!window && !other && enable && WNativeDialogCount() > 0) {
    // An inner native dialog went while an outer one is still up: only its
    // level's outside windows take input again.
    WSetProcessWindowsEnabled(1);
    if (gModalLevel > 0) --gModalLevel;
    return;
  }
  if (!other) {
    // A native dialog disables into a new level, and leaves the level once
    // its windows are enabled again.
    if (!window && !enable) ++gModalLevel;
    const WindowRecord *top = WRecordOf(WModalStackTop());
    const WindowRecord *second = top ? WRecordOf(top->nextModal) : nullptr;
    if (top && (second || enable)) {
      if (enable) {
        Enable(top, true);
      } else {
        Enable(second, false);
        Enable(top, true);
      }
      if (!window) {
        WSetProcessWindowsEnabled(enable);
        if (enable && gModalLevel > 0) --gModalLevel;
      }
      return;
    }
  }
  for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w)) {
    const WindowRecord *r = WRecordOf(w);
    if (w == window || IsSubpanelChild(r)) continue;
    if (IsFloater(r->style) && !(r->style & kWStyleFloaterNeverHidden)) continue;
    Enable(r, enable != 0);
  }
  if (!window && !other) {
    WSetProcessWindowsEnabled(enable);
    if (enable && gModalLevel > 0) --gModalLevel;
  }
}
