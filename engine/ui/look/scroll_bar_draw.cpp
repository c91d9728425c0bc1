// Drawing a scroll bar whole (DrawSBar) and redrawing what changed
// (UpdateSBar), in the system look (themed while visual styles are in
// use, else classic), the picture look from the control images, or the
// picture look without pictures.
//
// The pieces: the whole rect is painted in the track colour, the arrow
// rects in the box colour, then the body (track and thumb) and the two
// arrows, each arrow a pixel inside its rect.
#include "ui/look/look_pattern.h"
#include "ui/look/scroll_bar_parts.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/look.h"
#include "zr/panel_methods.h"

namespace {
constexpr DColor kSBarGlyphDefault = LookColor(13);
constexpr DColor kSBarBoxDefault = LookColor(49);
constexpr DColor kSBarTrackDefault = LookColor(50);
constexpr double kSBarGreyedGlyph = 0.62;

// The picture look's control images by role, fetched on first use: the
// arrows' frames, pressed frames and glyphs (left, right, up, down), the
// inactive frame, the thumbs (horizontal, vertical) and the tracks (with
// and without a thumb).
enum SBarPicture : int32 {
  kPicFrame = 0,
  kPicPressedFrame = 4,
  kPicGlyph = 8,
  kPicInactiveFrame = 12,
  kPicThumbH = 13,
  kPicThumbV = 14,
  kPicTrack = 15,
  kPicTrackNoThumb = 16,
  kPicCount = 17
};
constexpr int32 kSBarPictureIndex[kPicCount] = {467, 465, 464, 466, 471, 469, 468, 470, 475,
                                                473, 472, 474, 9,   460, 461, 10,  11};
int32 gSBarPictures[kPicCount];

// The image of a role, 0 while its control image names none.
ImageID SBarPicture(int32 role) {
  if (!(gSBarPictures[role] & 0xFFFF)) gSBarPictures[role] = GetCtrlImage(kSBarPictureIndex[role]);
  return ImageID(uInt32(gSBarPictures[role]) & 0xFFFF);
}

void SBarDrawPicture(int32 role, const Rect *rect, DColor colour) {
  const ImageID image = SBarPicture(role);
  if (image) (void)IDraw(image, nullptr, rect, colour, kDTransparent, colour, kDTransparent);
}

// The arrows' order in the picture roles: left, right, up, down.
int32 SBarPictureSlot(int32 part) {
  switch (part) {
    case kSBarLeftArrow: return 0;
    case kSBarRightArrow: return 1;
    case kSBarUpArrow: return 2;
    default: return 3;
  }
}

int32 SBarArrowDirection(int32 part) {
  switch (part) {
    case kSBarUpArrow: return kArrowUp;
    case kSBarDownArrow: return kArrowDown;
    case kSBarLeftArrow: return kArrowLeft;
    default: return kArrowRight;
  }
}

bool SBarThemed(int32 style) { return style == kSBarSystemLook && DUsingVisualStyles(); }

Rect SBarInset(const Rect &rect) {
  Rect inset = rect;
  DInsetRect(&inset, 1, 1);
  return inset;
}

// The arrow pair of a laid-out bar: second, then first.
void SBarDrawArrows(const SBarRects &rects, int32 vertical, const SBarColours &colours, int32 style, int32 pressed,
                    int32 inactive) {
  const int32 firstPart = vertical ? kSBarUpArrow : kSBarLeftArrow, secondPart = firstPart + 1;
  const Rect first = SBarInset(rects.first), second = SBarInset(rects.second);
  SBarDrawArrow(secondPart, &second, colours, style, pressed == secondPart, inactive);
  SBarDrawArrow(firstPart, &first, colours, style, pressed == firstPart, inactive);
}

// The shadow mode stays 2 only while a bar of a custom colour is drawn.
struct SBarShadowScope {
  ~SBarShadowScope() { DSetScrollShadowMode(1); }
};
}  // namespace

SBarColours SBarColoursFor(const DColor *glyphColour, const DColor *customColour) {
  SBarColours c{};
  c.box = customColour ? *customColour : kSBarBoxDefault;
  c.track = customColour ? *customColour : kSBarTrackDefault;
  c.glyph = glyphColour ? *glyphColour : kSBarGlyphDefault;
  if (customColour) {
    DGetHilites(*customColour, &c.light, &c.dark, 0.5, 0.5);
  } else {
    c.light = LookColor(4);
    c.dark = LookColor(5);
  }
  DSetScrollShadowMode(customColour ? 2 : 1);
  return c;
}

void SBarDrawArrow(int32 part, const Rect *rect, const SBarColours &colours, int32 style, int32 pressed,
                   int32 inactive) {
  if (part < kSBarUpArrow || part > kSBarRightArrow) {
    DWarn("Trying to draw invalid scrollbar button!");
    return;
  }
  if (style == kSBarPlainLook) return;
  if (style == kSBarPictureLook) {
    const int32 slot = SBarPictureSlot(part);
    const int32 frame = inactive ? kPicInactiveFrame : (pressed ? kPicPressedFrame : kPicFrame) + slot;
    SBarDrawPicture(frame, rect, colours.box);
    Rect inner = *rect;
    const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
    DInsetRect(&inner, int16(width / 4 + 1), int16(height / 4 + 1));
    SBarDrawPicture(kPicGlyph + slot, &inner, colours.glyph);
    return;
  }
  if (SBarThemed(style) && ThemeScrollArrow(rect, part, inactive, pressed)) return;
  const int32 direction = SBarArrowDirection(part);
  if (pressed)
    DrawFramedBox(rect, colours.dark, colours.light, 0, direction, colours.glyph, colours.box);
  else
    DrawFramedBox(rect, colours.light, colours.dark, kFramedBoxRaised, direction, colours.glyph, colours.box);
}

