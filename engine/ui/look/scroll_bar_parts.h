// What the scroll bar's drawing and its tracking share: the colours a bar
// is drawn in, its pieces in each look, and the part the track in
// progress shows pressed.
#pragma once

#include "zr/colors.h"
#include "zr/geometry.h"
#include "zr/scroll_bar.h"
#include "zr/types.h"
#include "zr/window_port.h"

// The colours of one bar: arrows and thumb (box), track, glyphs, and the
// light and dark edges of its raised pieces.
struct SBarColours {
  DColor box, track, glyph, light, dark;
};
// The colours of the arguments; the shadow mode is set for the bar (2 with
// a custom colour, else 1).
SBarColours SBarColoursFor(const DColor *glyphColour, const DColor *customColour);

// A bar's description made drawable: an inactive bar becomes value 0, page
// 1, total 2; the value is kept within 0 .. total - page.
struct SBarState {
  int32 value, page, total;
  bool active;
};
SBarState SBarStateOf(int32 value, int32 page, int32 total);

// The laid-out pieces of a bar.
struct SBarRects {
  Rect first, second, track, thumb;
};
SBarRects SBarLayoutOf(const Rect *rect, const SBarState &state, int32 vertical);

// One arrow (part 2 to 5) in the style's look: with style 1 its frame and
// glyph pictures, with style 0 the themed or the classic button; style 2
// draws none.
void SBarDrawArrow(int32 part, const Rect *rect, const SBarColours &colours, int32 style, int32 pressed,
                   int32 inactive);
// The track and, unless its rect is the empty one, the thumb.
void SBarDrawBody(const Rect *track, const Rect *thumb, int32 vertical, const SBarColours &colours, int32 style);
// The body through the theme (style 0 while visual styles are in use), else
// the classic body; beforePressed and afterPressed press the page parts.
void SBarDrawBodyThemedOr(const SBarRects &rects, int32 vertical, const SBarColours &colours, int32 style,
                          int32 disabled, int32 thumbPressed, int32 beforePressed, int32 afterPressed);

// The arrow that the track in progress shows pressed, when it tracks this
// rect of this window; else 0.
int32 SBarPressedPartOf(WindHandle window, const Rect *rect);
