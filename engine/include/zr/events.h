// Engine events, the process-wide event queue and the main loop.
#pragma once

#include <cstring>

#include "zr/path.h"
#include "zr/types.h"

typedef int32 WindHandle;

constexpr WindHandle kCurrentWindow = -1;
constexpr WindHandle kRootWindow = -2;
// Every shown listed window, to invalidation and update.
constexpr WindHandle kEveryWindow = -3;

// Event kinds used by the manager and the application shell.
enum : int32 {
  kEvtNull = 0,
  kEvtLaunchArgsDone = -2,
  kEvtOpenDocument = -18,    // offered to event structures first
  kEvtOpenDocumentNow = 68,  // opened without asking them
  kEvtQuitRequest = -19,
  kEvtDisposeWindow = -134,
  kEvtStartUp = -143,
  kEvtShutDown = -144,
  kEvtCall = -145,
  kEvtWindowCreated = -3,
  kEvtMouseDown = 1,
  kEvtMouseUp = 2,
  kEvtMouseMoved = 3,
  kEvtMouseIdle = 4,
  kEvtKeyDown = 6,
  kEvtKeyRepeat = 7,
  kEvtKeyUp = 8,
  kEvtActivate = 9,
  kEvtDeactivate = 10,
  kEvtResized = 11,  // width and height changes at 20 and 24, maximized at 28, size state before at 32
  kEvtMoved = 12,
  kEvtShown = 13,
  kEvtHidden = 14,
  kEvtMinimized = 15,  // the size state before at 16
  kEvtRestored = 16,   // 2 at 16
  kEvtUpdate = 17,     // the rect to draw (local) at 16
  kEvtAppDeactivated = 20,
  kEvtAppActivated = 21,
  kEvtRightMouseDown = 22,
  kEvtTimer = 32,          // a window timer's id at offset 16
  kEvtLosingFocus = 42,    // the window receiving the focus at offset 16
  kEvtGettingFocus = 43,   // the window losing the focus at offset 16
  kEvtSystemColours = 51,  // 1 at 16 for a colour change, 0 after the first paint out of minimized
  kEvtEndNestedLoop = 52,  // ends a loop run while the loop state is saved
  kEvtMouseEntered = 49,
  kEvtMouseLeft = 50,
  kEvtWheel = 53,
  kEvtSizeMoveBegins = 54,
  kEvtSizeMoveEnds = 55,
  kEvtResumePanelInput = 56,  // deferred input of the window resumes
  kEvtWrappedDestroyed = 57,
  kEvtFrontDocumentShown = 65,
};

// Event sources: made by the engine, or made from operating-system input.
enum : int32 { kEventSourceEngine = 1, kEventSourceInput = 2 };

// Open-document events: the path (a handle the receiver disposes) at
// offset 16, the open flags (i16: bits 0-1 window state, bit 2 a further
// open option, bit 3 template mode) at 20, the argument of the
// load-progress display at 22 (-2: none).
enum : int16 { kOpenDocModeOpen = 0, kOpenDocModeNew = 8 };
enum : int32 { kOpenDocPathOffset = 16, kOpenDocModeOffset = 20, kOpenDocWindowRefOffset = 22 };

// WEventRec: 50 bytes copied by value. {i32 kind, i32 window, i32 stamp,
// i32 source, 32 bytes of kind data, i16 tail}. The kind data is laid out
// per kind by byte offset from the start of the record; use the accessors.
#pragma pack(push, 1)
struct WEventRec {
  int32 kind;
  WindHandle window;
  int32 stamp;
  int32 source;
  uInt8 data[32];
  int16 tail;

