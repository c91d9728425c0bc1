// The bound entry points of the theme service and its open class handles,
// shared by the service's management and the themed widget routines.
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "zr/types.h"

// The service's calls, as the library exports them. Results are status
// codes: 0 or above is success.
using ThemeHandle = void *;
using OpenThemeDataFn = ThemeHandle (*)(uint32_t window, const char16_t *classList);
using DrawThemeBackgroundFn = int32_t (*)(ThemeHandle theme, uint32_t dc, int32_t part, int32_t state,
                                          const platform::RECT *rect, const platform::RECT *clip);
using CloseThemeDataFn = int32_t (*)(ThemeHandle theme);
using IsThemeActiveFn = int32_t (*)();
using GetThemeColorFn = int32_t (*)(ThemeHandle theme, int32_t part, int32_t state, int32_t property,
                                    uint32_t *colourRef);
using IsAppThemedFn = int32_t (*)();
using GetThemeIntFn = int32_t (*)(ThemeHandle theme, int32_t part, int32_t state, int32_t property, int32_t *value);

// The classes, in the order they are opened.
enum ThemeClass {
  kThemeProgress,
  kThemeTrackbar,
  kThemeScrollbar,
  kThemeButton,
  kThemeCombobox,
  kThemeExplorerbar,
  kThemeTab,
  kThemeEdit,
  kThemeSpin,
  kThemeTreeview,
  kThemeClassCount
};

struct ThemeService {
  void *library = nullptr;
  OpenThemeDataFn openThemeData = nullptr;
  DrawThemeBackgroundFn drawThemeBackground = nullptr;
  CloseThemeDataFn closeThemeData = nullptr;
  IsThemeActiveFn isThemeActive = nullptr;
  GetThemeColorFn getThemeColor = nullptr;
  IsAppThemedFn isAppThemed = nullptr;
  GetThemeIntFn getThemeInt = nullptr;
  ThemeHandle classes[kThemeClassCount] = {};
};
extern ThemeService gTheme;

// Binds the service from the library of that name (ThemeLoad names the
// system's; tests name their own).
int32 ThemeLoadLibrary(const char *name);

inline bool ThemeSucceeded(int32_t status) { return status >= 0; }
