// The least form of control images, which the images of the front-panel
// objects replace.
// Control images in their least form: a loaded object keeps its stored
// image tag as its image, so that loading and unloading a panel leave the
// tags exactly as the file had them. A live custom picture tag is 0x10000
// with its image in the low 16 bits; the built-in control images are
// those of panel/methods/images.
#include "draw/images/image_entries.h"
#include "panel/objects/ctrl_image.h"
#include "zr/panel_methods.h"

MgErr LoadCtrlImage(ResRefnum /*file*/, int32 * /*imageTag*/, const Rect * /*rect*/, uInt32 /*version*/) {
  return kErrNone;
}

void ZRDisposeImage(int32 /*image*/) {}

ImageID ImageOfTag(int32 tag) {
  if ((uInt32(tag) >> 16) != 1) return 0;
  const ImageID image = ImageID(uInt32(tag) & 0xFFFF);
  return IEntryOf(image) ? image : 0;
}
