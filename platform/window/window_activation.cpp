// Activation: the one active top-level window, what changing it tells the
// windows, and the activation a button press brings.
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
// Under the window lock.
HWND gActive = 0;
// The application is in front; while it is not, the window that was
// active when it went to the back.
bool gApplicationActive = true;
HWND gActiveBeforeDeactivation = 0;
// While the application's coming to the front is being told to its
// windows: a window they activate then is not told of it a second time.
bool gTellingAppActivation = false;

// Under the window lock: the top-level window the window lies in.
HWND TopLevelHandle(HWND window) {
  Window *w = FindWindow(window);
  return w ? TopLevelOf(*w).handle : 0;
}

uint32_t ThreadOf(HWND window) {
  const Window *w = window ? FindWindow(window) : nullptr;
  return w ? w->thread : 0;
}

// Under the window lock: the top-level windows of the thread.
std::vector<HWND> TopLevelsOf(uint32_t thread) {
  std::vector<HWND> out;
  if (!thread) return out;
  for (HWND h : TopLevelOrder())
    if (const Window *w = FindWindow(h); w && w->thread == thread) out.push_back(h);
  return out;
}
}  // namespace

void ForgetActiveWindow(HWND window) {
  if (gActive == window) gActive = 0;
  if (gActiveBeforeDeactivation == window) gActiveBeforeDeactivation = 0;
}

void SetApplicationActive(bool active) {
  HWND previous = 0, restored = 0;
  std::vector<HWND> all;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    if (gApplicationActive == active) return;
    gApplicationActive = active;
    if (active) {
      restored = gActiveBeforeDeactivation;
      gActiveBeforeDeactivation = 0;
    } else {
      previous = gActiveBeforeDeactivation = gActive;
      gActive = 0;
    }
    all = TopLevelOrder();
  }
  if (previous) {
    SendMessage(previous, WM_NCACTIVATE, 0, 0);
    SendMessage(previous, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  if (active) {
    std::lock_guard<std::mutex> hold(WindowLock());
    gTellingAppActivation = true;
  }
  for (HWND h : all) SendMessage(h, WM_ACTIVATEAPP, active ? 1 : 0, 0);
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    gTellingAppActivation = false;
  }
  if (!restored) return;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    // Gone meanwhile, or another was activated since.
    if (!FindWindow(restored) || gActive) return;
    gActive = restored;
  }
  SendMessage(restored, WM_NCACTIVATE, 1, 0);
  SendMessage(restored, WM_ACTIVATE, WA_ACTIVE, 0);
}

bool ActivateOnPress(HWND target, int hit, UINT message) {
  HWND top;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    top = TopLevelHandle(target);
    if (!top || top == gActive) return false;
  }
  const LRESULT answer = SendMessage(target, WM_MOUSEACTIVATE, WPARAM(top), PackWords(hit, int32_t(message)));
  if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) SetActiveWindow(top);
  return answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
}
}  // namespace window_detail

using namespace window_detail;

HWND SetActiveWindow(HWND window) {
  HWND previous;
  uint32_t oldThread, newThread;
  std::vector<HWND> losing, gaining;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    if (window) {
      window = TopLevelHandle(window);
      if (!window) return 0;
    }
    previous = gActive;
    if (previous == window) return previous;
    gActive = window;
    oldThread = ThreadOf(previous);
    newThread = ThreadOf(window);
    if (oldThread != newThread && !gTellingAppActivation) {
      losing = TopLevelsOf(oldThread);
      gaining = TopLevelsOf(newThread);
    }
  }
  if (previous) {
    SendMessage(previous, WM_NCACTIVATE, 0, 0);
    SendMessage(previous, WM_ACTIVATE, WA_INACTIVE, LPARAM(window));
  }
  for (HWND h : losing) SendMessage(h, WM_ACTIVATEAPP, 0, LPARAM(newThread));
  for (HWND h : gaining) SendMessage(h, WM_ACTIVATEAPP, 1, LPARAM(oldThread));
  if (window) {
    SendMessage(window, WM_NCACTIVATE, 1, 0);
    SendMessage(window, WM_ACTIVATE, WA_ACTIVE, LPARAM(previous));
  }
  return previous;
}

HWND GetActiveWindow() {
  std::lock_guard<std::mutex> hold(WindowLock());
  return gActive;
}
}  // namespace platform