  int32 GetI32(int32 offset) const {
    int32 v;
    std::memcpy(&v, reinterpret_cast<const uInt8 *>(this) + offset, 4);
    return v;
  }
  void SetI32(int32 offset, int32 v) { std::memcpy(reinterpret_cast<uInt8 *>(this) + offset, &v, 4); }
  int16 GetI16(int32 offset) const {
    int16 v;
    std::memcpy(&v, reinterpret_cast<const uInt8 *>(this) + offset, 2);
    return v;
  }
  void SetI16(int32 offset, int16 v) { std::memcpy(reinterpret_cast<uInt8 *>(this) + offset, &v, 2); }
  void *GetPtr(int32 offset) const {
    void *v;
    std::memcpy(&v, reinterpret_cast<const uInt8 *>(this) + offset, sizeof v);
    return v;
  }
  void SetPtr(int32 offset, const void *v) { std::memcpy(reinterpret_cast<uInt8 *>(this) + offset, &v, sizeof v); }
};
#pragma pack(pop)
static_assert(sizeof(WEventRec) == 50);
static_assert(offsetof(WEventRec, window) == 4);
static_assert(offsetof(WEventRec, stamp) == 8);
static_assert(offsetof(WEventRec, source) == 12);
static_assert(offsetof(WEventRec, data) == 16);
static_assert(offsetof(WEventRec, tail) == 48);

// An event procedure: proc(event, the window's reference value) -> result.
typedef int32 (*WEventProc)(WEventRec *event, intptr_t refValue);
// Queue filter: gets a queue entry (i32 level, then the event); nonzero holds it.
// It runs with the queue locked and must not post.
typedef int32 (*WEventFilter)(const void *entry);
typedef int32 (*WFlushPredicate)(const WEventRec *event, intptr_t user);

