// The theme service: "uxtheme.dll" bound at run time through the external
// library loader, one open theme per widget class, and whether visual
// styles are in use. Nothing on this platform provides the library, so the
// engine starts and stays in the classic look; a library of that name
// found by the loader is used as it would be anywhere. Nothing here is
// reported: a missing library, entry point or class leaves the classic look.
//
// The start names ThemeLoad as the binding to run on the first question
// asked of the service: the loader's search for a library the platform
// lacks walks every system folder, and a run that draws no widget never
// needs it.
#include "ui/look/theme_service.h"

#include <atomic>
#include <mutex>

#include "zr/extcode.h"
#include "zr/look.h"

ThemeService gTheme;

namespace {
int32 gUsingVisualStyles = 0;

// The binding named for the first use, while it is still to run. The
// binding thread holds the lock; the services it calls while binding ask
// again and find the binding under way.
std::atomic<bool> gBindingPending{false};
std::recursive_mutex gBindingLock;
ThemeBinder gPendingBinder = nullptr;  // under gBindingLock
bool gBindingUnderWay = false;  // under gBindingLock

void BindPendingLibrary() {
  if (!gBindingPending.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::recursive_mutex> hold(gBindingLock);
  if (gBindingUnderWay || !gBindingPending.load(std::memory_order_relaxed)) return;
  gBindingUnderWay = true;
  (void)gPendingBinder();
  gUsingVisualStyles = ThemeIsActive();
  gBindingUnderWay = false;
  gBindingPending.store(false, std::memory_order_release);
}

void CancelPendingLibrary() {
  if (!gBindingPending.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::recursive_mutex> hold(gBindingLock);
  if (!gBindingUnderWay) gBindingPending.store(false, std::memory_order_release);
}

template <typename Fn>
bool BindThemeEntry(const char *name, Fn *entry) {
  void *function = nullptr;
  if (LoadExternalFunc(name, &gTheme.library, &function) != kErrNone || !function) return false;
  *entry = reinterpret_cast<Fn>(function);
  return true;
}

void ClearThemeEntries() {
  void *library = gTheme.library;
  gTheme = ThemeService{};
  gTheme.library = library;
}

constexpr const char16_t *kThemeClassNames[kThemeClassCount] = {u"progress", u"trackbar",    u"scrollbar", u"button",
                                                                u"combobox", u"explorerbar", u"tab",       u"edit",
                                                                u"spin",     u"treeview"};
}  // namespace

int32 DUsingVisualStyles(void) {
  BindPendingLibrary();
  return gUsingVisualStyles;
}

void ThemeRefreshVisualStyles(void) {
  // A library still to be bound refreshes them when it is bound.
  if (gBindingPending.load(std::memory_order_acquire)) return;
  gUsingVisualStyles = ThemeIsActive();
}

void ThemeBindOnFirstUse(ThemeBinder bind) {
  ThemeUnload();
  const std::lock_guard<std::recursive_mutex> hold(gBindingLock);
  gPendingBinder = bind;
  gBindingPending.store(true, std::memory_order_release);
}

int32 ThemeLoadLibrary(const char *name) {
  // The common controls need no start on this platform.
  ThemeUnload();
  if (LoadExternalLib(name, &gTheme.library, nullptr) != kErrNone) {
    gTheme.library = nullptr;
    return 0;
  }
  const bool bound = BindThemeEntry("OpenThemeData", &gTheme.openThemeData) &&
                     BindThemeEntry("DrawThemeBackground", &gTheme.drawThemeBackground) &&
                     BindThemeEntry("CloseThemeData", &gTheme.closeThemeData) &&
                     BindThemeEntry("IsThemeActive", &gTheme.isThemeActive) &&
                     BindThemeEntry("GetThemeColor", &gTheme.getThemeColor) &&
                     BindThemeEntry("IsAppThemed", &gTheme.isAppThemed) &&
                     BindThemeEntry("GetThemeInt", &gTheme.getThemeInt);
  if (!bound) {
    ThemeUnload();
    return 0;
  }
  (void)ThemeOpenClasses();
  return 1;
}

int32 ThemeLoad(void) { return ThemeLoadLibrary("uxtheme.dll"); }

int32 ThemeBound(void) {
  BindPendingLibrary();
  return gTheme.openThemeData && gTheme.drawThemeBackground && gTheme.closeThemeData && gTheme.isThemeActive &&
         gTheme.getThemeColor && gTheme.isAppThemed && gTheme.getThemeInt;
}

int32 ThemeOpenClasses(void) {
  BindPendingLibrary();  // which opens the classes once before they are opened again here
  ThemeCloseClasses();
  if (!ThemeBound()) return 0;
  for (int32 i = 0; i < kThemeClassCount; ++i) {
    gTheme.classes[i] = gTheme.openThemeData(0, kThemeClassNames[i]);
    if (!gTheme.classes[i]) {
      ThemeCloseClasses();
      return 0;
    }
  }
  return 1;
}

void ThemeCloseClasses(void) {
  for (ThemeHandle &handle : gTheme.classes) {
    if (handle && gTheme.closeThemeData) (void)gTheme.closeThemeData(handle);
    handle = nullptr;
  }
}

void ThemeUnload(void) {
  CancelPendingLibrary();
  ThemeCloseClasses();
  ClearThemeEntries();
  if (gTheme.library) UnloadExternalLib(gTheme.library);
  gTheme.library = nullptr;
}

int32 ThemeIsActive(void) {
  BindPendingLibrary();
  return gTheme.isThemeActive && gTheme.isAppThemed && gTheme.isThemeActive() && gTheme.isAppThemed();
}
