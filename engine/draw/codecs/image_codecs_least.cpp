// Least form of the JPEG and PNG writers until the conversion is built:
// no file is written, and each says so.
#include "draw/codecs/image_codecs.h"
#include "zr/debug.h"

int32 ZRImageDataToJPEG(Path, int32, int32, int32, int32, const uInt8 *, const DColor *) {
  DPrintf("ZRImageDataToJPEG: JPEG files are not written yet");
  return 0;
}

MgErr ZRImageDataToPNG(Path, int32, int32, int32, int32, const uInt8 *, const DColor *, int32) {
  DPrintf("ZRImageDataToPNG: PNG files are not written yet");
  return kErrNotSupported;
}
