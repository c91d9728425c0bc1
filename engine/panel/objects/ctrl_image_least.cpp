// Control images in their least form, which the images of the front-panel
// objects replace: a custom picture tag is resolved
// through the custom picture table; a built-in tag is kept as stored. A
// live custom picture tag is 0x10000 with its image in the low 16 bits;
// the built-in control images are those of panel/methods/images, which a
// stored built-in tag draws too.
#include "draw/images/image_entries.h"
#include "panel/objects/ctrl_image.h"
#include "zr/debug.h"
#include "zr/images.h"
#include "zr/panel_methods.h"

MgErr LoadCtrlImage(ResRefnum file, int32 *imageTag, const Rect * /*rect*/, uInt32 /*version*/) {
  if ((*imageTag >> 16) > 0) return LoadCustomCtrlImage(file, imageTag);
  if (*imageTag != 0 && (*imageTag >> 16) == 0) {
    DInternalWarn(" old VI or bad image tag ");
    return kErrNone;
  }
  *imageTag = StoredImageTag(*imageTag);
  return kErrNone;
}

int32 StoredImageTag(int32 stored) { return (stored >> 16) < 0 ? int32(uInt32(stored) & 0xFFFF0000u) : 0; }

void ZRDisposeImage(int32 image) {
  if ((image >> 16) > 0) {
    (void)DisposeCustomCtrlImage(image);
    return;
  }
  // A built-in picture: only a private copy is the object's own.
  const ImageID own = ImageID(uInt32(image) & 0xFFFF);
  if ((image >> 16) < 0 && own && ProcImageWantsCopy(own, 0)) (void)IRelease(own);
}

int32 ZRCopyImage(int32 *imageTag) {
  const int32 tag = *imageTag;
  if (tag == 0) return 0;
  const int32 high = tag >> 16;
  if (high > 0) return CopyCustomCtrlImage(tag);
  if (high == 0) {
    DInternalWarn("ZRCopyImage image with resId == 0");
    return 1;
  }
  const ImageID shared = ImageID(uInt32(tag) & 0xFFFF);
  if (!shared || !ProcImageWantsCopy(shared, 0)) return 0;
  ImageID copy = 0;
  if (IDuplicateImage(shared, &copy) != kErrNone || copy == 0 || uInt32(copy) > 0xFFFF) {
    if (copy) (void)IRelease(copy);
    DInternalWarn("ZRCopyImage: the picture could not be copied");
    return 1;
  }
  *imageTag = int32((uInt32(tag) & 0xFFFF0000u) | uInt32(copy));
  return 0;
}

ImageID ImageOfTag(int32 tag) {
  const int32 high = int16(uInt32(tag) >> 16);
  ImageID image = ImageID(uInt32(tag) & 0xFFFF);
  if (high == 1) return IEntryOf(image) ? image : 0;
  if (high >= 0) return 0;
  // A built-in control image: a live tag holds its image in the low half;
  // a stored one (low half 0) names the control image by the negated high
  // half, whose shared image draws. A picture that keeps data of its own
  // has none until the tag is resolved, so it draws nothing until then.
  if (image) return IEntryOf(image) ? image : 0;
  image = ImageID(uInt32(GetCtrlImage(-high)) & 0xFFFF);
  if (image && ProcImageWantsCopy(image, 0)) {
    (void)IRelease(image);
    return 0;
  }
  return image;
}
