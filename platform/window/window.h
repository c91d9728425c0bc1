// Windows and message queues of the engine's own desktop.
//
// The engine's window code is written call by call against a window system
// with window classes and procedures, per-thread message queues, sent and
// posted messages and timers; this layer is that system. Messages, styles
// and flags keep the numbers that code uses.
//
// A window is named by a 32-bit handle of a slot index (low 16 bits) and a
// generation (bits 16 to 30): a handle whose window is gone is refused,
// never followed. A window belongs to the thread that made it; its messages
// go to that thread's queue. Any thread may post or send to any window.
//
// A thread's queue is served in this order: messages sent to it from other
// threads (run at once, never returned), posted messages, input (pointer
// moves coalesced), WM_MESSAGESOURCE of a ready message source of the
// thread (see platform/threads/message_sources.h), WM_QUIT, WM_PAINT of a
// window that has something to paint (see Painting), then WM_TIMER of a
// due timer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/monitors_change_count.h"

namespace platform {
using HWND = uint32_t;  // 0: no window
using HMONITOR = uint32_t;
using ATOM = uint16_t;
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, uintptr_t id, uint32_t time);
using WNDENUMPROC = int (*)(HWND window, LPARAM context);

struct POINT {
  int32_t x, y;
};
struct RECT {
  int32_t left, top, right, bottom;
};
// 28 bytes: window, message, parameters, tick time, screen point.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  uint32_t time;
  POINT pt;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;   // wParam: WA_ code; lParam: the other window
constexpr UINT WM_SETFOCUS = 0x0007;   // wParam: the window that lost the focus
constexpr UINT WM_KILLFOCUS = 0x0008;  // wParam: the window that gets it
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;  // wParam: activated; lParam: the other thread
// Asks the window under the pointer for the cursor: wParam that window,
// lParam the HT code (low word) and the pointer message (high word); the
// answer is nonzero when a cursor was set (see platform/window/cursor.h).
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;  // wParam: the top-level window; answers MA_ code
constexpr UINT WM_GETMINMAXINFO = 0x0024;  // lParam: MINMAXINFO *
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCHITTEST = 0x0084;   // lParam: the screen point; answers an HT code
constexpr UINT WM_NCACTIVATE = 0x0086;  // wParam: the frame is to look active
// Pointer input over the frame: wParam the HT code, lParam the screen point.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;  // a key while Alt is down
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_SYSCOMMAND = 0x0112;  // wParam: SC_ code (low four bits: its detail)
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;  // lParam: the window that takes the capture
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
// This layer's own: a message source of the thread is ready. A thread
// message made afresh from the source's readiness by every retrieval, so a
// handler that leaves input unread gets it again: wParam the descriptor,
// lParam the number of its registration. DispatchMessage runs the source's
// handler if that registration still stands, and answers 0.
constexpr UINT WM_MESSAGESOURCE = 0x03F0;
constexpr UINT WM_USER = 0x0400;
// RegisterWindowMessage answers from this range.
constexpr UINT kFirstRegisteredMessage = 0xC000;

// Window styles.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_MINIMIZE = 0x20000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_MAXIMIZE = 0x01000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// Extended styles.
constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
constexpr uint32_t WS_EX_WINDOWEDGE = 0x00000100;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr uint32_t WS_EX_CONTROLPARENT = 0x00010000;
constexpr uint32_t WS_EX_APPWINDOW = 0x00040000;
constexpr uint32_t WS_EX_LAYERED = 0x00080000;
// Class styles.
constexpr uint32_t CS_SAVEBITS = 0x0800;

// Window longs: the extra bytes of the class are read at offsets 0, 4, ...
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;

// GetWindow.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// SetWindowPos: where to insert, and flags.
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = 0xFFFFFFFF;
constexpr HWND HWND_NOTOPMOST = 0xFFFFFFFE;
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// ShowWindow. The show states (minimised, maximised, restored) are kept as
// the WS_MINIMIZE and WS_MAXIMIZE bits: a maximised top-level window fills
// its monitor's work area, a minimised one keeps its place and is not
// composed, and restoring puts back the place it had.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;
// A window filter that takes only the messages posted to the thread.
constexpr HWND kThreadMessagesOnly = 0xFFFFFFFF;

