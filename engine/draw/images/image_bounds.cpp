// The bounds of an image of any kind, whether a point falls on an image,
// and the tight bounds of an icon family's mask. An icon family with a
// mask is hit where its mask bit is set: the mask is 32 rows of one 32-bit
// big-endian word each, the leftmost pixel in the top bit; a family drawn
// at another size is hit through the mask scaled to it.
#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_entries.h"
#include "editor/printer_port_record.h"
#include "platform/big_endian.h"
#include "zr/memory.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kIconSide = 32;
constexpr Rect kIconRect{0, 0, kIconSide, kIconSide};

// The mask bits of a family's mask member, NULL without one. Rows a short
// handle does not hold read as clear.
UHandle FamilyMask(const ImageEntry *family) {
  if (!family->words[3]) return nullptr;
  return IHandleWord(IValidEntry(ImageID(family->words[3])), 0);
}

uInt32 MaskRow(UHandle mask, int32 v) {
  if (!mask || AZGetHandleSize(mask) < (v + 1) * 4) return 0;
  return platform::LoadBig32(*mask + v * 4);
}

// A coordinate relative to the drawn rect's side, scaled to the icon's.
int32 ToIcon(int32 at, int32 side) { return side != kIconSide && side != 0 ? at * kIconSide / side : at; }

int32 FromIcon(int32 at, int32 side) { return at * side / kIconSide; }

Rect MaskBounds(UHandle mask) {
  int32 top = 0, bottom = kIconSide, left = 0, right = kIconSide;
  while (top < bottom && MaskRow(mask, top) == 0) ++top;
  while (bottom > top && MaskRow(mask, bottom - 1) == 0) --bottom;
  uInt32 columns = 0;
  for (int32 v = top; v < bottom; ++v) columns |= MaskRow(mask, v);
  while (left < right && !(columns & (0x80000000u >> left))) ++left;
  while (right > left && !(columns & (0x80000000u >> (right - 1)))) --right;
  return Rect{int16(top), int16(left), int16(bottom), int16(right)};
}
}  // namespace

int32 IGetRect(ImageID image, Rect *out) {
  const ImageEntry *entry = IValidEntry(image);
  if (!out) return 0;
  switch (entry->kind) {
    case kIconImage:
    case kIcl4Image:
    case kIcl8Image:
    case kIconMaskImage:
    case kIconFamilyImage: *out = kIconRect; break;
    case kPixmapImage: *out = IPixmapOf(entry)->bounds; break;
    case kSubImage: {
      // Width and height are signed bytes.
      const int16 left = int16(entry->words[0] >> 16), top = int16(entry->words[1] & 0xFFFF);
      const int8 width = int8(entry->words[1] >> 16), height = int8(entry->words[1] >> 24);
      *out = Rect{top, left, int16(top + height), int16(left + width)};
      break;
    }
    case kPICTImage:
    case kPictureImage:
    case kEMFImage:
      if (entry->words[1]) *out = IPictInfoOf(entry)->bounds;
      break;
    case kProcImage: {
      ProcImageParams block{};
      block.rect = reinterpret_cast<uintptr_t>(out);
      (void)IProcImageSend(image, kProcImageBounds, &block);
      return 0;
    }
    case kWindowImage: WGetGlobalRect(WindHandle(entry->words[0]), out); break;
    case kPrinterImage: *out = PrinterPortPage(IHandleWord(entry, 0)); break;
    case kMNGImage: reinterpret_cast<const MNGImageObj *>(entry->words[0])->GetRect(out); break;
    default: break;
  }
  return 1;
}

int32 IPtInImage(int32 point, ImageID image, const Rect *drawn) {
  const ImageEntry *entry = IValidEntry(image);
  const Point at = PointOfPacked(point);
  if (entry->kind == kIconFamilyImage && entry->words[3]) {
    int32 h = at.h, v = at.v;
    if (drawn) {
      h -= drawn->left;
      v -= drawn->top;
      // Scaling truncates toward zero: a point left of or above the drawn
      // rect must not land on its first column or row.
      if (h < 0 || v < 0) return 0;
      h = ToIcon(h, drawn->right - drawn->left);
      v = ToIcon(v, drawn->bottom - drawn->top);
    }
    if (h < 0 || h >= kIconSide || v < 0 || v >= kIconSide) return 0;
    return (MaskRow(FamilyMask(entry), v) >> (31 - h)) & 1;
  }
  if (entry->kind == kProcImage) {
    if (!drawn) return 0;
    ProcImageParams block{};
    block.rect = reinterpret_cast<uintptr_t>(drawn);
    block.point = point;
    (void)IProcImageSend(image, kProcImageHit, &block);
    return block.answer;
  }
  Rect bounds{0, 0, 0, 0};
  if (!drawn) (void)IGetRect(image, &bounds);
  return DPtInRect(at, drawn ? drawn : &bounds) ? 1 : 0;
}

MgErr IGetMaskBounds(ImageID image, const Rect *drawn, Rect *out) {
  const ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kIconFamilyImage) return kErrGeneric;
  Rect bounds = kIconRect;
  if (const UHandle mask = FamilyMask(entry)) bounds = MaskBounds(mask);
  if (drawn) {
    const int32 height = drawn->bottom - drawn->top, width = drawn->right - drawn->left;
    bounds =
        Rect{int16(FromIcon(bounds.top, height) + drawn->top), int16(FromIcon(bounds.left, width) + drawn->left),
             int16(FromIcon(bounds.bottom, height) + drawn->top), int16(FromIcon(bounds.right, width) + drawn->left)};
  }
  if (out) *out = bounds;
  return kErrNone;
}
