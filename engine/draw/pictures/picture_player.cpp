// The picture player. One playback keeps its state in a PlayState: the
// source frame S the records were drawn in and the destination R they are
// mapped to, the colours a stored "current colour" stands for, whether a
// pen has been chosen yet, the font of the last text box, and one tool
// slot per tool record met (pens and fonts made from them, placeholders
// for the others), which drawing records name by index.
//
// The walk uses the one record reader: a record whose data reaches past
// the picture's length ends playback with a message; a record whose
// fields do not fit its data size is skipped. References the picture
// cannot vouch for are not followed: text and region handles only in
// pictures the engine recorded, images only while their entry is live,
// pens only while they are in use, tool indexes only inside the slots.
//
// Bitmaps (29, 40, 47) are drawn by picture_bitmap_draw. Registered
// images (48) and 3-D scenes (46) are drawn by code this engine does not
// have yet: those records are stepped over.
#include "draw/pictures/picture_player.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "draw/draw_services.h"
#include "draw/images/image_entries.h"
#include "draw/pen_internal.h"
#include "draw/pictures/picture_bitmap_draw.h"
#include "draw/pictures/picture_owned.h"
#include "draw/pictures/picture_record_read.h"
#include "draw/pictures/picture_scale.h"
#include "draw/pictures/picture_shadow.h"
#include "draw/render/render.h"
#include "editor/print_state.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/fonts.h"
#include "zr/look.h"
#include "zr/pens.h"
#include "zr/regions.h"
#include "zr/startup_prefs.h"
#include "zr/text_record.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
constexpr DColor kPlayBlack = 0x000000, kPlayWhite = 0xFFFFFF;

// The data handles of the pictures being played, outermost first. A
// picture on this stack is not played again inside itself: with the depth
// bound alone, k records drawing their own picture would play it k^16
// times. Entries sharing one handle are one picture.
UHandle gPlaying[kPictMaxNesting];
int32 gPlayDepth = 0;

bool BeingPlayed(UHandle data) { return std::find(gPlaying, gPlaying + gPlayDepth, data) != gPlaying + gPlayDepth; }

struct ToolSlot {
  int32 opcode;  // 0: not filled yet
  int32 value;
};

struct Shadow;

struct PlayState {
  bool direct;
  bool recordedHere;
  bool printed;  // made while the port printed
  Rect source, destination, savedSource;
  int32 dh0, dv0;
  DColor fore = kPlayBlack, back = kPlayWhite;
  DColor bwFore = kPlayBlack, bwBack = kPlayWhite;
  bool penReady = false;
  FontIndex previousFont;
  FontIndex scaledFont = 0, scaledFrom = 0;
  std::vector<ToolSlot> slots;
  size_t filled = 0;
  Rect startClip;
  Point startOrigin;
  ImageID picture;
  Shadow *shadow = nullptr;  // shadow mode: the shadow image and its port's state
  bool shadowPass = false;   // the record is being played into the shadow
};

// Shadow mode: records are played twice, into an off-screen pixmap at a
// higher resolution (the shadow) and into the real port; images, dimmed
// areas and rotated text are copied down from the shadow in the real
// pass, so a printer receives smoothly scaled pixels.
//
// What each port keeps between its passes.
struct PortState {
  SavedPen pen{};
  int32 penPos = 0;
  Rect clip{}, startClip{};
  int32 resolutionH = 0, resolutionV = 0;
  Rect source{}, savedSource{};
  bool penReady = false;
};

struct Shadow {
  ImageID pixmap = 0;
  double scale = 2.0;
  Rect rect{};  // SR
  bool printerPort = false;
  PortState real, shadow;
  std::vector<ToolSlot> slots;  // the set not in use
  size_t filled = 0;
  ImagePortSave save{};
  Rect realDestination{};
  double renderScale = 1.0;
  int32 copies = 0;  // records copied from the shadow
};

int32 Width(const Rect &r) { return r.right - r.left; }
int32 Height(const Rect &r) { return r.bottom - r.top; }

bool ValidRect(const Rect &r) { return r.top < r.bottom && r.left < r.right; }

DColor Valid(DColor colour, DColor dflt) { return DValidColor(colour, nullptr, dflt); }

// The black-and-white rule: black and white as stored, the current-colour
// marker the previous one of its kind, anything else the kind's default.
DColor BWColour(DColor stored, DColor previous, DColor dflt) {
  if (stored == kPlayBlack || stored == kPlayWhite) return stored;
  return stored == kPictCurrentColour ? previous : dflt;
}

Point Mapped(const PlayState &play, Point p) {
  DMapPt(&p, &play.source, &play.destination);
  return p;
}