// GetQueueStatus: the high word tells what the queue holds, the low word
// what arrived since the queue was last looked at.
constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_HOTKEY = 0x0080;
constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;

// MonitorFrom*.
constexpr uint32_t MONITOR_DEFAULTTONULL = 0;
constexpr uint32_t MONITOR_DEFAULTTOPRIMARY = 1;
constexpr uint32_t MONITOR_DEFAULTTONEAREST = 2;
constexpr uint32_t MONITORINFOF_PRIMARY = 1;

// GetSystemMetrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

// Window classes. A class name is looked up ignoring ASCII case; where a
// name is expected, a value below 0x10000 is an atom instead.
struct WNDCLASSEXA {
  uint32_t style;
  WNDPROC lpfnWndProc;
  int cbWndExtra;  // bytes of window longs, a multiple of 4
  void *hInstance;
  uintptr_t hIcon;
  uintptr_t hIconSm;
  uintptr_t hCursor;
  const char *lpszClassName;
  uintptr_t hbrBackground = 0;  // a brush handle that erases the background, or 0
};
struct WNDCLASSEXW {
  uint32_t style;
  WNDPROC lpfnWndProc;
  int cbWndExtra;
  void *hInstance;
  uintptr_t hIcon;
  uintptr_t hIconSm;
  uintptr_t hCursor;
  const char16_t *lpszClassName;
  uintptr_t hbrBackground = 0;
};
// The built-in class of dialog windows (message boxes among them): made
// by its atom, it has the default procedure and no extra bytes.
constexpr ATOM kDialogClassAtom = 0x8002;
// GetClassWord: the atom of the window's class (0 for a stale window).
constexpr int GCW_ATOM = -32;
uint16_t GetClassWord(HWND window, int index);
inline const char *MAKEINTATOM(ATOM atom) { return reinterpret_cast<const char *>(uintptr_t(atom)); }

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCT {
  void *lpCreateParams;
  void *hInstance;
  uintptr_t hMenu;
  HWND hwndParent;
  int32_t cy, cx, y, x;
  uint32_t style;
  const void *lpszName;  // as the caller gave it: bytes or wide units
  const void *lpszClass;
  uint32_t dwExStyle;
};
// What WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED carry in lParam; a
// procedure may change the flags and the place while it is changing.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int32_t x, y, cx, cy;
  UINT flags;
};

ATOM RegisterClassExA(const WNDCLASSEXA *wc);
ATOM RegisterClassExW(const WNDCLASSEXW *wc);
// False while windows of the class exist, or when there is no such class.
bool UnregisterClassA(const char *name, void *instance);
bool UnregisterClassW(const char16_t *name, void *instance);

// Makes a window of the class. With WS_CHILD the parent is the window it
// lives in, else it is the owner (its top-level window, when a child is
// given). 0 when the class or the parent is unknown, when WM_NCCREATE
// answers 0 or WM_CREATE -1, or when no handle is left.
HWND CreateWindowExA(uint32_t exStyle, const char *className, const char *title, uint32_t style, int32_t x, int32_t y,
                     int32_t width, int32_t height, HWND parent, uintptr_t menu, void *instance, void *param);
HWND CreateWindowExW(uint32_t exStyle, const char16_t *className, const char16_t *title, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, uintptr_t menu, void *instance,
                     void *param);
// Destroys the window on its own thread: first the windows it owns, then
// WM_DESTROY to it, its children, and WM_NCDESTROY. False for a stale
// handle or another thread's window.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
bool IsWindowUnicode(HWND window);
// The kernel id of the thread the window belongs to (0 for a stale handle);
// the process id goes to *process when it is given.
uint32_t GetWindowThreadProcessId(HWND window, uint32_t *process);

