// One monitor of the given bounds (work area the same, 32 bits deep) for
// tests that place windows; null puts the default monitors back.
#pragma once

#include "platform/window/window.h"
#include "zr/geometry.h"

inline bool SetTestScreen(const Rect *screen) {
  if (!screen) return platform::SetMonitors(nullptr, 0);
  const platform::RECT r{screen->left, screen->top, screen->right, screen->bottom};
  const platform::MonitorConfig one{r, r, 32, 96};
  return platform::SetMonitors(&one, 1);
}