Rect Mapped(const PlayState &play, Rect r) {
  DMapRect(&r, &play.source, &play.destination);
  return r;
}

void InitPen(PlayState &play) {
  if (play.penReady) return;
  DSelectNormPen(kPlayBlack, kPlayBlack);
  DMoveTo(play.destination.left, play.destination.top);
  play.penReady = true;
}

// The value of a tool slot a reference names; false when the reference
// lies outside the slots or names a slot of another kind.
bool SlotValue(const PlayState &play, int32 ref, int32 opcode, int32 *out) {
  if (ref < 0 || size_t(ref) >= play.slots.size()) return false;
  const ToolSlot &slot = play.slots[size_t(ref)];
  if (slot.opcode != 0 && slot.opcode != opcode) return false;
  *out = slot.value;
  return true;
}

// Whether a pen a record names may be changed and selected: the current
// pen while the port has one (a port just opened has none), or a private
// pen in use. Selecting the normal pen by index, or a free entry of the
// table, ends the engine; changing a free entry would make objects that
// no pen owns.
bool PlayablePen(int32 pen) {
  if (pen == kCurrentPen) return gPens.curPen != 0;
  return pen >= kNormalPenCopy && PenInTable(pen) && (Pen(pen).flags & kPenEntryInUse);
}

// A pen reference of records 2 and 3: -1 is the current pen; false when
// it names no pen that may be played.
bool ResolvePen(const PlayState &play, int32 ref, int32 *pen) {
  if (ref == -1)
    *pen = kCurrentPen;
  else if (play.direct)
    *pen = ref;
  else if (!SlotValue(play, ref, kOpNewPen, pen))
    return false;
  return PlayablePen(*pen);
}

// A font reference of record 18.
bool ResolveFont(const PlayState &play, int32 ref, FontIndex *font) {
  switch (ref) {
    case -4: *font = gDialogFont; return true;
    case -3: *font = gSystemFont; return true;
    case -2: *font = gAppFont; return true;
    case -1: *font = play.previousFont; return true;
    default: break;
  }
  if (play.direct) {
    *font = ref;
    return true;
  }
  if (ref < 0) {
    *font = ref + 100;
    return true;
  }
  int32 value = 0;
  if (!SlotValue(play, ref, kOpNewFont, &value)) return false;
  *font = value;
  return true;
}

void FillSlot(PlayState &play, int32 opcode, int32 value) { play.slots[play.filled++] = ToolSlot{opcode, value}; }

void DisposeSlots(PlayState &play) {
  for (size_t i = 0; i < play.filled; ++i) {
    const ToolSlot &slot = play.slots[i];
    if (slot.opcode == kOpNewPen && slot.value > 0) (void)DDestroyPen(slot.value);
    if (slot.opcode == kOpNewFont) TDisposeFont(slot.value);
  }
}

// Whether an image a record names may be drawn: a live entry.
bool LiveImage(ImageID image) { return image != 0 && IEntryOf(image) != nullptr; }

void PlayPenChoice(PlayState &play, const PictRecordReader &record) {
  PictPenChoice choice{};
  if (record.opcode() == kOpSelectNormPen) {
    if (!PictReadSelectNormPen(record, &choice)) return;
    play.fore = Valid(choice.colour, play.fore);
    play.bwFore = BWColour(choice.bwFore, play.bwFore, kPlayBlack);
    DSelectNormPen(play.fore, play.bwFore);
  } else {
    int32 pen = 0;
    if (!PictReadSelectPen(record, &choice) || !ResolvePen(play, choice.pen, &pen)) return;
    play.bwFore = BWColour(choice.bwFore, play.bwFore, kPlayBlack);
    play.bwBack = BWColour(choice.bwBack, play.bwBack, kPlayWhite);
    DSelectPen(pen, play.bwFore, play.bwBack);
  }
  if (!play.penReady) {
    DMoveTo(play.destination.left, play.destination.top);
    play.penReady = true;
  }
}

// Whether the style and size a record gives a pen are ones a pen can be
// made of: a line style from 0 (solid) to 4 (dash-dot-dot) and a size of
// 0 or more. The device refuses others, which would leave the pen without
// its device objects, and selecting such a pen ends the engine.
bool SoundPen(const PenState &state, int32 mask) {
  if ((mask & kPenStyle) && (state.style < 0 || state.style > 4)) return false;
  return !(mask & kPenSize) || state.size >= 0;
}