void SBarDrawBody(const Rect *track, const Rect *thumb, int32 vertical, const SBarColours &colours, int32 style) {
  const bool showsThumb = thumb->left != 0 || thumb->right != 0;
  if (colours.track != kDTransparent) {
    if (style == kSBarSystemLook) {
      PaintInHalfPattern(colours.light, colours.box, [&] { DPaintRect(track); });
      DSelectNormPen(colours.box, colours.box);
      // The edge lines run the track's length on its first and last row
      // (horizontal) or column (vertical); the first only with a custom
      // colour's shadow.
      if (vertical) {
        if (DScrollShadowMode() != 1) {
          DMoveTo(track->left, track->top);
          DLineTo(track->left, track->bottom - 1);
        }
        DMoveTo(track->right - 1, track->top);
        DLineTo(track->right - 1, track->bottom - 1);
      } else {
        if (DScrollShadowMode() != 1) {
          DMoveTo(track->left, track->top);
          DLineTo(track->right - 1, track->top);
        }
        DMoveTo(track->left, track->bottom - 1);
        DLineTo(track->right - 1, track->bottom - 1);
      }
    } else if (style == kSBarPictureLook) {
      SBarDrawPicture(showsThumb ? kPicTrack : kPicTrackNoThumb, track, colours.track);
    }
  }
  if (!showsThumb) return;
  if (style == kSBarPictureLook) {
    SBarDrawPicture(vertical ? kPicThumbV : kPicThumbH, thumb, colours.box);
  } else if (style == kSBarSystemLook) {
    DPaintRectInColor(thumb, colours.box);
    DrawFramedBox(thumb, colours.light, colours.dark, kFramedBoxRaised, -1, colours.glyph, colours.box);
  }
}

void SBarDrawBodyThemedOr(const SBarRects &rects, int32 vertical, const SBarColours &colours, int32 style,
                          int32 disabled, int32 thumbPressed, int32 beforePressed, int32 afterPressed) {
  if (SBarThemed(style) &&
      ThemeScrollPart(&rects.thumb, &rects.track, vertical, disabled, thumbPressed, beforePressed, afterPressed))
    return;
  SBarDrawBody(&rects.track, &rects.thumb, vertical, colours, style);
}

void DrawSBar(const Rect *rect, int32 value, int32 page, int32 total, const DColor *glyphColour,
              const DColor *customColour, int32 vertical, int32 style) {
  if (!rect) return;
  const int32 pressed = SBarPressedPartOf(WCurrentPortWindow(), rect);
  const SBarShadowScope shadow;
  SBarColours colours = SBarColoursFor(glyphColour, customColour);
  const SBarState state = SBarStateOf(value, page, total);
  SBarRects rects = SBarLayoutOf(rect, state, vertical);
  if (colours.track != kDTransparent) {
    DPaintRectInColor(rect, colours.track);
    if (!state.active) {
      rects.thumb = Rect{};
      if (glyphColour || customColour)
        DBlendColors(colours.glyph, colours.track, kSBarGreyedGlyph, &colours.glyph);
      else
        colours.glyph = LookColor(5);
    }
  }
  if (style != kSBarPlainLook) {
    DPaintRectInColor(&rects.first, colours.box);
    DPaintRectInColor(&rects.second, colours.box);
  }
  if (!(SBarThemed(style) && ThemeScrollPart(&rects.thumb, &rects.track, vertical, !state.active, 0, 0, 0)) &&
      state.active)
    SBarDrawBody(&rects.track, &rects.thumb, vertical, colours, style);
  SBarDrawArrows(rects, vertical, colours, style, pressed, !state.active);
}

void UpdateSBar(const Rect *rect, int32 value, int32 page, int32 total, int32 oldValue, int32 oldPage, int32 oldTotal,
                const DColor *glyphColour, const DColor *customColour, int32 vertical, int32 style) {
  if (!rect) return;
  const SBarState now = SBarStateOf(value, page, total), before = SBarStateOf(oldValue, oldPage, oldTotal);
  if (now.value == before.value && now.page == before.page && now.total == before.total && now.active == before.active)
    return;
  const SBarShadowScope shadow;
  const SBarColours colours = SBarColoursFor(glyphColour, customColour);
  SBarRects rects = SBarLayoutOf(rect, now, vertical), old = SBarLayoutOf(rect, before, vertical);
  // An inactive bar shows no thumb.
  if (!before.active) old.thumb = Rect{};
  if (!now.active) {
    const Rect first = SBarInset(rects.first), second = SBarInset(rects.second);
    DPaintRectInColor(&first, colours.box);
    DPaintRectInColor(&second, colours.box);
    if (style != kSBarPlainLook) {
      DPaintRectInColor(&rects.track, colours.track);
      return;
    }
    rects.thumb = Rect{};
  } else if (!before.active) {
    SBarDrawArrows(rects, vertical, colours, style, 0, 0);
  }
  if (DEqualRect(&rects.first, &old.first) && DEqualRect(&rects.second, &old.second) &&
      DEqualRect(&rects.track, &old.track) && DEqualRect(&rects.thumb, &old.thumb))
    return;
  SBarDrawBodyThemedOr(rects, vertical, colours, style, !now.active, 0, 0, 0);
}
