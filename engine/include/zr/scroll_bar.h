// The engine's own scroll bars. A bar is described afresh on every call by
// its rect, its orientation, a value (0 to total - page), a page (the
// visible amount, at least 1) and a total; nothing is kept between calls
// but the state of the one track in progress.
//
// Colours are optional: a null glyph colour is colour 13 (button text); a
// null custom colour gives the default arrow and thumb colour (colour 49)
// and track colour (colour 50), a given one is used for all three.
//
// A bar is active while page < total; an inactive bar is drawn as value 0,
// page 1, total 2 with its thumb hidden and its glyphs greyed.
#pragma once

#include "zr/colors.h"
#include "zr/geometry.h"
#include "zr/types.h"

// Looks: the system look (themed while visual styles are in use), the
// picture look built from control images, and the picture look without
// pictures (only the background is filled).
enum SBarStyle : int32 { kSBarSystemLook = 0, kSBarPictureLook = 1, kSBarPlainLook = 2 };

// Parts, as hit codes and as the results of a tracking step.
enum SBarPart : int32 {
  kSBarThumb = 0,
  kSBarUpArrow = 2,
  kSBarDownArrow = 3,
  kSBarLeftArrow = 4,
  kSBarRightArrow = 5,
  kSBarPageUp = 6,
  kSBarPageDown = 7,
  kSBarPageLeft = 8,
  kSBarPageRight = 9,
};

// Results of a tracking step besides the parts 2 to 9: the track ended;
// still tracking with nothing to do; a dragged thumb's new value, or'ed
// with the vertical or horizontal marker.
enum : int32 { kSBarTrackEnded = 0, kSBarTrackGoingOn = 1 };
constexpr uInt32 kSBarVerticalValue = 0x80000000u, kSBarHorizontalValue = 0xC0000000u;
// The value carried by a thumb result.
constexpr int32 SBarResultValue(int32 result) { return int32(uInt32(result) & 0x3FFFFFFFu); }
constexpr bool SBarResultIsValue(int32 result) { return (uInt32(result) & kSBarVerticalValue) != 0; }

// Lays the bar out: its two arrows, its track between them and the thumb
// in the track, each spanning the bar's thickness. Answers vertical. An
// inactive bar (page >= total, or total 0) logs a warning and gives empty
// rects.
int32 SBarLayout(const Rect *rect, int32 value, int32 page, int32 total, Rect *firstArrow, Rect *secondArrow,
                 Rect *track, Rect *thumb, int32 vertical);

// Draws the whole bar in the current port.
ZR_EXPORT void DrawSBar(const Rect *rect, int32 value, int32 page, int32 total, const DColor *glyphColour,
                        const DColor *customColour, int32 vertical, int32 style);

// Redraws only what differs between the bar as it was described before and
// as it is now; nothing when no part moves.
ZR_EXPORT void UpdateSBar(const Rect *rect, int32 value, int32 page, int32 total, int32 oldValue, int32 oldPage,
                          int32 oldTotal, const DColor *glyphColour, const DColor *customColour, int32 vertical,
                          int32 style);

// One step of following a press on the bar; the first call starts the
// track (as a mouse down at the point), later ones take the next tracking
// event. Answers a track result (above) or a part 2 to 9, by which the
// caller scrolls before calling again. With draw 0 the bar is invalidated
// instead of drawn. 0 at once for an inactive bar.
ZR_EXPORT int32 TrackSBar(const Rect *rect, Point mouse, int32 value, int32 page, int32 total,
                          const DColor *glyphColour, const DColor *customColour, int32 vertical, int32 style,
                          int32 draw);
// The same step driven by the caller's own events: kind 1 (mouse down)
// starts a new track.
ZR_EXPORT int32 TrackSBarEvent(const Rect *rect, Point mouse, int32 eventKind, int32 value, int32 page, int32 total,
                               const DColor *glyphColour, const DColor *customColour, int32 vertical, int32 style,
                               int32 draw);
