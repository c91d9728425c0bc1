// What the window layer's files share: the window and class records, the
// handle table and the stacking order, all under one lock, and each
// thread's message queue under its own.
//
// Lock order: the window lock before a queue's lock. No lock is held while
// a window procedure or a timer procedure runs.
#pragma once

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/window/cursor.h"
#include "platform/threads/futex_lock.h"
#include "platform/threads/message_sources.h"
#include "platform/window/window.h"

namespace platform {
struct OsEvent;

namespace window_detail {
struct MessageQueue;

struct WindowClass {
  ATOM atom;
  std::string name;
  bool wide;  // registered by the W call: its windows are Unicode windows
  uint32_t style;
  WNDPROC proc;
  int wndExtra;
  void *instance;
  uintptr_t icon, iconSmall, cursor;
  int windows;           // windows of the class that exist
  uintptr_t background;  // the brush WM_ERASEBKGND erases with, or 0
};

struct Window {
  HWND handle;
  uint32_t thread;
  std::shared_ptr<MessageQueue> queue;
  WindowClass *windowClass;
  WNDPROC proc;
  bool unicode;
  uint32_t style, exStyle;
  HWND parent;  // the window a child lies in
  HWND owner;   // the top-level window that owns a top-level one
  intptr_t id, userData;
  RECT rect;         // a child's in its parent's client coordinates, else the screen's
  RECT frame;        // the frame's width on each side: the client area lies inside
  std::string text;  // UTF-8
  std::vector<intptr_t> extra;
  std::vector<std::pair<std::string, intptr_t>> properties;
  std::vector<HWND> children;  // front to back
  RECT restore;                // the place to go back to from minimised or maximised
  bool destroying;
  gdi_detail::Region update;                     // client coordinates
  bool updateErase;                              // WM_ERASEBKGND before the next painting
  std::shared_ptr<gdi_detail::Surface> surface;  // a top-level window's backing surface
  uint8_t alpha = 255;                           // a layered window's constant alpha
  bool frameActive = false;                      // the frame is drawn active
  // The system menu: each command with its MF_GRAYED and MF_DISABLED bits.
  std::vector<std::pair<UINT, UINT>> systemMenu;
};

// The system menu a window starts with.
std::vector<std::pair<UINT, UINT>> DefaultSystemMenu();

// The widths of the frame a window of these styles has on each side.
RECT FrameWidths(uint32_t style, uint32_t exStyle);
// The client area's size, as a rect at 0, 0.
inline RECT ClientBox(const Window &w) {
  return RECT{0, 0, std::max(0, w.rect.right - w.rect.left - w.frame.left - w.frame.right),
              std::max(0, w.rect.bottom - w.rect.top - w.frame.top - w.frame.bottom)};
}

// The lock over windows, classes and the stacking order.
std::mutex &WindowLock();

// Under the window lock: the window of a live handle, else null.
Window *FindWindow(HWND handle);
// Under the window lock: enters a new window in the table and answers its
// handle (0 when every slot is taken).
HWND AddWindow(std::unique_ptr<Window> window);
// Under the window lock: takes the window out of the table (its handle is
// stale from now on) and hands it back.
std::unique_ptr<Window> RemoveWindow(HWND handle);
// The calling thread's queue when the handle names a live window of the
// calling thread, else null. Takes no lock.
MessageQueue *OwnWindowQueue(HWND handle);
int WindowCount();
// Under the window lock: the handles of every window.
std::vector<HWND> LiveWindows();

// Under the window lock: the top-level windows, front to back.
std::vector<HWND> &TopLevelOrder();
// Under the window lock: the list the window stands in (its parent's
// children, or the top-level order).
std::vector<HWND> &SiblingsOf(const Window &window);
// Under the window lock: enters a new window at the top of its band.
void StackNewWindow(Window &window);
// Under the window lock: takes the window out of the stacking order.
void UnstackWindow(const Window &window);

// Under the window lock: the class of that name or atom, else null.
WindowClass *FindClass(const std::string &name);
WindowClass *FindClassByAtom(ATOM atom);
int ClassCount();
// A class name as the lookup compares it; a value below 0x10000 is an atom.
bool IsAtom(const void *name);

// A message sent from another thread, on the sender's stack until done.
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
  std::atomic<bool> done;
  std::shared_ptr<MessageQueue> sender;
};

struct Timer {
  HWND hwnd;
  uintptr_t id;
  uint32_t elapse;
  uint32_t due;  // tick clock
  TIMERPROC proc;
};

struct MessageQueue {
  uint32_t thread;
  FutexLock lock;
  std::deque<SentMessage *> sent;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  bool closed = false;   // its thread has ended
  uint32_t changed = 0;  // QS_ bits of what arrived since the queue was last looked at
  uintptr_t nextTimerId = 1;
  int paintWindows = 0;  // windows of the thread whose update region is not empty
  OsEvent *arrived;      // set when something arrives
  QueueWatch watch;

