// The push button's classic look: a face in colour 21 inside a frame that
// shows the state.
#include "zr/control_shapes.h"
#include "zr/draw.h"
#include "zr/look.h"

namespace {
// Whether the last push button was drawn in the classic look; the
// selection code draws its highlight to match.
int32 gButtonWasClassic;
}  // namespace

int32 DSystemButtonWasClassic(void) { return gButtonWasClassic; }

void DrawSystemButton(const Rect *rect, int32 state) {
  if (!rect) return;
  gButtonWasClassic = 0;
  if (DUsingVisualStyles() && ThemePushButton(rect, state == 1 || state == 2)) return;
  gButtonWasClassic = 1;
  const bool bw = DIsBW() != 0;
  const ShapeRequest face = bw ? ShapeRequest{*rect, 0x000000, 0xFFFFFF, kShapePlainRingsBW, 2, 0}
                               : ShapeRequest{*rect, kDTransparent, LookColor(21), 0x101000, 2, 0};
  DrawRect(&face);
  static constexpr int32 kFrameByState[] = {65, 66, 71, 70};
  DrawShadowFrame(rect, kFrameByState[state & 3]);
}