// Procedures.
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window longs (GWL_WNDPROC subclasses the window) and properties.
intptr_t GetWindowLongA(HWND window, int index);
intptr_t SetWindowLongA(HWND window, int index, intptr_t value);
intptr_t GetWindowLongW(HWND window, int index);
intptr_t SetWindowLongW(HWND window, int index, intptr_t value);
bool SetPropA(HWND window, const char *name, intptr_t value);
intptr_t GetPropA(HWND window, const char *name);
intptr_t RemovePropA(HWND window, const char *name);
// Enables or disables the window (WM_ENABLE); answers whether it was
// disabled before.
bool EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);

// Window text, kept as UTF-8: the A calls take and give the engine's code
// page, the W calls UTF-16. Get copies at most capacity - 1 units and a NUL
// and answers the number copied.
bool SetWindowTextA(HWND window, const char *text);
bool SetWindowTextW(HWND window, const char16_t *text);
int GetWindowTextA(HWND window, char *text, int capacity);
int GetWindowTextW(HWND window, char16_t *text, int capacity);
int GetWindowTextLengthA(HWND window);
int GetWindowTextLengthW(HWND window);

// Relations.
HWND GetParent(HWND window);  // a child's parent, a pop-up's owner, else 0
HWND GetWindow(HWND window, UINT relation);
bool IsChild(HWND parent, HWND window);  // window lies somewhere inside parent
// Calls proc with each top-level window of the thread, front to back, until
// it answers 0; false when the thread has no windows.
bool EnumThreadWindows(uint32_t threadId, WNDENUMPROC proc, LPARAM context);
// The same with every top-level window of the desktop (all of them belong
// to this process); false when there are none.
bool EnumWindows(WNDENUMPROC proc, LPARAM context);

// Place and order. Top-level windows stand in two bands, top-most above
// normal; a window stands above the windows that own it. A child's place
// is in its parent's client coordinates.
bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height, UINT flags);
// Why the last SetWindowPos of the calling thread that failed failed:
// ERROR_INVALID_WINDOW_HANDLE (the window is stale); 0 before any failure.
constexpr uint32_t ERROR_INVALID_WINDOW_HANDLE = 1400;
uint32_t GetLastError();
// Answers whether the window was visible before.
bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);            // it and every window it lies in
bool GetWindowRect(HWND window, RECT *rect);  // in screen coordinates
bool GetClientRect(HWND window, RECT *rect);  // origin 0, 0
bool ClientToScreen(HWND window, POINT *point);
bool ScreenToClient(HWND window, POINT *point);

// Monitors. Unless a test declares others, there is one: 1024 x 768 at the
// origin, 32 bits per pixel, 96 dots per inch, its work area the whole of
// it. The first one declared is the primary monitor.
struct MonitorConfig {
  RECT rect;
  RECT work;
  int32_t bitsPerPixel;
  int32_t dpi;
};
struct MONITORINFO {
  RECT rcMonitor;
  RECT rcWork;
  uint32_t dwFlags;
};
// Declares the monitors (at most 16; none or null: the default one).
bool SetMonitors(const MonitorConfig *monitors, int count);
// How many times they were declared: MonitorsChangeCount() (in
// platform/window/monitors_change_count.h).
HMONITOR MonitorFromPoint(POINT point, uint32_t flags);
HMONITOR MonitorFromRect(const RECT *rect, uint32_t flags);
HMONITOR MonitorFromWindow(HWND window, uint32_t flags);
bool GetMonitorInfo(HMONITOR monitor, MONITORINFO *info);
bool GetMonitorConfig(HMONITOR monitor, MonitorConfig *config);
int GetSystemMetrics(int index);

