// A window port for the drawing benchmarks: the memory and window systems,
// the engine's colours (with the application palette a maker gives, when
// there is one),
// the image table and the drawing manager, and one shown document window
// made the port; and all of it given back.
#pragma once

#include <vector>

#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/support.h"
#include "zr/thread.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace drawing_port {
inline WindHandle gWindow;

inline int32 IgnoreEvents(WEventRec *, intptr_t) { return 0; }

// An application palette: the cubes in index order, the greys after them.
inline UHandle AppPalette() {
  const uInt32 six[] = {0, 51, 102, 153, 204, 255}, five[] = {0, 64, 128, 192, 255};
  std::vector<uInt32> words{221};
  for (uInt32 i = 0; i < 221; ++i) {
    words.push_back(i < 125 ? five[i / 25] << 16 | five[i / 5 % 5] << 8 | five[i % 5] : 0);
    words.push_back(i < 216 ? six[i / 36] << 16 | six[i / 6 % 6] << 8 | six[i % 6] : (25 + 51 * (i - 216)) * 0x010101);
  }
  UHandle h = nullptr;
  return AZNewHandleFromPtr(words.data(), &h, int32(words.size() * 4)) == kErrNone ? h : nullptr;
}

// False when any step fails.
inline bool Open(const Rect &place, UHandle (*makeAppPalette)() = nullptr) {
  if (MemInit() != kErrNone) return false;
  ThInit();
  if (WEventQueueInit(1) != kErrNone || WInitWindowSystem() != kErrNone) return false;
  DRefreshSystemColors();
  if (makeAppPalette) {
    UHandle systemColours = AZNewHClr(4);
    if (!systemColours || DSetAppColors(systemColours, makeAppPalette()) != kErrNone) return false;
  }
  if (IInitImages(16) != kErrNone || WReserveWindowImage() != kErrNone || DInitDrawMgr() != kErrNone) return false;
  gWindow = WCreate(kWStyleDocument, nullptr, IgnoreEvents, &place, 0, 1, 0);
  if (!gWindow) return false;
  WSetPort(gWindow);
  return gPort.hdc != 0;
}

inline void Close() {
  WSetPort(0);
  WDestroy(gWindow);
  DDisposeDrawMgr();
  WForgetWindowImage();
  IShutdownImages();
  WTermWindowSystem();
}
}  // namespace drawing_port
