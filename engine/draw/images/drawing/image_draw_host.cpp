// The screen table's image drawing: every image kind drawn into the
// current port, or recorded while the port records a picture. Colours
// come in pairs with their black-and-white substitutes; one-bit images
// draw set pixels in the fore colour and clear ones in the back colour.
#include "draw/codecs/mng_image_object.h"
#include "draw/draw_services.h"
#include "draw/images/image_draw_internal.h"
#include "draw/images/image_drawing.h"
#include "draw/pictures/picture_player.h"
#include "zr/draw_port.h"
#include "zr/window_port.h"

namespace {
// Whether a procedural picture has a recording take the primitives it
// draws instead of one image record.
bool RecordsPrimitives(ImageID image) {
  if (IGetType(image) != kProcImage) return false;
  ProcImageParams block{};
  return IProcImageSend(image, kProcImageRecordsPrimitives, &block) == kErrNone && block.answer != 0;
}

// The icon family's member for the port: the one-bit member on
// black-and-white ports and whenever the wanted one is absent.
ImageID FamilyMember(const ImageEntry *family) {
  const auto oneBit = ImageID(family->words[0]), fourBit = ImageID(family->words[1]),
             eightBit = ImageID(family->words[2]);
  const int32 depth = DGetDepth();
  ImageID chosen = 0;
  if (DIsBW()) {
    chosen = oneBit;
  } else if (depth >= 8) {
    chosen = eightBit ? eightBit : fourBit;
  } else if (depth >= 4) {
    chosen = fourBit ? fourBit : depth == 4 ? eightBit : 0;
  }
  return chosen ? chosen : oneBit;
}

// A sub-image's parent and its rectangle in the parent.
ImageID SubImageParent(ImageID image, Rect *rect) {
  (void)IGetRect(image, rect);
  return ImageID(IValidEntry(image)->words[0] & 0xFFFF);
}
}  // namespace

MgErr IDrawHost(ImageID image, const Rect *source, const Rect *dest, DColor fore, DColor back, DColor foreBW,
                DColor backBW, ImageID mask) {
  (void)IValidEntry(image);
  if (mask) (void)IValidEntry(mask);
  if (DIsBW()) image = IGetBWSubstitute(image, &fore, &back, dest);
  if (fore == kDTransparent && back == kDTransparent) return kErrNone;
  if (gPort.recording && !RecordsPrimitives(image)) {
    if (mask) {
      (void)IRecord(kOpDrawImageMasked, image, source, dest, fore, back, foreBW, backBW, mask);
    } else {
      (void)IRecord(kOpDrawImage, image, source, dest, fore, back, foreBW, backBW);
    }
    return kErrNone;
  }
  const DColor drawFore = IBWColor(fore, foreBW, 1), drawBack = IBWColor(back, backBW, 0);

  Rect from{}, maskFrom{};
  if (source) {
    from = maskFrom = *source;
  } else {
    (void)IGetRect(image, &from);
    if (mask) (void)IGetRect(mask, &maskFrom);
  }
  Rect to = dest ? *dest : from;
  if (DEmptyRect(&from) || DEmptyRect(&to)) return kErrNone;
  if (IGetType(image) == kSubImage) image = SubImageParent(image, &from);

  switch (IGetType(image)) {
    case kIconFamilyImage: {
      const ImageEntry *family = IValidEntry(image);
      const auto familyMask = ImageID(family->words[3]);
      const ImageID member = FamilyMember(family);
      if (!member) return kErrNone;
      if (familyMask) {
        Rect maskRect = from;
        int32 depth = 0;
        (void)ILockHost(familyMask, &maskRect, &depth);
      }
      IDrawBitmapImage(BitmapDraw{member, from, to, drawFore, drawBack, foreBW, backBW, familyMask, true, Rect{}});
      return kErrNone;
    }
    case kIconImage:
    case kIcl4Image:
    case kIcl8Image:
    case kIconMaskImage:
    case kPixmapImage:
      IDrawBitmapImage(BitmapDraw{image, from, to, drawFore, drawBack, foreBW, backBW, mask, false, maskFrom});
      return kErrNone;
    case kProcImage: {
      ProcImageParams block{};
      block.rect = reinterpret_cast<uintptr_t>(&to);
      block.paramA = int32(fore == kDTransparent ? kDTransparent : drawFore);
      block.paramB = int32(drawBack);
      (void)IProcImageSend(image, kProcImageDraw, &block);
      return kErrNone;
    }
    case kWindowImage: (void)ICopyWindowImage(image, &from, &to); return kErrNone;
    case kEMFImage: IDrawMetafile(image, source, &to, drawFore, drawBack, foreBW, backBW); return kErrNone;
    case kPictureImage: {
      WClipState saved{};
      WLimitClip(&to, &saved);
      IDrawPicture(image, source, &to);
      WRestoreClip(&saved);
      return kErrNone;
    }
    case kMNGImage: {
      auto *object = reinterpret_cast<MNGImageObj *>(IValidEntry(image)->words[0]);
      return object ? object->Draw(&from, &to, fore, back, foreBW, backBW) : kErrNone;
    }
    default: return kErrNone;
  }
}
