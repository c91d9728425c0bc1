// The theme service: "uxtheme.dll" bound at run time through the external
// library loader, one open theme per widget class, and whether visual
// styles are in use. Nothing on this platform provides the library, so the
// engine starts and stays in the classic look; a library of that name
// found by the loader is used as it would be anywhere. Nothing here is
// reported: a missing library, entry point or class leaves the classic look.
#include "ui/look/theme_service.h"

#include "zr/extcode.h"
#include "zr/look.h"

ThemeService gTheme;

namespace {
int32 gUsingVisualStyles = 0;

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

int32 DUsingVisualStyles(void) { return gUsingVisualStyles; }

void ThemeRefreshVisualStyles(void) { gUsingVisualStyles = ThemeIsActive(); }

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
  return gTheme.openThemeData && gTheme.drawThemeBackground && gTheme.closeThemeData && gTheme.isThemeActive &&
         gTheme.getThemeColor && gTheme.isAppThemed && gTheme.getThemeInt;
}

int32 ThemeOpenClasses(void) {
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
  ThemeCloseClasses();
  ClearThemeEntries();
  if (gTheme.library) UnloadExternalLib(gTheme.library);
  gTheme.library = nullptr;
}

int32 ThemeIsActive(void) {
  return gTheme.isThemeActive && gTheme.isAppThemed && gTheme.isThemeActive() && gTheme.isAppThemed();
}
