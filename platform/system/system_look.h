// The system's colours, menu style and scroll-bar sizes, as the engine's
// classic widget look draws with them. The desktop offers no such settings
// to a program here, so the layer answers with one fixed light look (grey
// faces, white windows, blue selection); tests put a fixture in its place.
#pragma once

#include <cstdint>

namespace platform {

enum SystemColorIndex : int {
  kSysColorScrollBar,
  kSysColorMenu,
  kSysColorMenuBar,
  kSysColorMenuText,
  kSysColorWindow,
  kSysColorWindowFrame,
  kSysColorWindowText,
  kSysColorHighlight,
  kSysColorHighlightText,
  kSysColorButtonFace,
  kSysColorButtonShadow,
  kSysColorButtonHighlight,
  kSysColorButtonText,
  kSysColorGrayText,
  kSysColorDarkShadow,
  kSysColorLight,
  kSysColorInfoBackground,
  kSysColorInfoText,
  kSysColorCount
};

struct SystemLook {
  uint32_t colors[kSysColorCount];  // 0x00RRGGBB
  bool flatMenus;                   // menus drawn flat, with their own bar colour
  int hScrollArrowWidth;
  int vScrollArrowHeight;
  int hScrollBarHeight;
  int vScrollBarWidth;
};

const SystemLook &SystemLookGet();
// Replaces the system's look (NULL restores it). The fixture must outlive
// its use.
void SystemLookSetFixture(const SystemLook *fixture);

}  // namespace platform
