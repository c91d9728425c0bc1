// For tests of metafile drawing: routes the screen table's image slot to
// IDrawMetafile for metafile images (kind 16), as the drawing of the image
// kinds does once it hands metafiles on, and every other kind to the slot
// that was there. Put back when the route goes.
#pragma once

#include "draw/images/image_drawing.h"
#include "zr/draw.h"

class MetafileRoute {
 public:
  using Slot = int32 (*)(ImageID, const Rect *, const Rect *, DColor, DColor, DColor, DColor, ImageID);
  MetafileRoute() {
    DrawFuncTable *table = DScreenDrawFuncTable();
    saved_ = reinterpret_cast<Slot>(table->slots[kDrawDrawImage]);
    Saved() = saved_;
    table->slots[kDrawDrawImage] = reinterpret_cast<void *>(&Route);
  }
  ~MetafileRoute() { DScreenDrawFuncTable()->slots[kDrawDrawImage] = reinterpret_cast<void *>(saved_); }
  MetafileRoute(const MetafileRoute &) = delete;
  MetafileRoute &operator=(const MetafileRoute &) = delete;

 private:
  static Slot &Saved() {
    static Slot slot;
    return slot;
  }
  static int32 Route(ImageID image, const Rect *source, const Rect *dest, DColor fore, DColor back, DColor foreBW,
                     DColor backBW, ImageID mask) {
    if (IGetType(image) != kEMFImage) return Saved()(image, source, dest, fore, back, foreBW, backBW, mask);
    if (fore == kDTransparent && back == kDTransparent) return 0;
    Rect from{};
    if (source)
      from = *source;
    else
      (void)IGetRect(image, &from);
    const Rect to = dest ? *dest : from;
    if (DEmptyRect(&from) || DEmptyRect(&to)) return 0;
    IDrawMetafile(image, source, &to, IBWColor(fore, foreBW, 1), IBWColor(back, backBW, 0), foreBW, backBW);
    return 0;
  }
  Slot saved_;
};