void PlayPenState(PlayState &play, const PictRecordReader &record) {
  PictPenStateChange change{};
  if (!PictReadPenState(record, &change) || change.mask == 0 || !SoundPen(change.state, change.mask)) return;
  if (change.mask & kPenFore) play.fore = change.state.foreColor = Valid(change.state.foreColor, play.fore);
  if (change.mask & kPenBack) play.back = change.state.backColor = Valid(change.state.backColor, play.back);
  if (record.opcode() == kOpSetPenState) {
    int32 pen = 0;
    if (ResolvePen(play, change.pen, &pen)) (void)DSetPenState(pen, change.mask, &change.state);
    return;
  }
  // Record 41 names the engine's own pen; one that may not be played is
  // skipped, and colours the record does not carry are the pen's own.
  PenState own{};
  if (!PlayablePen(change.pen) || DGetPenState(change.pen, kPenFore | kPenBack, &own) != kErrNone) return;
  (void)DSetPenState(change.pen, change.mask, &change.state);
  const DColor fore = change.mask & kPenFore ? change.state.foreColor : own.foreColor;
  const DColor back = change.mask & kPenBack ? change.state.backColor : own.backColor;
  DSelectPen(change.pen, fore, back);
  if ((change.mask & kPenFore) && fore == kDTransparent) gPens.penTransparent = 1;
  if (!play.penReady) {
    DMoveTo(play.destination.left, play.destination.top);
    play.penReady = true;
  }
}

void PlayPoint(PlayState &play, const PictRecordReader &record) {
  Point p{};
  if (!PictReadPoint(record, &p)) return;
  if (record.opcode() == kOpMove || record.opcode() == kOpLine) {
    // An offset scales as the size of the rect it spans.
    const Rect span = Mapped(play, Rect{0, 0, p.v, p.h});
    InitPen(play);
    if (record.opcode() == kOpMove)
      DMove(Width(span), Height(span));
    else
      DLine(Width(span), Height(span));
    return;
  }
  p = Mapped(play, p);
  InitPen(play);
  switch (record.opcode()) {
    case kOpSetPixel: DSetPixel(p.h, p.v); break;
    case kOpMoveTo: DMoveTo(p.h, p.v); break;
    default: DLineTo(p.h, p.v); break;
  }
}

// Keeps the part of a rect inside the port's clip: false when none is.
// Fading and graying out go pixel by pixel over the rect they are given,
// and nothing outside the clip changes, so a huge rect from a picture
// costs no more than the clip.
bool InsideClip(Rect *r) {
  Rect clip{};
  WGetClipRect(&clip);
  return DSectRect(r, &clip, r);
}

void PlayRect(PlayState &play, const PictRecordReader &record) {
  const int32 op = record.opcode();
  Rect r{};
  int32 first = 0, second = 0;
  DColor colour = 0;
  if (op >= kOpFrameRect && op <= kOpPaintOval) {
    if (!PictReadRect(record, &r)) return;
    if (!play.penReady) {
      DSelectNormPen(kPlayBlack, kPlayBlack);
      play.penReady = true;
    }
  } else if (op == kOpGrayOutRect) {
    if (!PictReadGrayOut(record, &r, &colour)) return;
    colour = play.fore = Valid(colour, play.fore);
  } else {
    if (!PictReadRectPair(record, &r, &first, &second)) return;
    InitPen(play);
  }
  r = Mapped(play, r);
  if (!ValidRect(r)) {
    DPrintf("IDrawPicture: empty or invalid rect bounds");
    return;
  }
  switch (op) {
    case kOpFrameRect: DFrameRect(&r); break;
    case kOpPaintRect: DPaintRect(&r); break;
    case kOpFrameOval: DFrameOval(&r); break;
    case kOpPaintOval: DPaintOval(&r); break;
    case kOpFrameArc: DFrameArc(&r, first, second); break;
    case kOpPaintArc: DPaintArc(&r, first, second); break;
    case kOpFrameRoundRect: DFrameRoundRect(&r, first, second); break;
    case kOpPaintRoundRect: DPaintRoundRect(&r, first, second); break;
    default:
      if (InsideClip(&r)) DGrayOutRect(&r, colour);
      break;
  }
}

// The record's points mapped into a block of their own; false (the
// record skipped) when the block cannot be had.
bool MappedPoints(const PlayState &play, const PictPointList &list, std::vector<Point> *out) {
  try {
    out->resize(size_t(list.count));
  } catch (const std::bad_alloc &) {
    return false;
  }
  for (int32 i = 0; i < list.count; ++i) (*out)[size_t(i)] = Mapped(play, list.At(i));
  return true;
}

void PlayPoly(PlayState &play, const PictRecordReader &record) {
  int32 n = 0, flag = 0;
  PictPointList list{};
  std::vector<Point> points;
  if (!PictReadPoly(record, &n, &flag, &list) || !MappedPoints(play, list, &points)) return;
  InitPen(play);
  if (record.opcode() == kOpPolyLine)
    DPolyLine(points.data(), n);
  else
    DPaintPoly(points.data(), n, flag);
}

