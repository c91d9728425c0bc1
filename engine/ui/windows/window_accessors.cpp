// What window records hold, read and set one field at a time, and the two
// outside windows the window manager keeps: the hosting program's parent
// window and the window whose monitor new documents go to.
#include <cstring>

#include "platform/locale/utf8_text.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/manager.h"
#include "zr/strings.h"
#include "zr/window_ops.h"

namespace {
// Both values are bare window-system handles that the setters store unchecked; whether the window
// still exists is tested when they are read.
uInt32 gParentOSWindow;
uInt32 gPlacementOSWindow;

// Forgets a window that has gone at the first read after its end: the kept value itself is zeroed,
// so later reads give 0 until a setter stores another.
uInt32 KeptWhileAlive(uInt32 *kept) {
  if (*kept && !platform::IsWindow(*kept)) *kept = 0;
  return *kept;
}
}  // namespace

void WSetEventProc(WindHandle window, WEventProc proc) {
  if (WindowRecord *r = WResolvedRecord(window)) r->eventProc = proc;
}

WEventProc WGetEventProc(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  return r ? r->eventProc : nullptr;
}

void WSetRefCon(WindHandle window, intptr_t refValue) {
  if (WindowRecord *r = WResolvedRecord(window)) r->refValue = refValue;
}

intptr_t WGetRefCon(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  return r ? r->refValue : 0;
}

void WSetOwner(WindHandle window, int32 object, int32 value) {
  if (WindowRecord *r = WResolvedRecord(window)) {
    r->ownerObject = object;
    r->ownerValue = value;
  }
}

// Either output may be null when the caller wants only the other; an unknown window yields 0 in
// both.
void WGetOwner(WindHandle window, int32 *object, int32 *value) {
  const WindowRecord *r = WResolvedRecord(window);
  if (object) *object = r ? r->ownerObject : 0;
  if (value) *value = r ? r->ownerValue : 0;
}

int32 WGetStyle(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  return r ? r->style : 0;
}

void WSetTitle(WindHandle window, ConstPStr title) {
  const WindowRecord *r = window ? WResolvedRecord(window) : nullptr;
  if (!r) {
    DWarn("WSetTitle of an unknown window");
    return;
  }
  // The text lives in the system window and not in the record, so a subpanel child or a record
  // without a system window has nowhere to keep it.
  if (IsSubpanelChild(r) || !r->osWindow) return;
  // Room for the longest Pascal string, 255 characters, and the closing zero.
  char text[256];
  if (title)
    PToCStr(title, text);
  else
    text[0] = 0;
  // Wide window classes take UTF-16, so the code-page bytes go through UTF-8 first; otherwise the
  // bytes are passed on unchanged.
  if (WClassesWide())
    (void)platform::SetWindowTextW(r->osWindow, platform::Utf8ToWide(platform::CodePageToUtf8(text)).c_str());
  else
    (void)platform::SetWindowTextA(r->osWindow, text);
}

void WGetTitle(WindHandle window, PStr title) {
  // Emptied first, so an unknown window or one without a system window leaves a valid empty
  // string.
  title[0] = 0;
  const WindowRecord *r = WResolvedRecord(window);
  if (!r) {
    DWarn("WGetTitle of an unknown window");
    return;
  }
  if (IsSubpanelChild(r))
    CToPStr("Subpanel", title);
  else if (r->style == kWStyleEventHandler)
    CToPStr("Event handler", title);
  else if (r->style == kWStyleRoot)
    CToPStr("Root window", title);
  else if (r->osWindow) {
    char text[256];
    const int length = platform::GetWindowTextA(r->osWindow, text, int(sizeof text));
    // A length of 0 means no text or a failed call; both end as an empty title.
    text[length > 0 ? length : 0] = 0;
    CToPStr(text, title);
  }
}

// A subpanel child answers with the system window of its nearest host that is not itself a child:
// for a child within a child within window W, that of W. A host without a record ends the climb
// with 0.
uInt32 WGetHWND(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  while (r && IsSubpanelChild(r)) r = WRecordOf(r->host);
  return r ? r->osWindow : 0;
}

WindHandle WLookupOSWindow(uInt32 osWindow, int32 skipProcessCheck) {
  if (!osWindow || !platform::IsWindow(osWindow)) return 0;
  if (!skipProcessCheck) {
    uint32_t process = 0;
    (void)platform::GetWindowThreadProcessId(osWindow, &process);
    // The root window supplies this process's id for the comparison.
    uint32_t own = 0;
    (void)platform::GetWindowThreadProcessId(WRootOSWindow(), &own);
    if (process != own) return 0;
  }
  const WindHandle window = WRecordProperty(osWindow);
  // The property's value counts only while a record exists for it, so a leftover handle gives 0.
  return WRecordOf(window) ? window : 0;
}

bool WIsSubclassedOSWindow(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  return r && IsWrapped(r);
}

void WSetCloseable(WindHandle window, int32 closeable) {
  const WindowRecord *r = WResolvedRecord(window);
  if (!r || !r->osWindow) return;
  // Passing false fetches the window's own copy of the menu for changing; true would reset it to
  // the default.
  const platform::HMENU menu = platform::GetSystemMenu(r->osWindow, false);
  (void)platform::EnableMenuItem(menu, platform::SC_CLOSE,
                                 platform::MF_BYCOMMAND | (closeable ? platform::MF_ENABLED : platform::MF_GRAYED));
}

void WSetParentHWND(uInt32 osWindow) { gParentOSWindow = osWindow; }

uInt32 WGetParentHWND(void) { return KeptWhileAlive(&gParentOSWindow); }

void WSetPlacementHWND(uInt32 osWindow) { gPlacementOSWindow = osWindow; }

uInt32 WGetPlacementHWND(void) { return KeptWhileAlive(&gPlacementOSWindow); }

uInt32 WGetParentRect(Rect *rect) {
  const uInt32 parent = WGetParentHWND();
  platform::RECT r{};
  if (parent) (void)platform::GetWindowRect(parent, &r);
  // The two rectangles order their sides differently: left 10, top 20, right 110, bottom 220
  // becomes {20, 10, 220, 110}. Without a parent all four are 0.
  if (rect) *rect = Rect{int16(r.top), int16(r.left), int16(r.bottom), int16(r.right)};
  return parent;
}

void *WGetEngineInstance(void) { return MgModuleHandle(); }

bool WIsSubpanelWindow(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  return r && IsSubpanelChild(r);
}

int32 WSendCloseEvent(WindHandle window) {
  if (!WResolvedRecord(window)) return 0;
  WEventRec event{};
  event.kind = kEvtCloseRequest;
  event.window = window;
  event.source = kEventSourceEngine;
  return WSendEvent(&event);
}
