// Making and destroying windows. A new window stands at the top of its
// band (or of its parent's children) and is told WM_NCCREATE and WM_CREATE,
// either of which may refuse it. Destroying one first destroys the windows
// it owns, then tells it WM_DESTROY, destroys its children and ends with
// WM_NCDESTROY; its timers, surface and update region go with it, and the
// part of its parent it covered is to be painted again. The windows a
// thread leaves behind when it ends are dropped without messages.
#include <new>

#include "platform/locale/utf8_text.h"
#include "platform/locale/wide_text.h"
#include "platform/threads/os_thread.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
struct CreateRequest {
  uint32_t exStyle;
  const void *className;  // as given: an atom, bytes or wide units
  std::string classUtf8;
  const void *title;
  std::string titleUtf8;
  uint32_t style;
  int32_t x, y, width, height;
  HWND parent;
  uintptr_t menu;
  void *instance;
  void *param;
};

// Under the window lock: the new window's record, or null when its class
// or parent is unknown.
std::unique_ptr<Window> NewWindow(const CreateRequest &r, const std::shared_ptr<MessageQueue> &queue) {
  WindowClass *wc = IsAtom(r.className) ? FindClassByAtom(ATOM(reinterpret_cast<uintptr_t>(r.className)))
                                        : FindClass(r.classUtf8);
  if (!wc) return nullptr;
  HWND parent = 0, owner = 0;
  bool topmost = r.exStyle & WS_EX_TOPMOST;
  if (r.style & WS_CHILD) {
    if (!FindWindow(r.parent)) return nullptr;
    parent = r.parent;
  } else if (r.parent) {
    const Window *o = FindWindow(r.parent);
    if (!o) return nullptr;
    while (o->parent) o = FindWindow(o->parent);
    owner = o->handle;
    topmost = topmost || (o->exStyle & WS_EX_TOPMOST);  // owned windows stand above their owner
  }
  std::unique_ptr<Window> w(new (std::nothrow) Window{});
  if (!w) return nullptr;
  w->thread = queue->thread;
  w->queue = queue;
  w->windowClass = wc;
  w->proc = wc->proc;
  w->unicode = wc->wide;
  w->style = r.style & ~WS_VISIBLE;  // shown once made
  w->exStyle = topmost ? r.exStyle | WS_EX_TOPMOST : r.exStyle & ~WS_EX_TOPMOST;
  w->parent = parent;
  w->owner = owner;
  w->id = parent ? intptr_t(r.menu) : 0;
  w->rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
  w->frame = FrameWidths(w->style, w->exStyle);
  w->systemMenu = DefaultSystemMenu();
  w->text = r.titleUtf8;
  w->extra.assign(size_t(wc->wndExtra / 4), 0);
  return w;
}

HWND Create(const CreateRequest &r) {
  const std::shared_ptr<MessageQueue> queue = CurrentQueueShared();
  if (!queue) return 0;
  HWND handle;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    std::unique_ptr<Window> w = NewWindow(r, queue);
    if (!w) return 0;
    WindowClass *wc = w->windowClass;
    handle = AddWindow(std::move(w));
    if (!handle) return 0;
    ++wc->windows;
    StackNewWindow(*FindWindow(handle));
    MakeSurface(*FindWindow(handle));
  }
  CREATESTRUCT cs{r.param, r.instance, r.menu, r.parent, r.height, r.width, r.y, r.x, r.style, r.title, r.className,
                  r.exStyle};
  if (SendMessage(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
      SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    return 0;
  }
  if (r.style & WS_VISIBLE) ShowWindow(handle, SW_SHOWNA);
  return handle;
}

// Under the window lock: takes the window out of the table, the stacking
// order and its class; timers go with it.
void Free(HWND handle) {
  Window *w = FindWindow(handle);
  if (!w) return;
  UnstackWindow(*w);
  ForgetInputWindow(handle);
  ForgetActiveWindow(handle);
  --w->windowClass->windows;
  CountProperties(-int(w->properties.size()));
  SetUpdate(*w, gdi_detail::Region());
  {
    std::lock_guard<FutexLock> hold(w->queue->lock);
    RemoveWindowTimers(*w->queue, handle);
  }
  RemoveWindow(handle);
}

// Destroys the window and all it holds. checkThread: only the window's own
// thread may start a destruction; what it holds goes with it.
bool Destroy(HWND handle, bool checkThread) {
  std::vector<HWND> owned;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    Window *w = FindWindow(handle);
    if (!w || w->destroying || (checkThread && w->thread != OsThreadId())) return false;
    w->destroying = true;
    const bool wasShown = IsShown(*w);
    w->style &= ~WS_VISIBLE;
    NotePlaced(*w, w->rect, wasShown);
    for (HWND other : TopLevelOrder()) {
      const Window *o = FindWindow(other);
      if (o && o->owner == handle) owned.push_back(other);
    }
  }
  for (HWND o : owned) Destroy(o, false);
  SendMessage(handle, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    if (Window *w = FindWindow(handle)) children = w->children;
  }
  for (HWND c : children) Destroy(c, false);
  SendMessage(handle, WM_NCDESTROY, 0, 0);
  std::lock_guard<std::mutex> hold(WindowLock());
  Free(handle);
  return true;
}

// Under the window lock: drops the window, the windows inside it and the
// windows it owns.
void Drop(HWND handle) {
  Window *w = FindWindow(handle);
  if (!w) return;
  const std::vector<HWND> children = w->children;
  for (HWND c : children) Drop(c);
  std::vector<HWND> owned;
  for (HWND other : TopLevelOrder()) {
    const Window *o = FindWindow(other);
    if (o && o->owner == handle) owned.push_back(other);
  }
  for (HWND o : owned) Drop(o);
  Free(handle);
}
}  // namespace

void DropThreadWindows(uint32_t threadId) {
  std::lock_guard<std::mutex> hold(WindowLock());
  for (HWND h : LiveWindows()) {
    const Window *w = FindWindow(h);  // an earlier drop may have taken it
    if (w && w->thread == threadId) Drop(h);
  }
}
}  // namespace window_detail

using namespace window_detail;

HWND CreateWindowExA(uint32_t exStyle, const char *className, const char *title, uint32_t style, int32_t x, int32_t y,
                     int32_t width, int32_t height, HWND parent, uintptr_t menu, void *instance, void *param) {
  if (!className) return 0;
  return Create(CreateRequest{exStyle, className, IsAtom(className) ? std::string() : CodePageToUtf8(className), title,
                              title ? CodePageToUtf8(title) : std::string(), style, x, y, width, height, parent, menu,
                              instance, param});
}

HWND CreateWindowExW(uint32_t exStyle, const char16_t *className, const char16_t *title, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, uintptr_t menu, void *instance,
                     void *param) {
  if (!className) return 0;
  return Create(CreateRequest{exStyle, className,
                              IsAtom(className) ? std::string() : WideToUtf8(className, WideLength(className)), title,
                              title ? WideToUtf8(title, WideLength(title)) : std::string(), style, x, y, width, height,
                              parent, menu, instance, param});
}

bool DestroyWindow(HWND window) { return Destroy(window, true); }
}  // namespace platform
