// How a 3-D part's rendered pixels are laid out, one axis at a time.
//
// Along each axis a part is drawn in one of three ways:
//   plain:   the model fills the bounds; only the rendered area (the draw
//            rectangle) is rendered, the GL window cut to the same portion
//            of the model, so every tile shows its part of one image;
//   stretch: the model is rendered at its tray size and stretched to the
//            bounds: the first tray / 2 pixels stay at the start, the last
//            ones move to the end and the centre pixel fills the gap;
//   tile:    one tile of the model is rendered and repeated every tile +
//            gap pixels, the gaps left empty; across the pattern starts at
//            the bounds' left, down it starts at the bounds' bottom.
// For stretched and tiled axes the rendered area is the draw rectangle
// widened (so a small redraw still holds whole tray ends and a whole
// period), and the model's image is rendered at the start of the area in
// the render buffer and then spread over it.
//
// The render buffer holds the rendered area with a margin on every side
// (for the border effects, which look at each pixel's neighbours), RGBA
// bytes, rows bottom-up.
#pragma once

#include "zr/types.h"

enum class RMAxisMode : uInt8 { kPlain, kStretch, kTile };

struct RMAxisLayout {
  RMAxisMode mode = RMAxisMode::kPlain;
  int32 boundsSize = 0;
  int32 start = 0, end = 0;  // the rendered area, relative to the bounds
  // The model's image along the axis: the bounds (plain), the tray
  // (stretch) or one tile (tile), each at most the bounds.
  int32 image = 0;
  int32 period = 0;      // tile + gap (tile)
  bool fromEnd = false;  // the tiles counted from the bounds' end (down)

  int32 Rendered() const { return end - start; }
  // The portion of the image that GL renders: [ViewStart, ViewEnd).
  int32 ViewStart() const { return mode == RMAxisMode::kPlain ? start : 0; }
  int32 ViewEnd() const { return mode == RMAxisMode::kPlain ? end : image; }
  // The pixel of the image that bounds-relative pixel s shows; -1 in a gap.
  int32 Source(int32 s) const;
};

// Lays out one axis ('x' or 'y', for the warnings) of a part whose bounds
// are size pixels, drawn over [drawStart, drawEnd), with the model's tray,
// tile and gap sizes (kRMNotUsed: not used) and the request's flags.
// Inconsistent sizes are reported as internal warnings.
RMAxisLayout RMLayoutAxis(char axis, uInt32 flags, int32 size, int32 drawStart, int32 drawEnd, int16 tray, int16 tile,
                          int16 gap);

struct RMPartBuffer {
  uInt8 *pixels;
  int32 width, height;  // with the margins
  int32 margin;
};

// Stretches the stretched axes: the tray image rendered at the start of
// the area becomes the area's pixels. False when no scratch memory could
// be had (the buffer is then unchanged).
[[nodiscard]] bool RMStretchPart(const RMPartBuffer &buffer, const RMAxisLayout &x, const RMAxisLayout &y);
// Repeats the tile of the tiled axes over the area, anchored to the
// bounds, the gaps zeroed. False as above.
[[nodiscard]] bool RMTilePart(const RMPartBuffer &buffer, const RMAxisLayout &x, const RMAxisLayout &y);