void PlayPolyPattern(PlayState &play, const PictRecordReader &record) {
  const uInt8 *pattern = nullptr;
  PictPointList list{};
  Rect r{};
  std::vector<Point> points;
  if (!PictReadPolyPattern(record, &pattern, &list, &r) || !MappedPoints(play, list, &points)) return;
  r = Mapped(play, r);
  InitPen(play);
  DPolyPattern(pattern, list.count, points.data(), &r);
}

void PlayTextBox(PlayState &play, const PictRecordReader &record) {
  PictTextBox box{};
  FontIndex font = 0;
  if (!PictReadTextBox(record, &box) || !ResolveFont(play, box.font, &font)) return;
  play.previousFont = font;
  if (!play.scaledFont || font != play.scaledFrom) {
    if (play.scaledFont) TDisposeFont(play.scaledFont);
    play.scaledFont = TScaleFont(font, &play.source, &play.destination, box.text, box.length);
    play.scaledFrom = font;
  }
  const Rect r = Mapped(play, box.rect);
  TBox(&r, uInt32(box.mode), box.text, box.length, play.scaledFont, Valid(box.textColour, play.fore),
       Valid(box.background, play.back), BWColour(box.bwText, play.bwFore, kPlayBlack),
       BWColour(box.bwBackground, play.bwBack, kPlayWhite));
}

// Record 19: a text of the picture's own, drawn scaled.
void PlayText(PlayState &play, const PictRecordReader &record) {
  uInt32 word = 0;
  // Drawing may have moved the table: the entry is found again.
  const ImageEntry *entry = IEntryOf(play.picture);
  if (!PictReadHandleWord(record, &word) || !entry || !PictOwns(entry, kPictOwnedText, word)) return;
  const TextRecHandle scaled =
      TScaleText(reinterpret_cast<TextRecHandle>(uintptr_t(word)), &play.source, &play.destination);
  if (!scaled) return;
  TDraw(reinterpret_cast<UHandle>(scaled));
  TDispose(scaled);
}

// Records 20, 39 and 48; record 48 names a registered image by its number
// and draws nothing when that number holds no image.
void PlayImage(PlayState &play, const PictRecordReader &record) {
  PictImageDraw draw{};
  if (!PictReadImageDraw(record, &draw)) return;
  if (record.opcode() == kOpDrawRegistered) draw.image = IRegisteredImage(draw.image);
  if (!LiveImage(draw.image)) return;
  if (draw.mask && !LiveImage(draw.mask)) return;
  const Rect empty{};
  const bool whole = draw.source.top == empty.top && draw.source.left == empty.left &&
                     draw.source.bottom == empty.bottom && draw.source.right == empty.right;
  const Rect to = Mapped(play, draw.destination);
  const DColor fore = Valid(draw.fore, play.fore), back = Valid(draw.back, play.back);
  const DColor bwFore = BWColour(draw.bwFore, play.bwFore, kPlayBlack);
  const DColor bwBack = BWColour(draw.bwBack, play.bwBack, kPlayWhite);
  if (draw.mask)
    (void)IDrawMasked(draw.image, whole ? nullptr : &draw.source, &to, fore, back, bwFore, bwBack, draw.mask);
  else
    (void)IDraw(draw.image, whole ? nullptr : &draw.source, &to, fore, back, bwFore, bwBack);
}

void PlayClip(PlayState &play, const PictRecordReader &record) {
  Rect r{};
  if (!PictReadRect(record, &r)) return;
  r = Mapped(play, r);
  (void)DSectRect(&r, &play.startClip, &r);
  if (record.opcode() == kOpLimitClip)
    WLimitClip(&r, nullptr);
  else
    WSetClipRect(&r, nullptr);
}

// Records 26 and 27: a region handle, followed only in pictures the
// engine recorded. Regions are not scaled, only moved to the destination.
void PlayRegion(PlayState &play, const PictRecordReader &record) {
  uInt32 word = 0;
  if (!play.recordedHere || !PictReadHandleWord(record, &word) || !word) return;
  DPrintf("IDrawPicture: regions cannot be scaled yet");
  const auto region = Region(uintptr_t(word));
  if (play.dh0 || play.dv0) DOffsetRgn(region, play.dh0, play.dv0);
  InitPen(play);
  if (record.opcode() == kOpFrameRgn)
    DFrameRgn(region);
  else
    DPaintRgn(region);
  if (play.dh0 || play.dv0) DOffsetRgn(region, -play.dh0, -play.dv0);
}

