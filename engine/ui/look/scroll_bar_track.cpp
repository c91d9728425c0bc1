// Following a press on a scroll bar: one step per mouse event, with one
// track state for the whole engine (only one bar is tracked at a time).
//
// The first step hit-tests the press along the bar and remembers what it
// pressed: an arrow (drawn pressed while the mouse stays on it), a page
// part (reported while the mouse stays on that side of the thumb) or the
// thumb (dragged, the mouse's offset inside it kept). Each later step
// restores the layout of the first, follows a bar that moved in its
// window, and answers the part again or the thumb's new value; a release
// (or any event that is not a move, an idle, a press or a key) ends the
// track and redraws the pressed piece in its normal look.
//
// Steps that would draw only invalidate the bar when the caller asks them
// not to draw (except on idle events, which change nothing on screen).
#include <initializer_list>

#include "ui/look/scroll_bar_parts.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/look.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {
constexpr uInt32 kSBarDraggingThumb = 0x80008000u;
// How long a tracking step waits for the next event before it makes an
// idle one, so that a held arrow keeps scrolling.
constexpr int32 kSBarTrackWait = 100;
constexpr int32 kSBarPointOffset = 16;

struct SBarTrackState {
  uInt32 partWord = 0;  // 0 idle, a part 2 to 9, or kSBarDraggingThumb
  WindHandle window = 0;
  Rect rect{};
  SBarRects rects{};
  int32 vertical = 0;
  int32 offset = 0;    // the mouse's distance from the thumb's start
  int32 lastPart = 0;  // the arrow shown pressed, else 0
};
SBarTrackState gSBarTrack;

int32 SBarAlong(const Rect &r, int32 vertical, bool end) {
  return vertical ? (end ? r.bottom : r.top) : (end ? r.right : r.left);
}

void SBarSetThumbStart(Rect *thumb, int32 vertical, int32 start) {
  const int32 length = SBarAlong(*thumb, vertical, true) - SBarAlong(*thumb, vertical, false);
  if (vertical) {
    thumb->top = int16(start);
    thumb->bottom = int16(start + length);
  } else {
    thumb->left = int16(start);
    thumb->right = int16(start + length);
  }
}

bool SBarIsArrow(uInt32 part) { return part >= kSBarUpArrow && part <= kSBarRightArrow; }
bool SBarIsPagePart(uInt32 part) { return part >= kSBarPageUp && part <= kSBarPageRight; }
bool SBarPageBefore(uInt32 part) { return part == kSBarPageUp || part == kSBarPageLeft; }

const Rect &SBarArrowRect(uInt32 part) {
  return part == kSBarUpArrow || part == kSBarLeftArrow ? gSBarTrack.rects.first : gSBarTrack.rects.second;
}

// The drawing of one step: done at once, or the bar invalidated instead.
class SBarStepPainter {
 public:
  SBarStepPainter(const Rect *rect, int32 draw, int32 kind) : rect_(rect), draw_(draw), kind_(kind) {}
  ~SBarStepPainter() {
    if (wanted_ && !draw_ && kind_ != kEvtMouseIdle) WInvalRect(-1, rect_);
  }
  template <typename Paint>
  void operator()(Paint paint) {
    wanted_ = true;
    if (draw_) paint();
  }

 private:
  const Rect *rect_;
  int32 draw_, kind_;
  bool wanted_ = false;
};

void SBarDrawTrackedArrow(uInt32 part, const SBarColours &colours, int32 style, int32 pressed) {
  Rect inset = SBarArrowRect(part);
  DInsetRect(&inset, 1, 1);
  SBarDrawArrow(int32(part), &inset, colours, style, pressed, 0);
}