// Message queues. The calling thread's queue is made by its first call that
// needs one, and goes, with its windows and timers, when the thread ends.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// False when the thread has no queue.
bool PostThreadMessage(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Runs the window's procedure on its thread and answers its result; while
// it waits, the sender runs the messages other threads send to it. 0 for a
// stale handle, or when the window's thread ends first.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// filterWindow: 0 any window of the thread and the thread's own messages,
// kThreadMessagesOnly only those, else that window and its children.
// first = last = 0 takes every message; WM_QUIT passes any range.
bool PeekMessage(MSG *msg, HWND filterWindow, UINT first, UINT last, UINT flags);
// Waits for a message: 1, 0 for WM_QUIT, -1 for a stale filter window or
// a wait that failed.
int GetMessage(MSG *msg, HWND filterWindow, UINT first, UINT last);
// Makes character messages of key messages (see Input).
bool TranslateMessage(const MSG *msg);
LRESULT DispatchMessage(const MSG *msg);
// A ready message source of the thread counts as a posted message that is
// held and has arrived, for as long as it is ready.
uint32_t GetQueueStatus(UINT flags);
UINT RegisterWindowMessageA(const char *name);
// Queues an input message of the display for the window's thread; a
// pointer move replaces the previous one still queued for that window.
bool QueueInputMessage(const MSG *msg);

// Timers, on the tick clock. Setting a window's timer again with its id
// replaces it. Without a window the timer belongs to the calling thread and
// gets a new id. Answers the id, 0 when the window is stale.
uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapseMs, TIMERPROC proc);
bool KillTimer(HWND window, uintptr_t id);

// Painting. Each top-level window draws into a backing surface of its
// own, 32 bits a pixel, the size of the window (made with the window,
// remade when its size changes, the overlap kept); its children draw into
// the same surface at their place, and the layer draws frames on it (see
// Frames). What follows speaks of the client area.
//
// What needs drawing is a window's update region, in client coordinates.
// Invalidating a visible window adds the area (clipped to the client area)
// to its region and, in their own coordinates, to the regions of its
// visible children under it; a window with WS_CLIPCHILDREN leaves its
// children's parts out of its own region. While a window of the thread
// has a non-empty update region, a retrieval that finds no posted message,
// input, ready source or WM_QUIT makes WM_PAINT for it, before any timer:
// the windows in stacking order, a parent before its children. WM_PAINT is
// never queued; it comes until the region is validated.
using HDC = uint32_t;  // the drawing layer's handles
using HRGN = uint32_t;

constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_ERASEBKGND = 0x0014;  // wParam: the device context
// ScrollWindowEx.
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

struct PAINTSTRUCT {
  HDC hdc;
  bool fErase;   // the background is still to be erased: WM_ERASEBKGND answered 0
  RECT rcPaint;  // the box of the update region BeginPaint took
};

// A null rect or region stands for the whole client area. Invalidating a
// hidden window changes nothing. erase: WM_ERASEBKGND comes before the
// next painting.
bool InvalidateRect(HWND window, const RECT *rect, bool erase);
bool InvalidateRgn(HWND window, HRGN region, bool erase);
// Validating takes the area from the window's own region only.
bool ValidateRect(HWND window, const RECT *rect);
bool ValidateRgn(HWND window, HRGN region);
// Whether the update region is non-empty, and its box; with erase, a
// pending WM_ERASEBKGND is sent now.
bool GetUpdateRect(HWND window, RECT *rect, bool erase);
// Copies the update region into the region; answers its kind (ERROR for a
// stale window or region).
int GetUpdateRgn(HWND window, HRGN region, bool erase);
// Sends WM_PAINT at once to the window and to each window inside it whose
// update region is not empty.
bool UpdateWindow(HWND window);
// Takes the update region (the window is valid afterwards), sends
// WM_ERASEBKGND when erasing was asked, and answers a device context
// clipped to the region taken and the visible part; 0 for a stale window.
HDC BeginPaint(HWND window, PAINTSTRUCT *paint);
bool EndPaint(HWND window, const PAINTSTRUCT *paint);
// A device context on the window's top-level surface, device coordinates
// the window's client coordinates, clipped to its visible part: its client
// area less what its WS_CLIPCHILDREN children and, with WS_CLIPSIBLINGS,
// the siblings above it (and above the windows it lies in) cover; nothing
// for a hidden window. GetDC(0) answers a context on a scratch surface of
// the primary screen's size, which nothing shows. A context is valid until
// ReleaseDC, which deletes it.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);  // 1 when released, else 0
// Moves the pixels of the scroll rect (the client area when null) by
// (dx, dy), onto the part of the visible area inside the clip rect (the
// client area when null), the update region pending in the scroll rect
// with them. What the move leaves uncovered inside the clip rect is
// answered in the region and rect given, and invalidated with
// SW_INVALIDATE (erased with SW_ERASE). Answers the kind of that area.
int ScrollWindowEx(HWND window, int dx, int dy, const RECT *scroll, const RECT *clip, HRGN updateOut,
                   RECT *updateRectOut, UINT flags);