void PlayPenTool(PlayState &play, const PictRecordReader &record) {
  PenState state{};
  if (play.filled >= play.slots.size() || !PictReadPenTool(record, &state)) return;
  // An unsound pen keeps its slot, naming no pen: records choosing it are skipped.
  if (!SoundPen(state, kPenAll)) return FillSlot(play, kOpNewPen, 0);
  state.foreColor = Valid(state.foreColor, play.fore);
  state.backColor = Valid(state.backColor, play.back);
  FillSlot(play, kOpNewPen, DNewPen(-1, kPenAll, &state));
}

void PlayFontTool(PlayState &play, const PictRecordReader &record) {
  StashedFont stash{};
  if (play.filled >= play.slots.size() || !PictReadFontTool(record, &stash)) return;
  const FontIndex font = TFontFromStash(&stash);
  FillSlot(play, kOpNewFont, font);
  play.previousFont = font;
}

// The factor from a resolution in force to a new one; 1 where either is
// not set (0), so that an unset resolution leaves the frame as it is.
double ResolutionFactor(int32 now, int32 before) { return now > 0 && before > 0 ? double(now) / before : 1.0; }

// A coordinate scaled by a resolution factor, kept within 16 bits (a
// picture may name any resolution).
int16 ScaledCoord(double value) { return int16(std::clamp(value, -32768.0, 32767.0)); }

void PlayResolution(PlayState &play, const PictRecordReader &record) {
  int32 first = 0, second = 0;  // vertical, horizontal
  if (!PictReadResolution(record, &first, &second)) return;
  int32 h = 0, v = 0;
  DGetResolution(&h, &v, 0);
  (void)DSetResolution(first, second);
  const double fv = ResolutionFactor(first, v), fh = ResolutionFactor(second, h);
  play.savedSource = play.source;
  Rect &s = play.source;
  const ImageID port = gPort.image;
  if (port && IEntryOf(port) && IGetType(port) == kPrinterImage && play.printed) {
    DOffsetRect(&s, ScaledCoord((s.left - play.destination.left) * (fh - 1)),
                ScaledCoord((s.top - play.destination.top) * (fv - 1)));
    return;
  }
  s = Rect{ScaledCoord(s.top * fv), ScaledCoord(s.left * fh), ScaledCoord(s.bottom * fv), ScaledCoord(s.right * fh)};
}

void PlayOrigin(PlayState &play, const PictRecordReader &record) {
  Point p{};
  const WindHandle window = IGetPortWindow();
  // The shadow is a pixmap of its own: only the real port's origin moves.
  if (play.shadowPass || !PictReadPoint(record, &p) || !window) return;
  const double scale = IPictureHScale();
  Point before{};
  WGetContentRectOrigin(window, &before);
  const Point origin{int16(int32(p.v * scale) + play.startOrigin.v), int16(int32(p.h * scale) + play.startOrigin.h)};
  WSetOrigin(window, origin);
  DOffsetRect(&play.startClip, int16(origin.h - before.h), int16(origin.v - before.v));
}

void PlayFade(PlayState &play, const PictRecordReader &record) {
  Rect r{};
  DColor colour = 0;
  float keep = 0;
  if (!PictReadFade(record, &r, &colour, &keep)) return;
  r = Mapped(play, r);
  if (InsideClip(&r)) DFadeRect(&r, colour, keep);
}

void PlayBlended(PlayState &play, const PictRecordReader &record) {
  Rect r{};
  int32 image = 0;
  float transparency = 0;
  if (!PictReadBlended(record, &r, &image, &transparency) || !LiveImage(image)) return;
  r = Mapped(play, r);
  IDrawBlended(&r, image, transparency);
}

// Record 46: a 3-D scene replayed into the mapped rect.
void PlayScene(PlayState &play, const PictRecordReader &record) {
  Rect r{};
  const uInt8 *scene = nullptr;
  int32 length = 0;
  if (!PictReadScene(record, &r, &scene, &length)) return;
  r = Mapped(play, r);
  if (length > 0) RMRenderScene(scene, length, &r);
}

