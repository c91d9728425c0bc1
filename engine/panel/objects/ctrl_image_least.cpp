// The least form of control images, which the images of the front-panel
// objects replace.
// Control images in their least form: a custom picture tag is resolved
// through the custom picture table; a built-in tag is kept as stored. A
// live custom picture tag is 0x10000 with its image in the low 16 bits;
// the built-in control images are those of panel/methods/images.
#include "draw/images/image_entries.h"
#include "panel/objects/ctrl_image.h"
#include "zr/panel_methods.h"

MgErr LoadCtrlImage(ResRefnum file, int32 *imageTag, const Rect * /*rect*/, uInt32 /*version*/) {
  if ((*imageTag >> 16) > 0) return LoadCustomCtrlImage(file, imageTag);
  return kErrNone;
}

void ZRDisposeImage(int32 image) {
  if ((image >> 16) > 0) (void)DisposeCustomCtrlImage(image);
}

ImageID ImageOfTag(int32 tag) {
  if ((uInt32(tag) >> 16) != 1) return 0;
  const ImageID image = ImageID(uInt32(tag) & 0xFFFF);
  return IEntryOf(image) ? image : 0;
}