// Layered windows: a top-level window with WS_EX_LAYERED is composed over
// what lies under it at a constant alpha (255 until one is set).
constexpr uint32_t LWA_ALPHA = 0x2;
// Only LWA_ALPHA is taken; false for a window that is not layered.
bool SetLayeredWindowAttributes(HWND window, uint32_t colourKey, uint8_t alpha, uint32_t flags);

// Frames. A window with WS_CAPTION, WS_THICKFRAME, WS_DLGFRAME or
// WS_EX_DLGMODALFRAME has a frame of the system look's frame width around
// its client area, one with WS_BORDER alone a border of its border width;
// WS_CAPTION adds a caption bar of the caption height below the top frame.
// The layer draws the frame on the window's surface when the window is
// shown, sized, restyled or activated: the frame in the button face with
// its outer line in the window-frame colour, the caption in the active or
// inactive caption colour and, with WS_SYSMENU, square boxes at its right
// end, right to left: close, then maximise (WS_MAXIMIZEBOX), then minimise
// (WS_MINIMIZEBOX). Titles and icons are not drawn.
constexpr int HTERROR = -2;
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;
constexpr int HTCLOSE = 20;
// Grows a client rect to the window rect a window of the styles has.
// Windows have no menu bar here: false when one is asked for.
bool AdjustWindowRectEx(RECT *rect, uint32_t style, bool menu, uint32_t exStyle);

// System commands, and the system menu that holds them. A window's menu
// holds SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE and
// SC_CLOSE, each enabled, until changed; it is never shown. A grayed
// SC_CLOSE draws the close box's cross grey and keeps the command from
// closing the window.
constexpr WPARAM SC_SIZE = 0xF000;  // plus the side: 1 left ... 8 bottom right
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
using HMENU = uintptr_t;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
// The window's system menu; with revert, its items are set back and 0 is
// answered.
HMENU GetSystemMenu(HWND window, bool revert);
// Items are named by command (MF_BYCOMMAND).
bool DeleteMenu(HMENU menu, UINT item, UINT flags);
// Answers the item's state before (MF_GRAYED, MF_DISABLED bits), -1 when
// the menu has no such item.
int EnableMenuItem(HMENU menu, UINT item, UINT enable);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // 0xFFFFFFFF when absent

// What the default procedure does with the frame's messages:
// - WM_NCHITTEST: the HT code of the point: the boxes, HTSYSMENU at the
//   caption's left end (with WS_SYSMENU), HTCAPTION, the sides and corners
//   of a sizing frame (a corner reaches twice the frame width along each
//   side), HTBORDER on other frames, HTCLIENT, HTNOWHERE outside;
// - WM_NCLBUTTONDOWN: on the caption SC_MOVE | HTCAPTION, on a sizing
//   side SC_SIZE plus the side, on a box its command, as WM_SYSCOMMAND;
// - WM_SYSKEYDOWN of VK_F4: WM_SYSCOMMAND SC_CLOSE;
// - WM_SYSCOMMAND: SC_CLOSE sends WM_CLOSE unless grayed; SC_MINIMIZE,
//   SC_MAXIMIZE and SC_RESTORE show the window so; SC_MOVE and SC_SIZE run
//   the move/size loop;
// - WM_NCACTIVATE: draws the frame active or not, answers 1;
// - WM_ACTIVATE: an activated window takes the focus;
// - WM_MOUSEACTIVATE: MA_ACTIVATE.
//
// The move/size loop, on the window's thread: WM_ENTERSIZEMOVE, then
// WM_GETMINMAXINFO for the tracking limits; it holds the capture and
// follows the pointer, moving or sizing the window with SetWindowPos
// (WM_WINDOWPOSCHANGING, WM_MOVE, WM_SIZE) within the limits, and
// dispatches what else comes (sent messages, timers, paints, the display's
// input) until the left button is released or a key ends it (Escape puts
// the window back); then WM_EXITSIZEMOVE. A maximised window is neither
// moved nor sized.
struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