// Plays one record: false when playback must stop.
bool PlayRecord(PlayState &play, const PictRecordReader &record) {
  switch (record.opcode()) {
    case kOpSelectNormPen:
    case kOpSelectPen: PlayPenChoice(play, record); return true;
    case kOpSetPenState:
    case kOpSetPictPenState: PlayPenState(play, record); return true;
    case kOpSetPixel:
    case kOpMove:
    case kOpMoveTo:
    case kOpLine:
    case kOpLineTo: PlayPoint(play, record); return true;
    case kOpMHLineTo: {
      Point p{};
      int32 verticalFirst = 0;
      if (!PictReadMHLineTo(record, &p, &verticalFirst)) return true;
      p = Mapped(play, p);
      InitPen(play);
      DMHLineTo(p.h, p.v, verticalFirst);
      return true;
    }
    case kOpFrameRect:
    case kOpPaintRect:
    case kOpFrameOval:
    case kOpPaintOval:
    case kOpFrameArc:
    case kOpPaintArc:
    case kOpGrayOutRect:
    case kOpFrameRoundRect:
    case kOpPaintRoundRect: PlayRect(play, record); return true;
    case kOpPolyLine:
    case kOpPaintPoly: PlayPoly(play, record); return true;
    case kOpPolyPattern: PlayPolyPattern(play, record); return true;
    case kOpTBox: PlayTextBox(play, record); return true;
    case kOpTDraw: PlayText(play, record); return true;
    case kOpIDraw:
    case kOpIDrawMasked:
    case kOpDrawRegistered: PlayImage(play, record); return true;
    case kOpLimitClip:
    case kOpSetClip: PlayClip(play, record); return true;
    case kOpFrameRgn:
    case kOpPaintRgn: PlayRegion(play, record); return true;
    case kOpNewPen: PlayPenTool(play, record); return true;
    case kOpNewFont: PlayFontTool(play, record); return true;
    case kOpNewText:
    case kOpNewImage:
      if (play.filled < play.slots.size()) FillSlot(play, record.opcode(), record.opcode() == kOpNewText ? 0 : -1);
      return true;
    case kOpSetResolution: PlayResolution(play, record); return true;
    case kOpRestoreResolution: {
      play.source = play.savedSource;
      int32 h = 0, v = 0;
      (void)DRestoreResolution(&h, &v);
      return true;
    }
    case kOpSetOrigin: PlayOrigin(play, record); return true;
    case kOpFadeRect: PlayFade(play, record); return true;
    case kOpDrawBlended: PlayBlended(play, record); return true;
    case kOpRenderScene: PlayScene(play, record); return true;
    case kOpRestoreClip:
    case kOpCopyBits:
    case kOpCopyMaskedBits:
    case kOpCopyAlphaBits: PictPlayBitmap(record, play.source, play.destination, play.fore, play.back); return true;
    case kOpReserved: return true;
    default: DPrintf("IDrawPicture: invalid opcode"); return false;
  }
}

// ---- Shadow mode ---------------------------------------------------------

Rect ScaledRect(const Rect &s, double scale) {
  return Rect{0, 0, int16(int32((s.bottom - s.top) * scale)), int16(int32((s.right - s.left) * scale))};
}

void SavePort(PortState &state, const PlayState &play) {
  DSaveCurPen(&state.pen);
  DGetPenPos(&state.penPos);
  WGetClipRect(&state.clip);
  DGetResolution(&state.resolutionH, &state.resolutionV, 0);
  state.source = play.source;
  state.savedSource = play.savedSource;
  state.startClip = play.startClip;
  state.penReady = play.penReady;
}

void RestorePort(const PortState &state, PlayState &play, bool clip) {
  if (state.pen.pen) DRestoreCurPen(&state.pen);
  DMoveTo(int16(uInt32(state.penPos) >> 16), int16(state.penPos & 0xFFFF));
  if (clip) WSetClipRect(&state.clip, nullptr);
  if (state.resolutionV && state.resolutionH) (void)DSetResolution(state.resolutionV, state.resolutionH);
  play.source = state.source;
  play.savedSource = state.savedSource;
  play.startClip = state.startClip;
  play.penReady = state.penReady;
}

void SwapSlots(PlayState &play) {
  std::swap(play.slots, play.shadow->slots);
  std::swap(play.filled, play.shadow->filled);
}

void EnterShadowPass(PlayState &play) {
  Shadow &shadow = *play.shadow;
  SwapSlots(play);
  SavePort(shadow.real, play);
  IOpen(shadow.pixmap, &shadow.save);
  RestorePort(shadow.shadow, play, true);
  play.destination = shadow.rect;
  play.shadowPass = true;
  // A scaled font is made again in each pass, since R changes.
  if (play.scaledFont) TDisposeFont(play.scaledFont);
  play.scaledFont = 0;
}

void EnterRealPass(PlayState &play) {
  Shadow &shadow = *play.shadow;
  SwapSlots(play);
  SavePort(shadow.shadow, play);
  (void)IClose(shadow.pixmap, &shadow.save);
  if (shadow.printerPort) {
    gPort.originH = shadow.save.originH;
    gPort.originV = shadow.save.originV;
  }
  RestorePort(shadow.real, play, !shadow.printerPort);
  play.destination = shadow.realDestination;
  play.shadowPass = false;
  if (play.scaledFont) TDisposeFont(play.scaledFont);
  play.scaledFont = 0;
}