  explicit MessageQueue(uint32_t threadId);
  ~MessageQueue();
};

// The calling thread's queue, made on first use (null when out of memory).
MessageQueue *CurrentQueue();
// The calling thread's queue, null when it has made none yet.
MessageQueue *CurrentQueueIfMade();
std::shared_ptr<MessageQueue> CurrentQueueShared();
// The queue of the thread with that kernel id, null when it has none.
std::shared_ptr<MessageQueue> QueueOfThread(uint32_t threadId);
int QueueCount();

// Under the queue's lock: records what arrived; the queue's event is to be
// set once the lock is released.
void NoteArrival(MessageQueue &queue, uint32_t bits);
// Sets the queue's event: a wait of its thread that watches messages ends.
void WakeQueue(MessageQueue &queue);

// The QS_ bit of an input or posted message.
uint32_t StatusBitOf(UINT message);

// Runs the messages other threads sent to the calling thread's queue.
void ServeSentMessages(MessageQueue &queue);
// Hands the result back to the sender and lets it go on; the record is
// the sender's from then on.
void CompleteSent(SentMessage *sent, LRESULT result);

// Which messages a retrieval takes. Its windows are listed under the window
// lock, so that a queue's lock is enough to match messages against it.
struct MessageFilter {
  HWND window;                // 0: any; kThreadMessagesOnly: thread messages only
  std::vector<HWND> windows;  // a filter window and the windows inside it
  UINT first, last;           // 0, 0: every message

