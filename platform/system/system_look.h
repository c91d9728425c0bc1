// The system's colours, menu style, scroll-bar sizes, window-frame sizes
// and caption font, as the engine's classic widget look and the window
// frames draw with them. The desktop offers no such settings to a program
// here, so the layer answers with one fixed light look (grey faces, white
// windows, blue selection and captions); tests put a fixture in its place.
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
  kSysColorActiveCaption,
  kSysColorInactiveCaption,
  kSysColorCaptionText,
  kSysColorInactiveCaptionText,
  kSysColorCount
};

struct SystemLook {
  uint32_t colors[kSysColorCount];  // 0x00RRGGBB
  bool flatMenus;                   // menus drawn flat, with their own bar colour
  int hScrollArrowWidth;
  int vScrollArrowHeight;
  int hScrollBarHeight;
  int vScrollBarWidth;
  // Window frames: the caption bar's height, the width of a sizing or
  // dialog frame, and of a thin border.
  int captionHeight;
  int frameWidth;
  int borderWidth;
  // The caption's font: face (null: "Tahoma"), height as a logical font
  // gives it, and weight.
  const char *captionFace;
  int captionFontHeight;
  int captionFontWeight;
  // The font of message boxes: face (null: "Tahoma") and height.
  const char *messageFace = nullptr;
  int messageFontHeight = -11;
  // Menu windows: the system version the menus' animation follows (the
  // layer reports NT 5.1), whether menus animate and whether they fade in
  // rather than slide.
  int versionMajor = 5;
  int versionMinor = 1;
  bool menuAnimation = true;
  bool menuFade = true;
};

const SystemLook &SystemLookGet();
// Replaces the system's look (NULL restores it). The fixture must outlive
// its use.
void SystemLookSetFixture(const SystemLook *fixture);

}  // namespace platform
