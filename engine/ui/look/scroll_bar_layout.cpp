// Where a scroll bar's pieces lie. Along the bar: the first arrow, the
// track, the second arrow; the thumb sits in the track at the value's
// share of the track's free length.
//
// The thumb's length page x track / total is computed in 64 bits: the
// totals of large tables (millions of rows) times a track of hundreds of
// pixels overflow 32.
#include <algorithm>
#include <cstdint>

#include "ui/look/scroll_bar_parts.h"
#include "zr/debug.h"

namespace {
// A rect from the bar's along and across extents.
Rect SBarPiece(int32 vertical, int32 alongFrom, int32 alongTo, int32 acrossFrom, int32 acrossTo) {
  if (vertical) return Rect{int16(alongFrom), int16(acrossFrom), int16(alongTo), int16(acrossTo)};
  return Rect{int16(acrossFrom), int16(alongFrom), int16(acrossTo), int16(alongTo)};
}
}  // namespace

int32 SBarLayout(const Rect *rect, int32 value, int32 page, int32 total, Rect *firstArrow, Rect *secondArrow,
                 Rect *track, Rect *thumb, int32 vertical) {
  const Rect empty{};
  *firstArrow = *secondArrow = *track = *thumb = empty;
  if (!rect) return vertical;
  if (page >= total || total <= 0) {
    DWarn("Tried to draw active scrollbar when scrollbar should be inactive!");
    return vertical;
  }
  const int32 start = vertical ? rect->top : rect->left, end = vertical ? rect->bottom : rect->right;
  const int32 acrossFrom = vertical ? rect->left : rect->top, acrossTo = vertical ? rect->right : rect->bottom;
  const int32 length = std::max(end - start, 0), thickness = std::max(acrossTo - acrossFrom, 0);
  const int32 arrow = std::min(length / 4, thickness);
  const int32 trackLength = length - 2 * arrow;
  int32 thumbLength = int32(int64_t(page) * trackLength / total);
  if (thumbLength < thickness) thumbLength = thickness < trackLength ? thickness : trackLength / 2;
  const double free = double(trackLength - thumbLength);
  const int32 position = int32(free * double(value) / (double(total) - double(page)));
  const int32 thumbStart = start + arrow + position;
  *firstArrow = SBarPiece(vertical, start, start + arrow, acrossFrom, acrossTo);
  *secondArrow = SBarPiece(vertical, end - arrow, end, acrossFrom, acrossTo);
  *track = SBarPiece(vertical, start + arrow, end - arrow, acrossFrom, acrossTo);
  *thumb = SBarPiece(vertical, thumbStart, thumbStart + thumbLength, acrossFrom, acrossTo);
  return vertical;
}

SBarState SBarStateOf(int32 value, int32 page, int32 total) {
  if (page >= total) return SBarState{0, 1, 2, false};
  const int64_t last = std::min<int64_t>(int64_t(total) - page, INT32_MAX);
  return SBarState{int32(std::clamp<int64_t>(value, 0, last)), page, total, true};
}

SBarRects SBarLayoutOf(const Rect *rect, const SBarState &state, int32 vertical) {
  SBarRects rects{};
  (void)SBarLayout(rect, state.value, state.page, state.total, &rects.first, &rects.second, &rects.track, &rects.thumb,
                   vertical);
  return rects;
}
