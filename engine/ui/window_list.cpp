// The window list: engine window records, newest first.
//
// A WindHandle is the address of a record. Records are created at the
// head of the list; WDestroy moves a record to the list of records waiting
// for disposal, blanks its queued events and posts a disposal event (-134)
// to the dispose window, whose procedure frees the record once everything
// queued before it has been delivered. Handles are only ever compared with
// the records on the two lists, so a stale or forged handle is refused
// without being read.
// The window system starts with two records: the dispose window (an
// event-handler window) and above it the root window, which receives the
// application-wide events. Windows made later stack above both, so the
// manager's shutdown can destroy windows from the head until it reaches
// one of these two.
//
// The list is touched only on the main thread.
#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/memory.h"

namespace {
constexpr int32 kDisposeHandleOffset = 16;

struct WindowRec {
  int32 style;
  int16 setupDepth;
  WEventProc proc;
  intptr_t refValue;
  WindowRec *next;
  uInt32 osWindow;   // the window system's window, 0 for none
  uInt8 title[256];  // Pascal string
};

WindowRec *gHead;
WindowRec *gDestroyed;
WindowRec *gRoot;
WindowRec *gDispose;
WindHandle gFocus;
WindHandle gMouseDown;
bool gChangingFocus;

WindHandle HandleOf(const WindowRec *w) { return WindHandle(reinterpret_cast<intptr_t>(w)); }

// The live record of a handle (-2: the root window), or null.
WindowRec *FindOn(WindowRec *list, WindHandle window) {
  for (WindowRec *w = list; w; w = w->next)
    if (HandleOf(w) == window) return w;
  return nullptr;
}

WindowRec *Find(WindHandle window) { return window == kRootWindow ? gRoot : FindOn(gHead, window); }

void Unlink(WindowRec **list, WindowRec *target) {
  for (WindowRec **link = list; *link; link = &(*link)->next) {
    if (*link == target) {
      *link = target->next;
      target->next = nullptr;
      return;
    }
  }
}

void FreeRecord(WindowRec *w) { AZDisposePtr(reinterpret_cast<UPtr>(w)); }

void FreeList(WindowRec **list) {
  while (WindowRec *w = *list) {
    *list = w->next;
    FreeRecord(w);
  }
}

int32 RootEventProc(WEventRec *, intptr_t) { return 0; }

// Flush predicate of the window-system shutdown: frees the record of every
// disposal still queued and blanks the entry.
int32 DisposeQueued(const WEventRec *event, intptr_t disposeWindow) {
  if (event->kind != kEvtDisposeWindow || event->window != WindHandle(disposeWindow)) return 0;
  WEventRec copy = *event;
  WDisposeEventProc(&copy, 0);
  return 1;
}
}  // namespace

WindHandle WNewWindowRecord(int32 style, WEventProc proc, intptr_t refValue) {
  auto *w = reinterpret_cast<WindowRec *>(AZNewPClr(sizeof(WindowRec)));
  if (!w) return 0;
  w->style = style;
  w->proc = proc;
  w->refValue = refValue;
  w->next = gHead;
  gHead = w;
  return HandleOf(w);
}

MgErr WInitWindowSystem(void) {
  if (gRoot) return kErrNone;
  WSetQuitFlag(false);
  if (MgErr err = WCreateRootOSWindow()) return err;
  if (MgErr err = WWakeInit()) {
    WDestroyRootOSWindow();
    return err;
  }
  gDispose = reinterpret_cast<WindowRec *>(WNewWindowRecord(kWStyleEventHandler, WDisposeEventProc, 0));
  gRoot = gDispose ? reinterpret_cast<WindowRec *>(WNewWindowRecord(kWStyleRoot, RootEventProc, 0)) : nullptr;
  if (!gRoot) {
    WFinishWindowSystem();
    return kErrMemFull;
  }
  return kErrNone;
}

void WFinishWindowSystem(void) {
  if (gDispose) WFlushEventsIf(DisposeQueued, HandleOf(gDispose));
  for (WindowRec *w = gHead; w; w = w->next)
    if (w != gRoot && w != gDispose) WFlushWindowEvents(HandleOf(w));
  FreeList(&gHead);
  FreeList(&gDestroyed);
  gRoot = nullptr;
  gDispose = nullptr;
  gFocus = 0;
  gMouseDown = 0;
  WTrackQueueEmpty();
  WWakeTerm();
  WDestroyRootOSWindow();
}