// Activation. One top-level window is active; activating another sends
// WM_NCACTIVATE and WM_ACTIVATE (WA_INACTIVE) to the one before and
// WM_NCACTIVATE and WM_ACTIVATE to the new one, with the other window in
// lParam, and, when the activation moves to another thread's window (or
// to none or from none), WM_ACTIVATEAPP to the top-level windows of the
// thread that loses it and of the thread that gains it. Showing a window
// with an activating command, and a button press on a window whose
// WM_MOUSEACTIVATE answers MA_ACTIVATE or MA_ACTIVATEANDEAT, activate its
// top-level window; the EAT answers keep the press from the window.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;
// Answers the window active before; 0, and no change, for a stale one.
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
// Brings the window's top-level window to the front of its band and
// activates it, and brings the desktop's screen to the front of the user's
// system with its input focus (the X window is raised and focused). Every
// window of the desktop belongs to this process, so the request is always
// granted; false, changing nothing, for a stale window.
bool SetForegroundWindow(HWND window);
// What a thread's windows hold of the activation, the focus and the
// capture: each window when it belongs to the thread, else 0. False for a
// null record or a wrong size.
struct GUITHREADINFO {
  uint32_t cbSize;  // sizeof(GUITHREADINFO)
  HWND hwndActive;
  HWND hwndFocus;
  HWND hwndCapture;
};
bool GetGUIThreadInfo(uint32_t threadId, GUITHREADINFO *info);

// Input. The desktop's display delivers pointer and key input (see
// platform/window/desktop.h and platform/display/display.h).
//
// Pointer input goes to the window that has the capture, else to the top
// visible window under the pointer (the innermost visible enabled child
// there; a disabled child passes it to what lies under it). That window is
// asked WM_NCHITTEST (HTTRANSPARENT: the input goes nowhere), then, for a
// button press when its top-level window is not the active one,
// WM_MOUSEACTIVATE (wParam the top-level window, lParam the HT code low
// and the message high): MA_ACTIVATE and MA_ACTIVATEANDEAT activate the
// top-level window, the EAT answers keep the press from the window. Then,
// for a move or a button, it is sent WM_SETCURSOR (wParam itself, lParam
// the HT code low and the client message's number high, WM_MOUSEMOVE or
// WM_LBUTTONDOWN say, over the frame too), and the message is queued;
// HTNOWHERE and HTERROR get WM_SETCURSOR and nothing else. Under the
// capture neither WM_NCHITTEST nor WM_SETCURSOR is sent: the capturing
// window sets its own cursor. A disabled top-level window takes nothing
// but WM_SETCURSOR with HTERROR in the low word: no hit test, no message,
// no wheel, no activation.
//
// Over the client area (and always under the capture) the input comes with
// the point in client coordinates in lParam (x low, y high word) and the
// buttons and modifier keys down in wParam (MK_ bits); WM_MOUSEWHEEL has
// the distance in the high word of wParam, WHEEL_DELTA a notch, positive
// away from the user, and the screen point in lParam. Over the frame it
// comes as WM_NC* messages with the HT code in wParam and the screen point
// in lParam. No double-click messages are made: a second press is a press
// (the numbers below are for code that names the messages of a click
// series it counts itself, within GetDoubleClickTime).
//
// Keys go to the focus window: WM_KEYDOWN and WM_KEYUP, or WM_SYSKEYDOWN
// and WM_SYSKEYUP while Alt is down without Control (the release of Alt
// itself included) and for F10, with the virtual key in wParam and in
// lParam: the repeat count in bits 0-15, the scan code in bits 16-23, bit
// 24 for an extended key (the cursor block, right Control and Alt, the
// keypad's Enter and "/"), bit 29 (the context) while Alt is down without
// Control, bit 30 when the key was down before, bit 31 for a release.
// A key held down repeats on the tick clock: kKeyRepeatDelay after its
// press, then every kKeyRepeatInterval, as WM_KEYDOWN (WM_SYSKEYDOWN) with
// bit 30 set to the focus window of the moment; when the thread that routes
// the input falls behind, one message carries the repeats it missed in its
// repeat count. Only the key pressed last repeats; Shift, Control, Alt and
// the lock keys never do, and pressing or releasing them leaves the repeat
// going. Releasing the repeating key ends it. The repeats come by a timer
// of the routing thread (the desktop's): while a key repeats, that thread
// holds one more timer. A key pressed again by the display counts as a
// repeat and starts the delay over.
constexpr uint32_t kKeyRepeatDelay = 500;    // ms from the press to the first repeat
constexpr uint32_t kKeyRepeatInterval = 33;  // ms between repeats, about 30 a second

