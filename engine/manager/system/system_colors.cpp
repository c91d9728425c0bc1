// The system colour table and scroll-bar metrics, refilled from the
// platform's look at start and whenever the system's colours change.
#include "platform/system/system_look.h"
#include "zr/support.h"

namespace {

using namespace platform;

// Bit 24 lies above the 24 bits a colour may use, so this value and the two after it can't equal a
// real colour.
constexpr uInt32 kTransparent = 0x01000000;

// Refreshes rewrite this table and gMetrics in place, so a pointer from the getters below stays
// valid and shows the new values.
uInt32 gColors[kSystemColorCount];
ScrollBarMetrics gMetrics;

int32 AtLeast(int32 value, int32 least) { return value > least ? value : least; }

}  // namespace

const uInt32 *SystemColorTable(void) { return gColors; }
const ScrollBarMetrics *SystemScrollBarMetrics(void) { return &gMetrics; }

void DRefreshSystemColors(void) {
  const SystemLook &look = SystemLookGet();
  // Clears the top byte, which keeps bit 24 free for the transparent marks.
  auto color = [&](int index) { return uInt32(look.colors[index] & 0xFFFFFF); };
  // Which system colour fills each entry; the entries of the same colour
  // are listed together.
  static const struct {
    int32 index;
    // A list shorter than 12 needs its -1: unset places are 0 and would write entry 0. A full list
    // ends at the array's bound, which is why the button face's thirteenth entry, 52, has a row of
    // its own.
    int32 entries[12];
  } kEntries[] = {
      {kSysColorWindowFrame, {3, -1}},
      {kSysColorButtonHighlight, {4, 33, -1}},
      {kSysColorButtonShadow, {5, 34, -1}},
      {kSysColorButtonText, {6, 13, 14, 25, 26, 27, 28, 35, 36, 37, 38, -1}},
      {kSysColorGrayText, {7, -1}},
      {kSysColorHighlight, {8, 19, -1}},
      {kSysColorHighlightText, {9, -1}},
      {kSysColorWindow, {10, 17, 20, -1}},
      {kSysColorButtonFace, {11, 15, 16, 21, 22, 23, 24, 29, 30, 31, 32, 49}},
      {kSysColorButtonFace, {52, -1}},
      {kSysColorWindowText, {12, 18, 39, 40, 41, 42, -1}},
      {kSysColorInfoBackground, {43, -1}},
      {kSysColorInfoText, {44, -1}},
      {kSysColorMenuText, {45, 47, -1}},
      {kSysColorMenu, {46, -1}},
      {kSysColorScrollBar, {50, -1}},
      {kSysColorDarkShadow, {53, -1}},
      {kSysColorLight, {54, -1}},
  };
  for (const auto &group : kEntries) {
    for (int32 entry : group.entries) {
      if (entry < 0) break;
      gColors[entry] = color(group.index);
    }
  }
  // From here to entry 51 come the six entries the table leaves out: 0, 1, 2, 48, 51 and 55.
  gColors[0] = gColors[55] = kTransparent;
  gColors[1] = kTransparent + 1;
  gColors[2] = kTransparent + 2;
  gColors[48] = color(look.flatMenus ? kSysColorMenuBar : kSysColorMenu);
  gColors[51] = 0;

  gMetrics.hArrowWidth = AtLeast(look.hScrollArrowWidth, 6);
  gMetrics.vArrowHeight = AtLeast(look.vScrollArrowHeight, 6);
  gMetrics.hBarHeight = AtLeast(look.hScrollBarHeight, 8);
  gMetrics.vBarWidth = AtLeast(look.vScrollBarWidth, 8);
  gMetrics.edge = 2;
  const int32 smaller = gMetrics.hArrowWidth < gMetrics.vArrowHeight ? gMetrics.hArrowWidth : gMetrics.vArrowHeight;
  // Both arrow sizes are at least 6 by now, so the inset can't be negative: 6 gives 0 and 17 gives
  // 4, rounded down.
  gMetrics.arrowInset = (smaller - 4) / 3;
}

MgErr DRefreshSystemColorsInit(void) {
  DRefreshSystemColors();
  return kErrNone;
}
