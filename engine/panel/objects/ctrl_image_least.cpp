// The least form of control images, which the images of the front-panel
// objects replace.
// Control images in their least form: a loaded object keeps its stored
// image tag as its image, so that loading and unloading a panel leave the
// tags exactly as the file had them; the image tables are not made, so a
// built-in control image names no image. A live custom picture tag is
// 0x10000 with its image in the low 16 bits.
#include "draw/images/image_entries.h"
#include "panel/objects/ctrl_image.h"
#include "zr/panel_methods.h"

MgErr LoadCtrlImage(ResRefnum /*file*/, int32 * /*imageTag*/, const Rect * /*rect*/, uInt32 /*version*/) {
  return kErrNone;
}

void ZRDisposeImage(int32 /*image*/) {}

ImageID GetCtrlImage(int32 index) {
  if (index == 0) return 0;
  int32 mapped = index;
  if (mapped < 9)
    mapped += 1999;
  else if (mapped >= 1000 && mapped <= 1999)
    mapped += 7000;
  return ImageID(uInt32(-mapped) << 16);
}

ImageID ImageOfTag(int32 tag) {
  if ((uInt32(tag) >> 16) != 1) return 0;
  const ImageID image = ImageID(uInt32(tag) & 0xFFFF);
  return IEntryOf(image) ? image : 0;
}
