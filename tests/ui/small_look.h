// A small system look for pictures of engine windows on the desktop, so
// that whole frames fit a picture: a 10-pixel caption, a 3-pixel frame, a
// 1-pixel border, each part in a colour of its own.
#pragma once

#include "platform/system/system_look.h"

inline platform::SystemLook SmallLook() {
  platform::SystemLook look = platform::SystemLookGet();
  look.colors[platform::kSysColorButtonFace] = 0xC0C0C0;
  look.colors[platform::kSysColorWindowFrame] = 0x404040;
  look.colors[platform::kSysColorButtonShadow] = 0x606060;
  look.colors[platform::kSysColorButtonText] = 0x101010;
  look.colors[platform::kSysColorGrayText] = 0x909090;
  look.colors[platform::kSysColorActiveCaption] = 0x000080;
  look.colors[platform::kSysColorInactiveCaption] = 0x808080;
  look.captionHeight = 10;
  look.frameWidth = 3;
  look.borderWidth = 1;
  return look;
}