// Copies the part of the shadow that the rect (in S) covers to where the
// rect lands in R.
void CopyShadow(const PlayState &play, const Rect &rect) {
  Rect from = rect, to = rect;
  DMapRect(&from, &play.source, &play.shadow->rect);
  DMapRect(&to, &play.source, &play.destination);
  ++play.shadow->copies;
  (void)IDraw(play.shadow->pixmap, &from, &to, 0, 0xFFFFFF, 0, 0xFFFFFF);
}

// Whether an image of an image record draws the same directly as through
// the shadow.
bool SimpleImage(const PictRecordReader &record, ImageID image) {
  if (record.opcode() == kOpIDrawMasked) return false;
  switch (IGetType(image)) {
    case kMNGImage:
    case kPictureImage: return false;
    case kProcImage: {
      const int32 answer = IProcImageMsg18(image);
      return !(answer == 2 || (answer == 3 && DUsingVisualStyles()));
    }
    case kEMFImage: return !(gPort.image && IEntryOf(gPort.image) && IGetType(gPort.image) == kPrinterImage);
    default: return true;
  }
}

// The real pass of the records that copy from the shadow instead of
// drawing: true when the record was copied.
bool CopiedFromShadow(PlayState &play, const PictRecordReader &record) {
  Rect r{};
  DColor colour = 0;
  float f = 0;
  int32 image = 0;
  switch (record.opcode()) {
    case kOpGrayOutRect:
      if (!PictReadGrayOut(record, &r, &colour)) return false;
      break;
    case kOpFadeRect:
      if (!PictReadFade(record, &r, &colour, &f)) return false;
      break;
    case kOpDrawBlended:
      if (!PictReadBlended(record, &r, &image, &f)) return false;
      break;
    case kOpTDraw: {
      uInt32 word = 0;
      const ImageEntry *entry = IEntryOf(play.picture);
      if (play.shadow->printerPort || !PictReadHandleWord(record, &word) || !entry ||
          !PictOwns(entry, kPictOwnedText, word))
        return false;
      const auto text = reinterpret_cast<TextRecHandle>(uintptr_t(word));
      if (!(TGetMode(text) & 0x300000)) return false;
      Rect view{}, dest{};
      TGetRect(text, &view, &dest);
      r = view;
      break;
    }
    case kOpIDraw:
    case kOpIDrawMasked: {
      PictImageDraw draw{};
      if (!PictReadImageDraw(record, &draw) || !LiveImage(draw.image) || SimpleImage(record, draw.image)) return false;
      r = draw.destination;
      break;
    }
    default: return false;
  }
  CopyShadow(play, r);
  return true;
}

// Sets shadow mode up for a playback that qualifies: false when no shadow
// pixmap can be made (nothing is drawn then).
bool StartShadow(PlayState &play, Shadow &shadow) {
  shadow.scale = PrintSpecialImagesFlag() ? 1.0 : 2.0;
  shadow.rect = ScaledRect(play.source, shadow.scale);
  // The work window is made the port while the pixmap is made; the port
  // comes back printing as it was (a pixmap port does not say so itself).
  const int32 printing = gPort.printing;
  WSetupRec setup{};
  WSetup(ZRUtilityWindow(), &setup);
  MgErr err = kErrNone;
  while (true) {
    err = PictShadowPixmap(IGetPortWindow(), &shadow.rect, &shadow.pixmap);
    if (err == kErrNone || shadow.scale <= 1.0) break;
    MemFullClear();
    shadow.scale -= 1.0;
    shadow.rect = ScaledRect(play.source, shadow.scale);
    if (shadow.scale < 1.0) break;
  }
  WRestore(&setup);
  gPort.printing = printing;
  PictShadowNote(shadow.pixmap != 0, shadow.scale, shadow.rect);
  if (!shadow.pixmap) {
    // The rect as the engine's %R writes it.
    DPrintf("Error creating shadowImage pixmap err = %d, curShadowTrayScale = %f and shadowRect = tlbr(%d, %d, %d, %d)",
            int(err), shadow.scale, shadow.rect.top, shadow.rect.left, shadow.rect.bottom, shadow.rect.right);
    return false;
  }
  shadow.renderScale = RMSetScaleFactor(shadow.scale);
  try {
    shadow.slots.assign(play.slots.size(), ToolSlot{0, 0});
  } catch (const std::bad_alloc &) {
    (void)IRelease(shadow.pixmap);
    (void)RMSetScaleFactor(shadow.renderScale);
    return false;
  }
  shadow.realDestination = play.destination;
  SavePort(shadow.real, play);
  shadow.shadow = shadow.real;
  // The shadow port starts clipped to itself.
  shadow.shadow.clip = shadow.shadow.startClip = shadow.rect;
  play.shadow = &shadow;
  return true;
}

