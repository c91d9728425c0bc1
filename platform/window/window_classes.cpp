// Window classes: registered by name, found by name (ignoring ASCII case)
// or by the atom registration gave. A class registered through the wide
// call makes Unicode windows. A class cannot go while windows of it exist.
#include <strings.h>

#include <new>

#include "platform/locale/utf8_text.h"
#include "platform/locale/wide_text.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
constexpr ATOM kFirstClassAtom = 0xC000;

struct Classes {
  std::vector<std::unique_ptr<WindowClass>> list;
  ATOM nextAtom = kFirstClassAtom;
};

Classes &TheClasses() {
  static Classes *classes = new Classes;
  return *classes;
}

ATOM Register(std::unique_ptr<WindowClass> wc) {
  if (wc->name.empty() || !wc->proc || wc->wndExtra < 0 || wc->wndExtra % 4 != 0) return 0;
  std::lock_guard<std::mutex> hold(WindowLock());
  Classes &c = TheClasses();
  if (FindClass(wc->name) || c.nextAtom == 0) return 0;  // taken, or every atom given out
  wc->atom = c.nextAtom++;
  const ATOM atom = wc->atom;
  c.list.push_back(std::move(wc));
  return atom;
}

bool Unregister(const std::string &name, const void *given) {
  std::lock_guard<std::mutex> hold(WindowLock());
  WindowClass *wc = IsAtom(given) ? FindClassByAtom(ATOM(reinterpret_cast<uintptr_t>(given))) : FindClass(name);
  if (!wc || wc->windows > 0) return false;
  auto &list = TheClasses().list;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == wc) {
      list.erase(it);
      return true;
    }
  return false;
}
}  // namespace

bool IsAtom(const void *name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

WindowClass *FindClass(const std::string &name) {
  for (auto &wc : TheClasses().list)
    if (strcasecmp(wc->name.c_str(), name.c_str()) == 0) return wc.get();
  return nullptr;
}

// The dialog class: built in, found by its atom alone, never unregistered.
// Message boxes and other dialogs of the window system are of it.
WindowClass &DialogClass() {
  static WindowClass *dialog =
      new WindowClass{kDialogClassAtom, std::string(), false, 0, DefWindowProcA, 0, nullptr, 0, 0, 0, 0, 0};
  return *dialog;
}

WindowClass *FindClassByAtom(ATOM atom) {
  if (atom == kDialogClassAtom) return &DialogClass();
  for (auto &wc : TheClasses().list)
    if (wc->atom == atom) return wc.get();
  return nullptr;
}

int ClassCount() {
  std::lock_guard<std::mutex> hold(WindowLock());
  return int(TheClasses().list.size());
}
}  // namespace window_detail

using namespace window_detail;

namespace {
template <typename ClassEx>
ATOM RegisterFrom(const ClassEx *wc, std::string name, bool wide) {
  std::unique_ptr<WindowClass> made(new (std::nothrow) WindowClass{0, std::move(name), wide, wc->style, wc->lpfnWndProc,
                                                                   wc->cbWndExtra, wc->hInstance, wc->hIcon,
                                                                   wc->hIconSm, wc->hCursor, 0, wc->hbrBackground});
  return made ? Register(std::move(made)) : 0;
}
}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA *wc) {
  if (!wc || !wc->lpszClassName || IsAtom(wc->lpszClassName)) return 0;
  return RegisterFrom(wc, CodePageToUtf8(wc->lpszClassName), false);
}

ATOM RegisterClassExW(const WNDCLASSEXW *wc) {
  if (!wc || !wc->lpszClassName || IsAtom(wc->lpszClassName)) return 0;
  return RegisterFrom(wc, WideToUtf8(wc->lpszClassName, WideLength(wc->lpszClassName)), true);
}

uint16_t GetClassWord(HWND window, int index) {
  if (index != GCW_ATOM) return 0;
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  return w ? w->windowClass->atom : 0;
}

bool UnregisterClassA(const char *name, void *) {
  if (!name) return false;
  return Unregister(IsAtom(name) ? std::string() : CodePageToUtf8(name), name);
}

bool UnregisterClassW(const char16_t *name, void *) {
  if (!name) return false;
  return Unregister(IsAtom(name) ? std::string() : WideToUtf8(name, WideLength(name)), name);
}
}  // namespace platform