WindHandle WRootWindowHandle(void) { return gRoot ? HandleOf(gRoot) : 0; }

WindHandle WDisposeWindowHandle(void) { return gDispose ? HandleOf(gDispose) : 0; }

WindHandle WGetFirstWindow(void) { return gHead ? HandleOf(gHead) : 0; }

bool WLookupEventProc(WindHandle window, WEventProc *proc, intptr_t *refValue) {
  const WindowRec *w = Find(window);
  if (!w) return false;
  *proc = w->proc;
  *refValue = w->refValue;
  return true;
}

void WSetEventProc(WindHandle window, WEventProc proc) {
  if (WindowRec *w = Find(window)) w->proc = proc;
}

uInt8 *WRecordTitle(WindHandle window) {
  WindowRec *w = Find(window);
  return w ? w->title : nullptr;
}

int32 WGetStyle(WindHandle window) {
  const WindowRec *w = Find(window);
  return w ? w->style : 0;
}

void WResetSetupDepth(WindHandle window) {
  if (WindowRec *w = Find(window)) w->setupDepth = 0;
}

int32 WChangeSetupDepth(WindHandle window, int32 delta) {
  WindowRec *w = Find(window);
  if (!w) w = FindOn(gDestroyed, window);
  if (!w) return 0;
  w->setupDepth = int16(w->setupDepth + delta);
  return w->setupDepth;
}

uInt32 WGetHWND(WindHandle window) {
  const WindowRec *w = Find(window);
  return w ? w->osWindow : 0;
}

WindHandle WLookupOSWindow(uInt32 osWindow) {
  if (!osWindow) return 0;
  for (const WindowRec *w = gHead; w; w = w->next)
    if (w->osWindow == osWindow) return HandleOf(w);
  return 0;
}

WindHandle WGetFocusWindow(void) { return gFocus; }

void WSetFocusWindow(WindHandle window) {
  if (window != gFocus) WForceSetFocus(window);
}

void WForceSetFocus(WindHandle window) {
  if (gChangingFocus) {
    DPrintf("Got a reentrant call to WForceSetFocus... Ignoring the call!");
    return;
  }
  gChangingFocus = true;
  const WindHandle previous = gFocus;
  WEventRec event{};
  event.source = kEventSourceEngine;
  if (previous) {
    event.kind = kEvtLosingFocus;
    event.window = previous;
    event.SetI32(16, window);
    WSendEvent(&event);
  }
  if (window) {
    event.kind = kEvtGettingFocus;
    event.window = window;
    event.SetI32(16, previous);
    WSendEvent(&event);
  }
  gFocus = window;
  gChangingFocus = false;
}

WindHandle WMouseDownWindow(void) { return gMouseDown; }

void WSetMouseDownWindow(WindHandle window) { gMouseDown = window; }

void WDestroy(WindHandle window) {
  WindowRec *w = Find(window);
  if (!w) {
    DWarn("WDestroy of an unknown window");
    return;
  }
  Unlink(&gHead, w);
  w->next = gDestroyed;
  gDestroyed = w;
  if (w == gRoot) gRoot = nullptr;
  if (w == gDispose) gDispose = nullptr;
  if (gMouseDown == window) gMouseDown = 0;
  WFlushWindowEvents(HandleOf(w));
  WEventRec event{};
  event.kind = kEvtDisposeWindow;
  event.window = WDisposeWindowHandle();
  event.SetI32(kDisposeHandleOffset, HandleOf(w));
  // Without a dispose window or a queue nothing can refer to the record
  // later, so it goes at once.
  if (!event.window || WPostEvent(&event, 0, kLevelAnyDepth) != kErrNone) {
    Unlink(&gDestroyed, w);
    FreeRecord(w);
  }
}

int32 WDisposeEventProc(WEventRec *event, intptr_t) {
  if (event->kind != kEvtDisposeWindow) return 0;
  WindowRec *w = FindOn(gDestroyed, event->GetI32(kDisposeHandleOffset));
  if (!w) {
    DWarn("bad window record in a disposal event");
    return 0;
  }
  if (w->setupDepth != 0) {
    DWarn("disposing a window that is set up for drawing");
    return 0;
  }
  if (gFocus == HandleOf(w)) gFocus = 0;
  Unlink(&gDestroyed, w);
  FreeRecord(w);
  return 0;
}