// The first step: what the press hit.
int32 SBarTrackStart(const Rect *rect, Point mouse, const SBarState &state, const SBarColours &colours, int32 vertical,
                     int32 style, SBarStepPainter &paint) {
  SBarTrackState &t = gSBarTrack;
  t.window = WCurrentPortWindow();
  t.rect = *rect;
  t.vertical = vertical;
  t.rects = SBarLayoutOf(rect, state, vertical);
  t.lastPart = 0;
  const int32 along = vertical ? mouse.v : mouse.h;
  const int32 first = vertical ? kSBarUpArrow : kSBarLeftArrow, page = vertical ? kSBarPageUp : kSBarPageLeft;
  int32 part = kSBarThumb;
  if (along < SBarAlong(t.rects.first, vertical, true))
    part = first;
  else if (along >= SBarAlong(t.rects.second, vertical, false))
    part = first + 1;
  else if (along < SBarAlong(t.rects.thumb, vertical, false))
    part = page;
  else if (along >= SBarAlong(t.rects.thumb, vertical, true))
    part = page + 1;
  if (part == kSBarThumb) {
    if (style == kSBarSystemLook && DUsingVisualStyles())
      paint([&] { SBarDrawBodyThemedOr(t.rects, vertical, colours, style, 0, 1, 0, 0); });
    t.offset = along - SBarAlong(t.rects.thumb, vertical, false);
    t.partWord = kSBarDraggingThumb;
    return kSBarTrackGoingOn;
  }
  t.partWord = uInt32(part);
  if (SBarIsArrow(t.partWord)) {
    t.lastPart = part;
    paint([&] { SBarDrawTrackedArrow(t.partWord, colours, style, 1); });
  }
  return part;
}

// The last step: the pressed piece back in its normal look.
int32 SBarTrackEnd(const SBarColours &colours, int32 style, SBarStepPainter &paint) {
  SBarTrackState &t = gSBarTrack;
  const uInt32 part = t.partWord;
  t.window = 0;
  t.lastPart = 0;
  if (part == kSBarDraggingThumb || SBarIsPagePart(part))
    paint([&] { SBarDrawBodyThemedOr(t.rects, t.vertical, colours, style, 0, 0, 0, 0); });
  else if (SBarIsArrow(part))
    paint([&] { SBarDrawTrackedArrow(part, colours, style, 0); });
  t.partWord = 0;
  return kSBarTrackEnded;
}

int32 SBarTrackStep(const Rect *rect, Point mouse, int32 kind, int32 value, int32 page, int32 total,
                    const DColor *glyphColour, const DColor *customColour, int32 vertical, int32 style, int32 draw) {
  SBarTrackState &t = gSBarTrack;
  SBarStepPainter paint(rect, draw, kind);
  const SBarColours colours = SBarColoursFor(glyphColour, customColour);
  struct ShadowBack {
    ~ShadowBack() { DSetScrollShadowMode(1); }
  } shadowBack;
  const SBarState state = SBarStateOf(value, page, total);
  if (t.partWord == 0) return SBarTrackStart(rect, mouse, state, colours, vertical, style, paint);

  // A bar that moved in its window takes its pieces along.
  if (!DEqualRect(rect, &t.rect)) {
    const int16 dh = int16(rect->right - t.rect.right), dv = int16(rect->top - t.rect.top);
    for (Rect *r : {&t.rects.first, &t.rects.second, &t.rects.track, &t.rects.thumb}) DOffsetRect(r, dh, dv);
    t.rect = *rect;
  }
  const int32 v = t.vertical;
  const int32 trackStart = SBarAlong(t.rects.track, v, false), trackEnd = SBarAlong(t.rects.track, v, true);
  const int32 thumbLength = SBarAlong(t.rects.thumb, v, true) - SBarAlong(t.rects.thumb, v, false);
  if (trackEnd - trackStart == thumbLength) {
    DWarn("Insane scrollbar -- thumb is same size as page?!");
    t.partWord = 0;
    t.window = 0;
    t.lastPart = 0;
    return kSBarTrackEnded;
  }
  const double scale = double(trackEnd - trackStart - thumbLength) / (double(state.total) - double(state.page));
  const uInt32 part = t.partWord;
  if (part != kSBarDraggingThumb) {
    const int32 start = int32(state.value * scale) + trackStart;
    if (start != SBarAlong(t.rects.thumb, v, false)) {
      SBarSetThumbStart(&t.rects.thumb, v, start);
      paint([&] {
        SBarDrawBodyThemedOr(t.rects, v, colours, style, 0, 0, SBarIsPagePart(part) && SBarPageBefore(part),
                             SBarIsPagePart(part) && !SBarPageBefore(part));
      });
    }
  }
  switch (kind) {
    case kEvtMouseDown:
    case kEvtMouseMoved:
    case kEvtMouseIdle:
    case kEvtMouseLeft: break;
    case kEvtKeyDown:
    case kEvtKeyRepeat: return kSBarTrackGoingOn;
    default: return SBarTrackEnd(colours, style, paint);
  }
  const int32 along = v ? mouse.v : mouse.h;
  if (SBarIsArrow(part)) {
    const bool inside = DPtInRect(mouse, &SBarArrowRect(part));
    if (inside != (uInt32(t.lastPart) == part)) {
      t.lastPart = inside ? int32(part) : 0;
      paint([&] { SBarDrawTrackedArrow(part, colours, style, inside); });
    }
    return inside ? int32(part) : kSBarTrackGoingOn;
  }
  if (SBarIsPagePart(part)) {
    if (!DPtInRect(mouse, &t.rects.track)) return kSBarTrackGoingOn;
    const bool on =
        SBarPageBefore(part) ? along < SBarAlong(t.rects.thumb, v, false) : along >= SBarAlong(t.rects.thumb, v, true);
    return on ? int32(part) : kSBarTrackGoingOn;
  }
  // The thumb follows the mouse within the track.
  const int32 wanted = along - t.offset;
  int32 start = wanted;
  if (start > trackEnd - thumbLength) start = trackEnd - thumbLength;
  if (start < trackStart) start = trackStart;
  int32 newValue = int32(double(start - trackStart) / scale + 0.5);
  if (newValue > state.total - state.page) newValue = state.total - state.page;
  if (wanted < trackStart) newValue = 0;
  const int32 snapped = int32(newValue * scale) + trackStart;
  if (snapped == SBarAlong(t.rects.thumb, v, false) && newValue == state.value) return kSBarTrackGoingOn;
  SBarSetThumbStart(&t.rects.thumb, v, snapped);
  paint([&] { SBarDrawBodyThemedOr(t.rects, v, colours, style, 0, 1, 0, 0); });
  return int32(uInt32(newValue) | (v ? kSBarVerticalValue : kSBarHorizontalValue));
}

