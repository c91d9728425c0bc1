// The default check-mark image of menus, set at start-up from the engine's
// resource chain; the menus read it for the width of their check column
// and for the mark of checked items.
#include "ui/menus/menu_check_image.h"

namespace {
ImageID gCheckImage;
Rect gCheckRect;
}  // namespace

void SetMenuCheckImage(ImageID image) {
  gCheckImage = image;
  gCheckRect = Rect{};
  if (!image) return;
  Rect r{};
  (void)IGetRect(image, &r);
  gCheckRect = Rect{0, 0, int16(r.bottom - r.top), int16(r.right - r.left)};
}

ImageID MenuCheckImage(void) { return gCheckImage; }

Rect MenuCheckImageRect(void) { return gCheckRect; }