// A call event (kind -145) runs fn(a, b, c, d) on the main thread when it is
// delivered; its hold function, when given, is asked with the same four
// arguments each time the entry is considered and keeps it queued while
// it answers nonzero.
typedef void (*WCallEventProc)(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
typedef int32 (*WCallHoldProc)(intptr_t a, intptr_t b, intptr_t c, intptr_t d);

// Level kinds of posting: 0 any nesting depth, 1 the outermost loop only,
// 2 any depth but not during tracking or modal dialogs, 3 the poster's own
// depth or shallower.
enum : int32 { kLevelAnyDepth = 0, kLevelRoot = 1, kLevelNotModal = 2, kLevelPosterDepth = 3 };

// The event queue.
[[nodiscard]] MgErr WEventQueueInit(int32 create);
[[nodiscard]] MgErr WEnqueueEvent(WEventRec *event, int32 unique, int32 levelKind);
// The window manager's own posts (timers, disposal, quit request): the
// stamp is -1 (no nesting level) for level kind 0, else 0.
[[nodiscard]] MgErr WPostEventDefaultStamp(WEventRec *event, int32 unique, int32 levelKind);
// The one posting path of engine events. Word 2 of the event (stamp) gets
// the poster's call-instrument nesting level by the nesting mode: 0 and -1
// are stored as given; 1 stores the current depth when the poster runs on
// the user-interface execution system outside VI code, else -1 (deliver
// at any depth). Any other mode warns and leaves the word as it was.
enum : int32 { kNestingAsGivenZero = 0, kNestingAnyLevel = -1, kNestingOfPoster = 1 };
[[nodiscard]] MgErr WPostEventAtLevel(WEventRec *event, int32 unique, int32 levelKind, int32 nestingMode);
// WPostEventAtLevel with the poster's nesting level (mode 1).
ZR_EXPORT [[nodiscard]] MgErr WPostEvent(WEventRec *event, int32 unique, int32 levelKind);
// Posts an open-document request for the path to the root window. The
// event owns the path from then on; when it cannot be posted the path is
// disposed here.
[[nodiscard]] MgErr WPostOpenDocument(Path path, int16 mode);
int32 WGetNextEvent(WEventRec *out);
int32 WCountPendingEvents(void);
int32 WFindQueuedEvent(const WEventRec *event);
int32 WEventsEqual(const WEventRec *a, const WEventRec *b);
int32 WFlushEventsIf(WFlushPredicate predicate, intptr_t user);
void WFlushWindowEvents(WindHandle window);
void WFlushEventKind(int32 kind);
void WSetEventFilter(WEventFilter filter);
[[nodiscard]] MgErr WPostCallEvent(WCallEventProc fn, int32 unique, int32 levelKind, int32 stamp, intptr_t a,
                                   intptr_t b, intptr_t c, intptr_t d, WCallHoldProc hold);
// Removes the queued calls of fn with those arguments: how many.
int32 WFlushCallEvents(WCallEventProc fn, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
int32 WSendEvent(WEventRec *event);
int32 WDispatchEvent(WEventRec *event);
int32 WDispatchPendingEvents(void);

// Window styles.
enum : int32 { kWStyleEventHandler = 0x2000, kWStyleRoot = 0x8000 };

// Windows known to the event layer.
[[nodiscard]] MgErr WInitWindowSystem(void);
void WTermWindowSystem(void);
void WSetEventProc(WindHandle window, WEventProc proc);
void WDestroy(WindHandle window);
int32 WGetStyle(WindHandle window);
// A window's title. WGetTitle names the event-handler and root windows by
// their kind; an unknown window gets the warning and an empty title.
void WSetTitle(WindHandle window, ConstPStr title);
void WGetTitle(WindHandle window, PStr title);
// Whether the window is shown on the screen.
bool WIsVisible(WindHandle window);
// The reset of a window's set-up depth, for the manager's shutdown.
void WResetSetupDepth(WindHandle window);
int32 WDisposeEventProc(WEventRec *event, intptr_t refValue);
// The root window of the window system (0 while it is down).
uintptr_t GetZRAppWindHandle(void);
// The window system's window of an engine window (a subpanel child's is
// its host's; 0 for none), and the engine window of a window system's
// window (0 for none, or for a window of another process unless the check
// is skipped).
uInt32 WGetHWND(WindHandle window);
WindHandle WLookupOSWindow(uInt32 osWindow, int32 skipProcessCheck);
// The keyboard focus: WSetFocusWindow moves it when the window does not
// have it; WForceSetFocus tells the window losing it (kind 42) and the one
// receiving it (kind 43) in any case.
WindHandle WGetFocusWindow(void);
void WSetFocusWindow(WindHandle window);
void WForceSetFocus(WindHandle window);

// The main loop.
ZR_EXPORT int32 WMainLoop(int32 block, int32 messagesOn);
ZR_EXPORT void WQuit(void);
ZR_EXPORT void WQuitNestedMainLoop(void);
ZR_EXPORT [[nodiscard]] MgErr WPostQuitRequest(void);
// Wakes the main loop from any thread. Only the first wake since the last
// idle step signals the wake event; the result is 1 for that one, else 0.
ZR_EXPORT int32 WWakeMainLoop(void);
struct ThEvent;
ThEvent *WGetWakeEvent(void);
void WClearWake(void);
void WDoIdleWork(int32 runBackground, int32 dispatchEvents);
// True when an event or a message waits for the main thread; runs the
// main thread's pending occurrence handlers first. A mouse move that the
// idle region of its window says is worth no event is taken from the
// message queue instead.
ZR_EXPORT Bool32 WEventAvail(void);
// The idle step: services occurrences and connections, then runs the
// user-interface execution system (slice mode 1 in the foreground, else
// 2). 0 when nothing is left to do, 1 when connections or a run of VIs
// may bring work, 2 when VI code is still queued for the main thread.
ZR_EXPORT int32 WBackground(int32 foreground);
// The same answer as WBackground's without running anything.
int32 UIExecState(void);
bool WQuitRequested(void);
ZR_EXPORT void WSleep(int32 ms);
void WAlert(ConstPStr text);

// The hand-over server: documents sent by a later start of the same
// application (identified by the instance key) arrive as open-document
// events for the root window. It serves the application's short name as
// its service, with the topic below.
constexpr char kHandOverTopic[] = "System";
[[nodiscard]] MgErr DDEServerInit(const char *instanceKey);
void DDEServerTerm(void);