bool SBarInactive(int32 page, int32 total) { return page >= total || page < 1; }

// A bar that became inactive in the middle of a track ends it: answering 0
// stops the caller, so nothing would end it later.
bool SBarDropTrack() {
  const bool tracking = gSBarTrack.partWord != 0;
  gSBarTrack = SBarTrackState{};
  return tracking;
}
}  // namespace

int32 SBarPressedPartOf(WindHandle window, const Rect *rect) {
  if (!gSBarTrack.partWord || !window || gSBarTrack.window != window || !DEqualRect(rect, &gSBarTrack.rect)) return 0;
  return gSBarTrack.lastPart;
}

int32 TrackSBar(const Rect *rect, Point mouse, int32 value, int32 page, int32 total, const DColor *glyphColour,
                const DColor *customColour, int32 vertical, int32 style, int32 draw) {
  if (!rect || SBarInactive(page, total)) {
    if (SBarDropTrack()) (void)WEndTrack();
    return kSBarTrackEnded;
  }
  int32 kind = kEvtMouseDown;
  if (gSBarTrack.partWord == 0) {
    (void)WStartTrack(kTrackingOn);
  } else {
    WEventRec event{};
    WGetTrackEvent(&event, kSBarTrackWait);
    kind = event.kind;
    mouse = Point{event.GetI16(kSBarPointOffset), event.GetI16(kSBarPointOffset + 2)};
  }
  const int32 result =
      SBarTrackStep(rect, mouse, kind, value, page, total, glyphColour, customColour, vertical, style, draw);
  if (result == kSBarTrackEnded) (void)WEndTrack();
  return result;
}

int32 TrackSBarEvent(const Rect *rect, Point mouse, int32 eventKind, int32 value, int32 page, int32 total,
                     const DColor *glyphColour, const DColor *customColour, int32 vertical, int32 style, int32 draw) {
  if (!rect || SBarInactive(page, total)) {
    (void)SBarDropTrack();
    return kSBarTrackEnded;
  }
  if (eventKind == kEvtMouseDown) gSBarTrack = SBarTrackState{};
  return SBarTrackStep(rect, mouse, eventKind, value, page, total, glyphColour, customColour, vertical, style, draw);
}
