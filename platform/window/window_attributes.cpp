// What a window carries: its procedure, styles, id, user word and the extra
// words of its class (window longs), named properties, whether it is
// enabled, and its text. Text is kept as UTF-8 and converted at the call:
// the A calls speak the engine's code page, the W calls UTF-16.
#include <strings.h>
#include <unistd.h>

#include <cstring>

#include "platform/locale/utf8_text.h"
#include "platform/locale/wide_text.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
std::atomic<int> gProperties{0};

// Under the window lock: the word a long index names, null when it names
// none.
intptr_t *LongSlot(Window &w, int index) {
  switch (index) {
    case GWL_ID: return &w.id;
    case GWL_USERDATA: return &w.userData;
    default: break;
  }
  if (index < 0 || index % 4 != 0 || size_t(index / 4) >= w.extra.size()) return nullptr;
  return &w.extra[size_t(index / 4)];
}

// Under the window lock: a new style may give the window another frame,
// which is drawn, and with it another client area, drawn afresh.
void Restyled(Window &w) {
  const RECT frame = FrameWidths(w.style, w.exStyle);
  const bool changed = frame.left != w.frame.left || frame.top != w.frame.top || frame.right != w.frame.right ||
                       frame.bottom != w.frame.bottom;
  w.frame = frame;
  if (!IsShown(w)) return;
  DrawFrame(w);
  if (changed) AddUpdate(w, OnDesktop(w), true);
}

intptr_t GetLong(HWND window, int index) {
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<intptr_t>(w->proc);
    case GWL_STYLE: return intptr_t(w->style);
    case GWL_EXSTYLE: return intptr_t(w->exStyle);
    case GWL_HWNDPARENT: return intptr_t(w->parent ? w->parent : w->owner);
    default: break;
  }
  const intptr_t *slot = LongSlot(*w, index);
  return slot ? *slot : 0;
}

intptr_t SetLong(HWND window, int index, intptr_t value) {
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  if (!w) return 0;
  intptr_t old;
  switch (index) {
    case GWL_WNDPROC:
      if (!value) return 0;
      old = reinterpret_cast<intptr_t>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_STYLE:
      old = intptr_t(w->style);
      w->style = uint32_t(value);
      Restyled(*w);
      return old;
    case GWL_EXSTYLE:
      old = intptr_t(w->exStyle);
      w->exStyle = uint32_t(value);
      Restyled(*w);
      return old;
    default: break;
  }
  intptr_t *slot = LongSlot(*w, index);
  if (!slot) return 0;
  old = *slot;
  *slot = value;
  return old;
}

// Under the window lock: the property of that name, or the end.
auto FindProperty(Window &w, const std::string &name) {
  auto it = w.properties.begin();
  while (it != w.properties.end() && strcasecmp(it->first.c_str(), name.c_str()) != 0) ++it;
  return it;
}

// Runs action(window, the property of that name or the end, the name as
// kept) under the
// window lock; false for a stale window or no name.
template <typename Action>
bool WithProperty(HWND window, const char *name, Action action) {
  if (!name) return false;
  const std::string key = CodePageToUtf8(name);
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  if (!w) return false;
  action(*w, FindProperty(*w, key), key);
  return true;
}

// Copies text and a NUL into out (capacity units); answers the units copied.
template <typename Unit>
int CopyOut(const std::basic_string<Unit> &text, Unit *out, int capacity) {
  if (!out || capacity <= 0) return 0;
  const size_t n = std::min(text.size(), size_t(capacity - 1));
  std::copy(text.begin(), text.begin() + ptrdiff_t(n), out);
  out[n] = 0;
  return int(n);
}

bool SetText(HWND window, std::string utf8) {
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  if (!w) return false;
  w->text = std::move(utf8);
  DrawFrame(*w);  // the caption shows the text
  return true;
}

// The window's text, empty for a stale handle.
std::string TextOf(HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  return w ? w->text : std::string();
}
}  // namespace

int PropertyCount() { return gProperties.load(); }

void CountProperties(int delta) { gProperties += delta; }
}  // namespace window_detail

using namespace window_detail;

bool IsWindow(HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  return FindWindow(window) != nullptr;
}

bool IsWindowUnicode(HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  return w && w->unicode;
}

uint32_t GetWindowThreadProcessId(HWND window, uint32_t *process) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  if (!w) return 0;
  if (process) *process = uint32_t(getpid());
  return w->thread;
}

intptr_t GetWindowLongA(HWND window, int index) { return GetLong(window, index); }
intptr_t GetWindowLongW(HWND window, int index) { return GetLong(window, index); }
intptr_t SetWindowLongA(HWND window, int index, intptr_t value) { return SetLong(window, index, value); }
intptr_t SetWindowLongW(HWND window, int index, intptr_t value) { return SetLong(window, index, value); }

bool SetPropA(HWND window, const char *name, intptr_t value) {
  if (!name || !*name) return false;
  return WithProperty(window, name, [&](Window &w, auto it, const std::string &key) {
    if (it != w.properties.end()) {
      it->second = value;
      return;
    }
    w.properties.emplace_back(key, value);
    CountProperties(1);
  });
}

intptr_t GetPropA(HWND window, const char *name) {
  intptr_t value = 0;
  WithProperty(window, name, [&](Window &w, auto it, const std::string &) {
    if (it != w.properties.end()) value = it->second;
  });
  return value;
}

intptr_t RemovePropA(HWND window, const char *name) {
  intptr_t value = 0;
  WithProperty(window, name, [&](Window &w, auto it, const std::string &) {
    if (it == w.properties.end()) return;
    value = it->second;
    w.properties.erase(it);
    CountProperties(-1);
  });
  return value;
}

bool SetLayeredWindowAttributes(HWND window, uint32_t, uint8_t alpha, uint32_t flags) {
  if (flags != LWA_ALPHA) return false;
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  if (!w || w->parent || !(w->exStyle & WS_EX_LAYERED)) return false;
  if (w->alpha == alpha) return true;
  w->alpha = alpha;
  if (w->style & WS_VISIBLE) NoteScreenDamage(w->rect);
  return true;
}

bool EnableWindow(HWND window, bool enable) {
  bool wasDisabled;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    Window *w = FindWindow(window);
    if (!w) return false;
    wasDisabled = w->style & WS_DISABLED;
    if (wasDisabled == !enable) return wasDisabled;
    w->style = enable ? w->style & ~WS_DISABLED : w->style | WS_DISABLED;
  }
  SendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  return w && !(w->style & WS_DISABLED);
}

bool SetWindowTextA(HWND window, const char *text) { return SetText(window, text ? CodePageToUtf8(text) : ""); }

bool SetWindowTextW(HWND window, const char16_t *text) {
  return SetText(window, text ? WideToUtf8(text, WideLength(text)) : "");
}

int GetWindowTextA(HWND window, char *text, int capacity) {
  return CopyOut(Utf8ToCodePage(TextOf(window)), text, capacity);
}

int GetWindowTextW(HWND window, char16_t *text, int capacity) {
  return CopyOut(Utf8ToWide(TextOf(window)), text, capacity);
}

int GetWindowTextLengthA(HWND window) { return int(Utf8ToCodePage(TextOf(window)).size()); }

int GetWindowTextLengthW(HWND window) { return int(Utf8ToWide(TextOf(window)).size()); }
}  // namespace platform