  bool TakesWindow(HWND handle) const;
  bool TakesMessage(UINT message) const;
  // Whether it takes WM_MESSAGESOURCE of the thread's message sources.
  bool TakesSources() const { return TakesWindow(0) && TakesMessage(WM_MESSAGESOURCE); }
};

// Under the queue's lock: the earliest due timer that the filter takes,
// turned into WM_TIMER in *msg; with remove, its next due time is set.
// False when none is due.
bool TakeDueTimer(MessageQueue &queue, const MessageFilter &filter, bool remove, MSG *msg);
// Under the queue's lock: whether a timer is due.
bool TimerDue(const MessageQueue &queue);
// Ticks until the queue has something to look at: 0 when something arrived
// since it was last looked at or a timer is due, else the ticks until the
// next timer, -1 when none is set.
int32_t TicksUntilReady(MessageQueue &queue);
int TimerCount();
void CountTimers(int delta);
// Drops every timer of the window.
void RemoveWindowTimers(MessageQueue &queue, HWND window);

// Destroys, without messages, every window of the calling thread that is
// left when the thread ends.
void DropThreadWindows(uint32_t threadId);

// ---- Painting: everything here is under the window lock.

// Whether the window and every window it lies in are visible.
bool IsShown(const Window &window);
Window &TopLevelOf(Window &window);
// The screen point of the window's client origin.
POINT ClientOrigin(const Window &window);
// Where the window's client origin lies on its top-level window's surface.
POINT OffsetInTop(const Window &window);
// The part of the client area that drawing reaches, in client coordinates.
gdi_detail::Region VisibleRegion(const Window &window);

// Replaces the window's update region, keeping the thread's count of
// windows to paint; one that becomes invalid wakes the thread.
void SetUpdate(Window &window, gdi_detail::Region region);
// Empties the window's update region as SetUpdate does, and answers what
// it held.
gdi_detail::Region TakeUpdate(Window &window);
// Adds the area (client coordinates) to the update regions of the window
// and of its visible children under it.
void AddUpdate(Window &window, const gdi_detail::Region &area, bool erase);
// Empties the update regions of the window and every window inside it.
void ClearUpdates(Window &window);
// WM_PAINT in *msg for the first window of the calling thread that the
// filter takes and whose update region is not empty. Takes the window lock
// itself: called with no lock held.
bool TakePaint(const MessageFilter &filter, MSG *msg);

// The part of the desktop that monitors show, in screen coordinates.
// Takes the monitors' lock, which comes after the window lock.
gdi_detail::Region DesktopRegion();
// The part of the window's client area that lies on the desktop, in client
// coordinates: what the window system ever asks a window to draw.
gdi_detail::Region OnDesktop(const Window &window);
// Invalidates the part on the desktop of every shown window, after the
// monitors changed. Takes the window lock itself.
void RepaintDesktop();

// Makes the backing surface of a new top-level window.
void MakeSurface(Window &window);
// After a window's place or visibility changed: remakes a top-level
// surface that changed size, and invalidates what became uncovered and
// what has to be drawn afresh.
void NotePlaced(Window &window, const RECT &oldRect, bool wasShown);
// The surface of the window's top-level window (null when it has none),
// for the desktop's composer and for tests. Takes the window lock.
std::shared_ptr<gdi_detail::Surface> WindowSurface(HWND window);

// A device context on the window's surface clipped to its visible part
// and, when limit is given, to that region (client coordinates); it is
// released by ReleaseDC.
HDC WindowDc(Window &window, const gdi_detail::Region *limit);

// What the default procedure does for WM_ERASEBKGND: fills the client
// area, through the context's clip, with the class's background brush.
// Answers 1 when it did, 0 when the class has no brush (the window's own
// painting is then to erase). Takes the window lock itself.
LRESULT EraseBackground(HWND window, HDC dc);

// ---- Frames, under the window lock.

// The HT code of a point in the window's own coordinates (the top-left of
// its whole rect at 0, 0).
int HitTestFrame(const Window &window, POINT at);
// Draws the frame on the window's surface; nothing for a window without
// one or not shown.
void DrawFrame(Window &window);

// ---- What the default procedure does with the frame's messages; each
// takes the window lock itself.

// WM_NCHITTEST: the HT code of the screen point.
LRESULT HitTestAt(HWND window, POINT screen);
// WM_NCACTIVATE: draws the frame active or not.
void SetFrameActive(HWND window, bool active);
// WM_SYSCOMMAND SC_MOVE and SC_SIZE: runs the move/size loop, the pointer
// starting at the screen point.
void RunMoveSizeLoop(HWND window, WPARAM command, POINT from);
// The activation a button press brings, asked of the window by
// WM_MOUSEACTIVATE: answers whether the press is to be eaten.
bool ActivateOnPress(HWND target, int hit, UINT message);

// ---- The desktop.

// Set when drawing changed a shown surface or the screen took damage;
// cleared by the composer.
std::atomic<bool> &DesktopChanged();
// Under the window lock: the screen rect is to be composed again.
void NoteScreenDamage(const RECT &rect);
// After the monitors changed: the desktop's frame takes their bounds, all
// of it to be composed. Takes the desktop's lock.
void RemakeDesktopFrame();
// Called by the calling thread's message retrieval, idle when it found
// nothing: composes when the thread is the desktop's and what changed is
// due to be shown.
void ComposeWhenDue(bool idle);
// A top-level window as the composer sees it: its surface, its place on
// the screen and its alpha (255: opaque).
struct Layer {
  std::shared_ptr<gdi_detail::Surface> surface;
  RECT rect;
  uint8_t alpha;
};
// Composes the dirty part (screen coordinates) of the screen into the
// frame, whose top-left pixel lies at origin: black where no layer lies,
// the layers back to front, an opaque one copied, another blended over
// what lies under it. A pixel under an opaque layer is written once.
void ComposeLayers(gdi_detail::Surface &frame, POINT origin, const gdi_detail::Region &dirty,
                   const std::vector<Layer> &layers);

// The application comes to the front or goes to the back as a whole: the
// active window is deactivated and remembered, and every top-level window
// gets WM_ACTIVATEAPP; coming back, the remembered window is active again.
// Nothing happens when the application is already so.
void SetApplicationActive(bool active);
// The window that the display's close request goes to; 0 for none.
HWND DesktopCloseWindow();

// Under the window lock: a window that goes loses the activation.
void ForgetActiveWindow(HWND window);
// Under the window lock: a window that goes loses the capture and the
// focus.
void ForgetInputWindow(HWND window);

// Two 16-bit words in one parameter, low first, as messages carry points
// and sizes.
inline LPARAM PackWords(int32_t low, int32_t high) { return LPARAM(uint32_t(high) << 16 | (uint32_t(low) & 0xFFFF)); }
// The point two signed 16-bit words carry, x low.
inline POINT UnpackPoint(LPARAM packed) {
  return POINT{int16_t(uint32_t(packed) & 0xFFFF), int16_t(uint32_t(packed) >> 16)};
}

// The position of the pointer, as input last reported it.
POINT LastPointerPosition();
void SetLastPointerPosition(POINT point);

int PropertyCount();
void CountProperties(int delta);

// ---- Cursors (see platform/window/cursor.h).

// A built-in cursor's shape: the rows of its picture, each after a line
// break, one character a pixel: '.' transparent, '#' black, 'o' white.
struct CursorShape {
  uintptr_t id;  // its IDC_ id
  POINT hotSpot;
  const char *picture;
};
const CursorShape *BuiltInCursorShapes(int *count);
// The cursors CreateCursor made that are not destroyed.
int CursorCount();
// Enters a made cursor of the image (its inverts filled with 0 when
// short), counted as the caller's; 0 for a size out of range, pixels that
// do not match it, or when no memory or handle is left.
HCURSOR AddMadeCursor(CursorImage image);
// What the default procedure answers to WM_SETCURSOR. Takes the locks it
// needs itself; holds none while it asks the parent.
LRESULT DefaultSetCursor(HWND window, WPARAM wParam, LPARAM lParam);
}  // namespace window_detail
}  // namespace platform
