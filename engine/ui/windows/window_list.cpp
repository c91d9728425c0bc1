// The registry of window records, the window list and the globals beside
// it, and the lookups every window operation starts with.
//
// Every record made is entered in the registry until it is freed, so a
// handle is compared with registered handles before it is dereferenced.
// The list is singly linked through the records' next field, newest first.
// Everything here runs on the main thread.
#include <algorithm>
#include <vector>

#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
std::vector<WindHandle> gRecords;
// The handle WRecordOf found last, while it stays registered: drawing asks
// about the same window several times a value, and is answered without
// searching the registry.
WindHandle gLastFound;
WindHandle gHead;
WindHandle gRoot;
WindHandle gDispose;
WindHandle gFocus;
WindHandle gModalTop;
WindHandle gMouseDown;
int32 gNextSerial;

WindowRecord *Deref(WindHandle window) {
  return *reinterpret_cast<WindowRecord **>(static_cast<uintptr_t>(uInt32(window)));
}
}  // namespace

WindHandle WNewRecord(void) {
  UHandle h = AZNewHClr(sizeof(WindowRecord));
  if (!h) return 0;
  const auto window = WindHandle(reinterpret_cast<uintptr_t>(h));
  gRecords.push_back(window);
  WindowRecord *r = Deref(window);
  r->serial = ++gNextSerial;
  r->cursor = -1;
  return window;
}

void WFreeRecord(WindHandle window) {
  auto it = std::find(gRecords.begin(), gRecords.end(), window);
  if (it == gRecords.end()) return;
  gRecords.erase(it);
  if (window == gLastFound) gLastFound = 0;
  AZDisposeHandle(reinterpret_cast<UHandle>(static_cast<uintptr_t>(uInt32(window))));
}

WindHandle WAnyRecord(void) { return gRecords.empty() ? 0 : gRecords.front(); }

WindowRecord *WRecordOf(WindHandle window) {
  if (window == 0 || window == kCurrentWindow || window == kRootWindow) return nullptr;
  if (window != gLastFound) {
    if (std::find(gRecords.begin(), gRecords.end(), window) == gRecords.end()) return nullptr;
    gLastFound = window;
  }
  return Deref(window);
}

WindHandle WResolveWindow(WindHandle window) {
  if (window == kCurrentWindow) {
    const WindHandle sub = WCurrentSubpanelWindow();
    return sub ? sub : WCurrentPortWindow();
  }
  if (window == kRootWindow) return gRoot;
  if (window == 0) {
    DWarn("NULL window; the root window is used");
    return gRoot;
  }
  return window;
}

WindowRecord *WResolvedRecord(WindHandle window) { return WRecordOf(WResolveWindow(window)); }

void WListInsert(WindHandle window) {
  WindowRecord *r = WRecordOf(window);
  if (!r) return;
  r->next = gHead;
  gHead = window;
}

void WListRemove(WindHandle window) {
  for (WindHandle *link = &gHead; *link; link = &Deref(*link)->next) {
    if (*link == window) {
      *link = Deref(window)->next;
      Deref(window)->next = 0;
      return;
    }
  }
}

bool WIsListedWindow(WindHandle window) {
  for (WindHandle w = gHead; w; w = Deref(w)->next)
    if (w == window) return true;
  return false;
}

WindHandle WFirstWindow(int32 flag) { return flag ? 0 : gHead; }

WindHandle WNextWindow(WindHandle window) {
  const WindowRecord *r = WRecordOf(window);
  return r ? r->next : 0;
}

WindHandle WFindByHWND(uInt32 osWindow) {
  if (!osWindow) return 0;
  for (WindHandle w = gHead; w; w = Deref(w)->next)
    if (Deref(w)->osWindow == osWindow) return w;
  return 0;
}

void WSetRootAndDispose(WindHandle root, WindHandle dispose) {
  gRoot = root;
  gDispose = dispose;
}

WindHandle WRootWindowHandle(void) { return gRoot; }

WindHandle WDisposeWindowHandle(void) { return gDispose; }

WindHandle WModalStackTop(void) { return gModalTop; }

void WSetModalStackTop(WindHandle window) { gModalTop = window; }

WindHandle WGetFocusWindow(void) { return gFocus; }

void WRecordFocusWindow(WindHandle window) { gFocus = window; }

void WForgetFocus(WindHandle window) {
  if (gFocus == window) gFocus = 0;
}

WindHandle WMouseDownWindow(void) { return gMouseDown; }

void WSetMouseDownWindow(WindHandle window) { gMouseDown = window; }

bool WLookupEventProc(WindHandle window, WEventProc *proc, intptr_t *refValue) {
  const WindowRecord *r = WResolvedRecord(window);
  if (!r || r->disposed) return false;
  *proc = r->eventProc;
  *refValue = r->refValue;
  return true;
}

int32 WChangeSetupDepth(WindHandle window, int32 delta) {
  WindowRecord *r = WRecordOf(window);
  if (!r) return 0;
  r->setupDepth = int16(r->setupDepth + delta);
  return r->setupDepth;
}

void WResetSetupDepth(WindHandle window) {
  if (WindowRecord *r = WRecordOf(window)) r->setupDepth = 0;
}