void EndShadow(PlayState &play) {
  Shadow &shadow = *play.shadow;
  // The shadow pass's pens and fonts go with the others.
  SwapSlots(play);
  DisposeSlots(play);
  SwapSlots(play);
  (void)IRelease(shadow.pixmap);
  (void)RMSetScaleFactor(shadow.renderScale);
  play.shadow = nullptr;
}

// Whether a playback of the picture into the current port is drawn
// through a shadow: a picture made for printing, played while printing or
// into a PostScript printer port with colour printing on.
bool WantsShadow(const ImageEntry *entry) {
  if (!(entry->flags & kImagePrinted)) return false;
  if (gPort.printing) return true;
  const bool printer = gPort.image && IEntryOf(gPort.image) && IGetType(gPort.image) == kPrinterImage;
  return printer && TheDrawingPrefs()->printInColor;
}

void Play(PlayState &play, const uInt8 *block, int32 size, int32 length) {
  const double scale = Width(play.source) ? double(Width(play.destination)) / Width(play.source) : 1.0;
  PictRecordReader records(block, size);
  int64 remaining = length;  // a record that does not fit may claim any size
  // 3-D content is scaled by the same ratio when the widths differ; a
  // shadow playback keeps the shadow's scale, set for it already.
  const bool renderScaled = !play.shadow && Width(play.destination) != Width(play.source);
  const double previousScale = renderScaled ? RMSetScaleFactor(scale) : 1.0;
  while (true) {
    IPictureSetHScale(scale);
    if (!records.Next()) break;
    remaining -= kPictRecordHeader + int64(records.size());
    if (!play.shadow) {
      if (!PlayRecord(play, records)) break;
      continue;
    }
    EnterShadowPass(play);
    const bool go = PlayRecord(play, records);
    EnterRealPass(play);
    if (!go) break;
    if (!CopiedFromShadow(play, records)) (void)PlayRecord(play, records);
  }
  // The reader stops at the record that does not fit; it is not played.
  if (records.overran()) PictReportOverrun(records, remaining);
  if (renderScaled) (void)RMSetScaleFactor(previousScale);
}
}  // namespace

void IDrawPicture(ImageID picture, const Rect *source, const Rect *destination) {
  const ImageEntry *entry = picture ? IEntryOf(picture) : nullptr;
  if (!entry || entry->kind != kPictureImage || !entry->words[0] || !entry->words[1] || !destination) return;
  const UHandle data = IHandleWord(entry, 0);
  if (gPlayDepth >= kPictMaxNesting || BeingPlayed(data)) return;
  const int32 size = IAnyZoneSize(data);
  if (size < kPictLengthWord) return;
  int32 length = 0;
  std::memcpy(&length, *data, sizeof length);
  const PictInfo info = *IPictInfoOf(entry);

  PlayState play{};
  play.printed = entry->flags & kImagePrinted;
  play.picture = picture;
  play.direct = entry->flags & kPictDirectTools;
  play.recordedHere = PictRecordedHere(entry);
  play.source = source ? *source : info.bounds;
  play.destination = *destination;
  play.savedSource = play.source;
  play.dh0 = destination->left - play.source.left;
  play.dv0 = destination->top - play.source.top;
  play.previousFont = gAppFont;
  // No more slots than the picture has room for records: the count comes
  // with the picture and is not trusted further.
  const int32 slots = info.toolCount < 0 ? 0 : std::min(info.toolCount, size / kPictRecordHeader);
  try {
    play.slots.assign(size_t(slots), ToolSlot{0, 0});
  } catch (const std::bad_alloc &) {
    return;
  }
  const WindHandle window = IGetPortWindow();
  if (window) WGetContentRectOrigin(window, &play.startOrigin);
  WGetClipRect(&play.startClip);
  WClipState saved{};
  WLimitClip(destination, &saved);
  Shadow shadow;
  if (WantsShadow(entry)) {
    shadow.printerPort = gPort.image && IEntryOf(gPort.image) && IGetType(gPort.image) == kPrinterImage;
    if (!StartShadow(play, shadow)) {
      WRestoreClip(&saved);
      return;
    }
  }

  gPlaying[gPlayDepth++] = data;
  Play(play, *data, size, length);
  --gPlayDepth;
  if (play.shadow) {
    PictShadowCopies(shadow.copies);
    EndShadow(play);
  }

  DisposeSlots(play);
  WRestoreClip(&saved);
  if (play.scaledFont) TDisposeFont(play.scaledFont);
  IPictureSetHScale(1.0);
}
