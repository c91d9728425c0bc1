// Least form of the JPEG writer until the conversion is built: no file is
// written, and it says so.
#include "draw/codecs/image_codecs.h"
#include "zr/debug.h"

int32 ZRImageDataToJPEG(Path, int32, int32, int32, int32, const uInt8 *, const DColor *) {
  DPrintf("ZRImageDataToJPEG: JPEG files are not written yet");
  return 0;
}