// Input messages beside those listed with the others.
// Sent to every top-level window when the display's keyboard map changes.
constexpr UINT WM_INPUTLANGCHANGE = 0x0051;
constexpr UINT WM_SYSCHAR = 0x0106;        // as WM_CHAR, typed while Alt is down
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;  // never made (see above)
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSELEAVE = 0x02A3;  // posted; see TrackMouseEvent
constexpr int WHEEL_DELTA = 120;

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Virtual keys. Letters and the main keyboard's digits are their upper-case
// ASCII codes ('A', '0'). The display reports either Shift, Control and
// Alt as VK_SHIFT, VK_CONTROL and VK_MENU, right Control and Alt with the
// extended bit.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;  // Page Up
constexpr UINT VK_NEXT = 0x22;   // Page Down
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_NUMPAD0 = 0x60;  // to VK_NUMPAD0 + 9, with Num Lock on
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;  // to VK_F1 + 11 for F12
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
// The punctuation keys of the main keyboard, named by what they type on a
// US keyboard: unshifted, shifted.
constexpr UINT VK_OEM_1 = 0xBA;       // ; :
constexpr UINT VK_OEM_PLUS = 0xBB;    // = +
constexpr UINT VK_OEM_COMMA = 0xBC;   // , <
constexpr UINT VK_OEM_MINUS = 0xBD;   // - _
constexpr UINT VK_OEM_PERIOD = 0xBE;  // . >
constexpr UINT VK_OEM_2 = 0xBF;       // / ?
constexpr UINT VK_OEM_3 = 0xC0;       // ` ~
constexpr UINT VK_OEM_4 = 0xDB;       // [ {
constexpr UINT VK_OEM_5 = 0xDC;       // \ |
constexpr UINT VK_OEM_6 = 0xDD;       // ] }
constexpr UINT VK_OEM_7 = 0xDE;       // ' "
// A key that stands for text alone, of no key of the keyboard (what an
// input method commits, say): it types the text the display gave with it.
constexpr UINT VK_PACKET = 0xE7;

// The state of a key as input last left it: bit 15 set while it is down,
// bit 0 toggled by each press.
int16_t GetKeyState(int virtualKey);

// The key and shift state that type the character (in the engine's code
// page) on the display's keyboard, or on the US keyboard layout when the
// display has none of its own (headless): the virtual key in the low byte and,
// in the high byte, 1 for Shift, 2 for Control (4 would be Alt, which no
// character needs); -1 when no key types it. Fewer shift keys answer
// before more; the keypad, which types nothing the main keyboard does not,
// never answers.
int16_t VkKeyScanA(char character);

// Typing: TranslateMessage, given WM_KEYDOWN or WM_SYSKEYDOWN, posts the
// characters the key typed to the key message's window: WM_CHAR, or
// WM_SYSCHAR for WM_SYSKEYDOWN, each with the key message's lParam, and
// answers whether it posted any. A key the display routed types the text
// the display reported with it (at most kMaxKeyText UTF-16 units); the
// headless display has no layout of its own and lets the US layout type
// with the keys that were down at the press. A key message made otherwise
// types what the US layout gives with the keys down now. A Unicode window
// gets one message a UTF-16 unit, another window one a byte of the
// engine's code page, in which a character the page lacks is "?".
// The US layout types with Shift as the keys show (Caps Lock turns the
// case of letters); with Control, a letter types its control code
// (Control+A 0x01) and so do "[", "\", "]", "^" and "_" (0x1B to 0x1F),
// Return types 0x0A and Backspace 0x7F, other keys nothing; Control with
// Alt types nothing; Alt alone changes nothing.
constexpr size_t kMaxKeyText = 32;

