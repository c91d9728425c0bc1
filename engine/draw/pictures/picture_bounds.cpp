// The bounds pass: the picture's records walked as the player walks them,
// nothing drawn, each record's stored points and rects added to the
// caller's rect. Records are framed by the one record reader, so a record
// reaching past the picture ends the walk with the player's message, and
// a record whose counts reach past its data adds nothing.
//
// An origin record (42) moves everything the player draws after it by the
// negative of its point (the port's origin becomes the point), so the
// walk adds the later points and rects moved the same way: the bounds are
// the area the player draws. Record 45 is passed over.
#include "draw/pictures/picture_bounds.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "draw/images/image_entries.h"
#include "draw/pictures/picture_record_read.h"
#include "draw/pictures/picture_scale.h"
#include "zr/debug.h"
#include "zr/draw.h"

namespace {
struct BoundsWalk {
  Rect *bounds;
  int32 dh = 0, dv = 0;  // the shift of the last origin record

  void Add(const Rect &r) {
    const int32 top = r.top + dv, left = r.left + dh, bottom = r.bottom + dv, right = r.right + dh;
    bounds->top = int16(std::min<int32>(bounds->top, top));
    bounds->left = int16(std::min<int32>(bounds->left, left));
    bounds->bottom = int16(std::max<int32>(bounds->bottom, bottom));
    bounds->right = int16(std::max<int32>(bounds->right, right));
  }
  void Add(const Point &p) { Add(Rect{p.v, p.h, p.v, p.h}); }
  void AddValid(const Rect &r) {
    if (r.top < r.bottom && r.left < r.right)
      Add(r);
    else
      DPrintf("IDrawPicture: empty or invalid rect bounds");
  }
  void AddPoints(const PictPointList &points) {
    for (int32 i = 0; i < points.count; ++i) Add(points.At(i));
  }
};

// The stored rect of a bitmap record, at data offset 4.
bool BitmapRect(const PictRecordReader &record, Rect *out) {
  PictFieldCursor fields(record);
  (void)fields.I32();
  *out = fields.RectField();
  return !fields.ranShort();
}

// Adds one record: false when the walk ends.
bool AddRecord(BoundsWalk &walk, const PictRecordReader &record) {
  Point p{};
  Rect r{};
  int32 a = 0, b = 0;
  DColor colour = 0;
  float f = 0;
  switch (record.opcode()) {
    case kOpSetPixel:
    case kOpMove:
    case kOpMoveTo:
    case kOpLine:
    case kOpLineTo:
      if (PictReadPoint(record, &p)) walk.Add(p);
      return true;
    case kOpMHLineTo:
      if (PictReadMHLineTo(record, &p, &a)) walk.Add(p);
      return true;
    case kOpFrameRect:
    case kOpPaintRect:
    case kOpFrameOval:
    case kOpPaintOval:
      if (PictReadRect(record, &r)) walk.AddValid(r);
      return true;
    case kOpFrameArc:
    case kOpPaintArc:
    case kOpFrameRoundRect:
    case kOpPaintRoundRect:
      if (PictReadRectPair(record, &r, &a, &b)) walk.AddValid(r);
      return true;
    case kOpGrayOutRect:
      if (PictReadGrayOut(record, &r, &colour)) walk.AddValid(r);
      return true;
    case kOpFadeRect:
      if (PictReadFade(record, &r, &colour, &f)) walk.AddValid(r);
      return true;
    case kOpDrawBlended:
      if (PictReadBlended(record, &r, &a, &f)) walk.AddValid(r);
      return true;
    case kOpPolyLine:
    case kOpPaintPoly: {
      PictPointList points{};
      if (PictReadPoly(record, &a, &b, &points)) walk.AddPoints(points);
      return true;
    }
    case kOpTBox: {
      PictTextBox box{};
      if (PictReadTextBox(record, &box)) walk.Add(box.rect);
      return true;
    }
    case kOpIDraw:
    case kOpIDrawMasked: {
      PictImageDraw draw{};
      if (PictReadImageDraw(record, &draw)) walk.Add(draw.destination);
      return true;
    }
    case kOpCopyBits:
    case kOpCopyMaskedBits:
    case kOpCopyAlphaBits:
      if (BitmapRect(record, &r)) walk.Add(r);
      return true;
    case kOpPolyPattern: {
      const uInt8 *pattern = nullptr;
      PictPointList points{};
      if (PictReadPolyPattern(record, &pattern, &points, &r)) {
        walk.AddPoints(points);
        walk.Add(r);
      }
      return true;
    }
    case kOpRenderScene: {
      const uInt8 *scene = nullptr;
      if (PictReadScene(record, &r, &scene, &a) && a > 0) walk.AddValid(r);
      return true;
    }
    case kOpSetResolution:
      if (PictReadResolution(record, &a, &b)) (void)DSetResolution(a, b);
      return true;
    case kOpRestoreResolution: (void)DRestoreResolution(&a, &b); return true;
    case kOpSetOrigin:
      if (PictReadPoint(record, &p)) {
        walk.dh = -p.h;
        walk.dv = -p.v;
      }
      return true;
    case kOpSelectNormPen:
    case kOpSelectPen:
    case kOpSetPenState:
    case kOpTDraw:
    case kOpLimitClip:
    case kOpSetClip:
    case kOpRestoreClip:
    case kOpFrameRgn:
    case kOpPaintRgn:
    case kOpNewPen:
    case kOpNewFont:
    case kOpNewText:
    case kOpNewImage:
    case kOpSetPictPenState:
    case kOpReserved:
    case kOpDrawRegistered: return true;
    default: DPrintf("IDrawPicture: invalid opcode"); return false;
  }
}
}  // namespace

void IGetPictBounds(ImageID picture, const Rect *, const Rect *, Rect *bounds, DColor, DColor, DColor, DColor) {
  const ImageEntry *entry = picture ? IEntryOf(picture) : nullptr;
  if (!bounds || !entry || entry->kind != kPictureImage || !entry->words[0] || !entry->words[1]) return;
  const UHandle data = IHandleWord(entry, 0);
  const int32 size = IAnyZoneSize(data);
  if (size < kPictLengthWord) return;
  int32 length = 0;
  std::memcpy(&length, *data, sizeof length);
  // The two sets of tool slots the player would hold: a picture whose
  // slots cannot be had is not walked.
  const int32 toolCount = IPictInfoOf(entry)->toolCount;
  const int32 slots = toolCount < 0 ? 0 : std::min(toolCount, size / kPictRecordHeader);
  std::vector<int32> real, shadow;
  try {
    real.assign(size_t(slots), 0);
    shadow.assign(size_t(slots), 0);
  } catch (const std::bad_alloc &) {
    return;
  }
  BoundsWalk walk{bounds};
  PictRecordReader records(*data, size);
  int64 remaining = length;
  while (records.Next()) {
    remaining -= kPictRecordHeader + int64(records.size());
    if (!AddRecord(walk, records)) break;
  }
  // The reader stops at the record that does not fit; it is not played.
  if (records.overran()) PictReportOverrun(records, remaining);
  IPictureSetHScale(1.0);
}
