// The picture recorder: while a picture is the port, each drawing call
// appends one record to it instead of drawing. The arguments of IRecord
// are the drawing call's own, in its order (see the callers); they become
// the record's fields in the order the picture format stores them.
//
// Pens of records 2 and 3 and fonts of record 18 are stored once as tool
// records and named by tool index (picture_tools.cpp), unless the picture
// names the engine's own pens and fonts (kPictDirectTools) or the argument
// is -1. A text record is stored as a copy the picture owns; an image that
// is borrowed or shared, or any image when the picture owns what is drawn
// into it, is stored as a copy flagged to go with the picture. Each copy
// is added to the picture's list of what it owns (picture_owned.h); a
// record that cannot be appended takes its copies back.
#include <cstdarg>

#include "draw/draw_services.h"
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_owned.h"
#include "draw/pictures/picture_record_append.h"
#include "draw/pictures/picture_tools.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/pens.h"
#include "zr/regions.h"
#include "zr/text_record.h"

namespace {
constexpr int32 kPictPatternBytes = 8;
constexpr int32 kPictPolyPatternBytes = 5;

// The references of records whose tools are interned.
int32 RecordedPen(ImageID picture, bool direct, int32 pen) {
  return direct || pen == -1 ? pen : PictInternPen(picture, pen);
}

int32 RecordedFont(ImageID picture, bool direct, FontIndex font) {
  return direct || font == -1 ? font : PictInternFont(picture, font);
}

// The image a record stores: the image itself, or a copy listed as the
// picture's own; 0 when the copy cannot be made or listed.
ImageID RecordedImage(ImageID picture, ImageID image) {
  const ImageEntry *entry = image ? IEntryOf(image) : nullptr;
  if (!entry) return image;
  const bool copy =
      (entry->flags & (kImageBorrowed | kPictSharedImage)) || (IValidEntry(picture)->flags & kPictOwnsImages);
  if (!copy) return image;
  ImageID made = 0;
  if (IDuplicateImage(image, &made) != kErrNone || !made) return 0;
  ImageEntry *madeEntry = IValidEntry(made);
  madeEntry->flags = uInt16((madeEntry->flags & ~(kImageBorrowed | kPictSharedImage)) | kImageInPicture);
  if (!PictOwnAdd(IValidEntry(picture), kPictOwnedImage, uInt32(made))) {
    (void)IRelease(made);
    return 0;
  }
  return made;
}

// A record that failed to append takes back the copies listed for it.
MgErr Appended(ImageID picture, int32 ownedBefore, MgErr err) {
  if (err == kErrNone) return err;
  const ImageEntry *entry = IValidEntry(picture);
  const std::vector<PictOwnedItem> owned = PictOwnedItems(entry);
  PictOwnedTrim(entry, ownedBefore);
  for (size_t i = size_t(ownedBefore); i < owned.size(); ++i) {
    if (owned[i].kind == kPictOwnedImage)
      (void)IRelease(ImageID(owned[i].value));
    else
      TDispose(reinterpret_cast<TextRecHandle>(uintptr_t(owned[i].value)));
  }
  return err;
}

// The copy of a text a record stores, listed as the picture's own; null
// when it cannot be made or listed.
TextRecHandle RecordedText(ImageID picture, TextRecHandle text) {
  const TextRecHandle copy = text ? TDuplicate(text, false) : nullptr;
  if (!copy) return nullptr;
  if (PictOwnAdd(IValidEntry(picture), kPictOwnedText, uInt32(reinterpret_cast<uintptr_t>(copy)))) return copy;
  TDispose(copy);
  return nullptr;
}

// Records 3 and 41: the pen, the mask and the fields the mask selects.
MgErr AppendPenState(UHandle handle, int32 opcode, int32 pen, int32 mask, const PenState *state) {
  const PenState none{};
  const PenState &s = state ? *state : none;
  auto field = [mask](int32 bit, PictField value) { return mask & bit ? value : PictField::Zeros(0); };
  return PictAppendRecord(
      handle, opcode,
      {PictField::I32(pen), PictField::I32(mask), field(kPenFore, PictField::I32(int32(s.foreColor))),
       field(kPenBack, PictField::I32(int32(s.backColor))),
       field(kPenPattern, PictField::Bytes(s.pattern, kPictPatternBytes)), field(kPenSize, PictField::I16(s.size)),
       field(kPenMode, PictField::I16(s.mode)), field(kPenStyle, PictField::I32(s.style)),
       field(kPenFillRule, PictField::I16(s.fillRule)), field(kPenGeometric, PictField::I32(s.geometric))});
}

MgErr AppendImageDraw(UHandle handle, int32 opcode, ImageID image, va_list &args) {
  const Rect *source = va_arg(args, const Rect *);
  const Rect *destination = va_arg(args, const Rect *);
  const DColor fore = va_arg(args, DColor), back = va_arg(args, DColor);
  const DColor bwFore = va_arg(args, DColor), bwBack = va_arg(args, DColor);
  const bool masked = opcode == kOpDrawImageMasked;
  const ImageID mask = masked ? va_arg(args, ImageID) : 0;
  const ImageID picture = gPort.image;
  image = RecordedImage(picture, image);
  const ImageID storedMask = masked ? RecordedImage(picture, mask) : 0;
  return PictAppendRecord(handle, opcode,
                          {PictField::I32(image), PictField::RectOf(source), PictField::RectOf(destination),
                           PictField::I32(int32(fore)), PictField::I32(int32(back)), PictField::I32(int32(bwFore)),
                           PictField::I32(int32(bwBack)), masked ? PictField::I32(storedMask) : PictField::Zeros(0)});
}

MgErr AppendTextBox(UHandle handle, bool direct, va_list &args) {
  const Rect *rect = va_arg(args, const Rect *);
  const uInt32 mode = va_arg(args, uInt32);
  const uInt8 *bytes = va_arg(args, const uInt8 *);
  int32 length = va_arg(args, int32);
  const FontIndex font = va_arg(args, FontIndex);
  const DColor text = va_arg(args, DColor), background = va_arg(args, DColor);
  const DColor bwText = va_arg(args, DColor), bwBackground = va_arg(args, DColor);
  if (length < 0 || !bytes) length = 0;
  const int32 reference = RecordedFont(gPort.image, direct, font);
  return PictAppendRecord(
      handle, kOpTBox,
      {PictField::I32(length), PictField::RectOf(rect), PictField::I32(int32(mode)), PictField::Bytes(bytes, length),
       PictField::Zeros(length & 1), PictField::I32(reference), PictField::I32(int32(text)),
       PictField::I32(int32(background)), PictField::I32(int32(bwText)), PictField::I32(int32(bwBackground))});
}

MgErr AppendRecord(ImageID picture, int32 opcode, va_list &args) {
  const bool direct = IValidEntry(picture)->flags & kPictDirectTools;
  // Interning grows the picture, which moves its data but not its handle.
  const UHandle data = IHandleWord(IValidEntry(picture), 0);
  switch (opcode) {
    case kOpSelectNormPen: {
      const DColor colour = va_arg(args, DColor), bw = va_arg(args, DColor);
      return PictAppendRecord(data, opcode, {PictField::I32(int32(colour)), PictField::I32(int32(bw))});
    }
    case kOpSelectPen: {
      const int32 pen = RecordedPen(picture, direct, va_arg(args, int32));
      const DColor fore = va_arg(args, DColor), back = va_arg(args, DColor);
      return PictAppendRecord(data, opcode,
                              {PictField::I32(pen), PictField::I32(int32(fore)), PictField::I32(int32(back))});
    }
    case kOpSetPenState: {
      const int32 pen = RecordedPen(picture, direct, va_arg(args, int32));
      const int32 mask = va_arg(args, int32);
      return AppendPenState(data, opcode, pen, mask, va_arg(args, const PenState *));
    }
    case kOpSetPixel:
    case kOpMoveTo:
    case kOpLineTo:
    case kOpSetOrigin: {
      const int32 h = va_arg(args, int32), v = va_arg(args, int32);
      return PictAppendRecord(data, opcode, {PictField::PointHV(h, v)});
    }
    case kOpMove:
    case kOpLine: {
      const int32 dh = va_arg(args, int32), dv = va_arg(args, int32);
      return PictAppendRecord(data, opcode, {PictField::PointHV(dh, dv)});
    }
    case kOpFrameRect:
    case kOpPaintRect:
    case kOpFrameOval:
    case kOpPaintOval:
    case kOpSetClip: return PictAppendRecord(data, opcode, {PictField::RectOf(va_arg(args, const Rect *))});
    case kOpFrameArc:
    case kOpPaintArc:
    case kOpFrameRoundRect:
    case kOpPaintRoundRect: {
      const Rect *rect = va_arg(args, const Rect *);
      const int32 first = va_arg(args, int32), second = va_arg(args, int32);
      return PictAppendRecord(data, opcode, {PictField::RectOf(rect), PictField::I16(first), PictField::I16(second)});
    }
    case kOpGrayOutRect: {
      const Rect *rect = va_arg(args, const Rect *);
      return PictAppendRecord(data, opcode, {PictField::RectOf(rect), PictField::I32(va_arg(args, int32))});
    }
    case kOpPolyLine: {
      const int32 n = va_arg(args, int32);
      const Point *points = va_arg(args, const Point *);
      const int32 segments = n > 0 && points ? n : 0;
      return PictAppendRecord(data, opcode,
                              {PictField::I32(segments), PictField::Points(points, points ? segments + 1 : 0)});
    }
    case kOpPaintPoly: {
      const int32 n = va_arg(args, int32), flag = va_arg(args, int32);
      const Point *points = va_arg(args, const Point *);
      const int32 segments = n > 0 && points ? n : 0;
      return PictAppendRecord(
          data, opcode,
          {PictField::I32(segments), PictField::I32(flag), PictField::Points(points, points ? segments + 1 : 0)});
    }
    case kOpTBox: return AppendTextBox(data, direct, args);
    case kOpTDraw: {
      const TextRecHandle copy = RecordedText(picture, va_arg(args, TextRecHandle));
      return PictAppendRecord(data, opcode, {PictField::I32(int32(reinterpret_cast<uintptr_t>(copy)))});
    }
    case kOpDrawImage:
    case kOpDrawImageMasked: {
      const ImageID image = va_arg(args, ImageID);
      return AppendImageDraw(data, opcode, image, args);
    }
    case kOpFrameRgn:
    case kOpPaintRgn: return PictAppendRecord(data, opcode, {PictField::I32(int32(va_arg(args, Region)))});
    case kOpMHLineTo: {
      const int32 h = va_arg(args, int32), v = va_arg(args, int32), verticalFirst = va_arg(args, int32);
      return PictAppendRecord(data, opcode, {PictField::PointHV(h, v), PictField::I32(verticalFirst)});
    }
    case kOpPolyPattern: {
      const uInt8 *pattern = va_arg(args, const uInt8 *);
      const int32 n = va_arg(args, int32);
      const Point *points = va_arg(args, const Point *);
      const Rect *rect = static_cast<const Rect *>(va_arg(args, const void *));
      const int32 count = n > 0 && points ? n : 0;
      return PictAppendRecord(data, opcode,
                              {PictField::Bytes(pattern, kPictPolyPatternBytes), PictField::I32(count),
                               PictField::Points(points, count), PictField::RectOf(rect)});
    }
    case kOpSetResolution: {
      const int32 first = va_arg(args, int32), second = va_arg(args, int32);
      return PictAppendRecord(data, opcode, {PictField::I32(first), PictField::I32(second)});
    }
    case kOpFadeRect: {
      const Rect *rect = va_arg(args, const Rect *);
      const DColor colour = va_arg(args, DColor);
      const double keep = va_arg(args, double);
      return PictAppendRecord(data, opcode,
                              {PictField::RectOf(rect), PictField::I32(int32(colour)), PictField::F32(keep)});
    }
    case kOpDrawBlended: {
      const Rect *rect = va_arg(args, const Rect *);
      const ImageID image = RecordedImage(picture, va_arg(args, ImageID));
      const double transparency = va_arg(args, double);
      return PictAppendRecord(data, opcode,
                              {PictField::RectOf(rect), PictField::I32(image), PictField::F32(transparency)});
    }
    default: return PictAppendRecord(data, opcode, {});
  }
}
}  // namespace

MgErr IRecord(int32 opcode, ...) {
  if (!gPort.image) {
    DWarn("IRecord - gPort has no image");
    return kErrNone;
  }
  const ImageEntry *entry = IEntryOf(gPort.image);
  if (!entry || entry->kind != kPictureImage || !entry->words[0]) {
    DWarn("IRecord - gPort is no picture");
    return kErrNone;
  }
  const int32 ownedBefore = PictOwnedCount(entry);
  va_list args;
  va_start(args, opcode);
  const MgErr err = AppendRecord(gPort.image, opcode, args);
  va_end(args);
  return Appended(gPort.image, ownedBefore, err);
}