// The pointer's position on the screen, as input last reported it. False
// for a null point.
bool GetCursorPos(POINT *point);
// The most time, in ms, between two presses that count as one series:
// 500.
UINT GetDoubleClickTime();

// TrackMouseEvent: WM_MOUSELEAVE is posted to the window once the pointer
// is no longer over its client area: over another window, over its frame,
// over no window, or when the window under the pointer is disabled. Under
// the capture the pointer counts as over the capturing window's client
// area. The notice comes once per request; asked for while the pointer is
// not over the client area already, it is posted at once. Only one window
// has a request at a time: the one the pointer is over.
constexpr uint32_t TME_LEAVE = 0x00000002;
constexpr uint32_t TME_CANCEL = 0x80000000;  // with TME_LEAVE: drops the window's request
struct TRACKMOUSEEVENT {
  uint32_t cbSize;  // sizeof(TRACKMOUSEEVENT)
  uint32_t dwFlags;
  HWND hwndTrack;
  uint32_t dwHoverTime;  // not used
};
// False, and nothing asked, for a null request, a wrong size, flags other
// than the above (or without TME_LEAVE), or a stale window.
bool TrackMouseEvent(TRACKMOUSEEVENT *track);

// The window under the screen point that pointer input would go to
// without a capture (a disabled top-level window too, which takes only
// WM_SETCURSOR); 0 for none.
HWND WindowFromPoint(POINT point);
// Pointer input goes to the window until the capture is released; the
// window that loses it is sent WM_CAPTURECHANGED. Answers the window that
// had it. A destroyed window loses it.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();
// Makes the window (0: none) the focus window: WM_KILLFOCUS to the one
// that loses it, WM_SETFOCUS to the new one. Answers the one before; 0,
// and no change, for a stale handle. A destroyed window loses it.
HWND SetFocus(HWND window);
HWND GetFocus();
// Shows the cursor (see platform/window/cursor.h; 0 for none) on the
// display and answers the one shown before. A handle that names no cursor
// is refused: 0 is answered and nothing changes.
uintptr_t SetCursor(uintptr_t cursor);
// Rings the display's bell.
bool MessageBeep(UINT type);

// Message boxes. The type holds the button set (low four bits), the icon,
// the default button and the flags; the answer is the id of the button
// chosen. The box is a dialog-class window (kDialogClassAtom) with the
// caption as its title, the text wrapped in the message font beside the
// icon and the buttons centred below; it is modal: the owner and the
// windows that own it are disabled until it closes. Return chooses the
// focused button (the default one at first), Tab and Shift+Tab move the
// focus, Escape and the close box choose Cancel (OK when that is the only
// button), a button's mnemonic chooses it, and so does a click.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_SETFOREGROUND = 0x10000;  // the box becomes the foreground window
constexpr UINT MB_TOPMOST = 0x40000;        // the box stays over windows that are not top-most
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// Shows the box and waits for the answer. Without an answerer and with no
// screen to show it on (no desktop, or a headless one) the caption and text
// are written to standard error and the default button is the answer, so
// that nothing waits for ever. 0 for a type that names no button set.
int MessageBoxA(HWND owner, const char *text, const char *caption, UINT type);
// Tests answer boxes: the answerer is called once the box is shown and
// drawn, inside its modal loop; a button id it returns is the answer, 0
// lets the loop go on with the input the answerer gave.
struct MessageBoxShown {
  HWND box;
  HWND owner;
  const char *caption;
  const char *text;
  UINT type;
};
using MessageBoxAnswerer = int (*)(const MessageBoxShown &shown);
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

// What the layer holds, for leak checks.
struct WindowObjectCounts {
  int windows;
  int classes;
  int queues;
  int timers;
  int properties;
  int cursors;  // made by CreateCursor and not destroyed
};
WindowObjectCounts GetWindowObjectCounts();
}  // namespace platform
