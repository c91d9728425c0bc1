// The least form of control images, which the images of the front-panel
// objects replace.
// Control images in their least form: a loaded object keeps its stored
// image tag as its image, so that loading and unloading a panel leave the
// tags exactly as the file had them.
#include "panel/objects/ctrl_image.h"

MgErr LoadCtrlImage(ResRefnum /*file*/, int32 * /*imageTag*/, const Rect * /*rect*/, uInt32 /*version*/) {
  return kErrNone;
}

void ZRDisposeImage(int32 /*image*/) {}
