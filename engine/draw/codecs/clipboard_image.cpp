// Reading a picture from the system clipboard: this engine takes none, so
// that only text crosses from other programs (the window layer reads it).
#include "zr/image_clipboard.h"

MgErr IGetClipboard(ImageID *image) {
  if (image) *image = 0;
  return kErrNotFound;
}
