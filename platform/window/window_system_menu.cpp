// System menus: the commands a window's frame offers, kept per window and
// never shown. A menu handle is its window's handle.
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
// Under the window lock: the item of the command, or null.
std::pair<UINT, UINT> *ItemOf(Window &w, UINT command) {
  for (auto &item : w.systemMenu)
    if (item.first == command) return &item;
  return nullptr;
}
}  // namespace
}  // namespace window_detail

using namespace window_detail;

HMENU GetSystemMenu(HWND window, bool revert) {
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  if (!w) return 0;
  if (!revert) return HMENU(window);
  w->systemMenu = DefaultSystemMenu();
  DrawFrame(*w);
  return 0;
}

bool DeleteMenu(HMENU menu, UINT item, UINT flags) {
  if (flags != MF_BYCOMMAND) return false;
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(HWND(menu));
  if (!w) return false;
  std::pair<UINT, UINT> *found = ItemOf(*w, item);
  if (!found) return false;
  w->systemMenu.erase(w->systemMenu.begin() + (found - w->systemMenu.data()));
  if (item == SC_CLOSE) DrawFrame(*w);
  return true;
}

int EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(HWND(menu));
  std::pair<UINT, UINT> *found = w ? ItemOf(*w, item) : nullptr;
  if (!found) return -1;
  const UINT before = found->second;
  found->second = enable & (MF_GRAYED | MF_DISABLED);
  if (item == SC_CLOSE && before != found->second) DrawFrame(*w);
  return int(before);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  if (flags != MF_BYCOMMAND) return 0xFFFFFFFF;
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(HWND(menu));
  const std::pair<UINT, UINT> *found = w ? ItemOf(*w, item) : nullptr;
  return found ? found->second : 0xFFFFFFFF;
}
}  // namespace platform
