// Least form of the PNG writer until the conversion is built: no file is
// written, and it says so.
#include "draw/codecs/image_codecs.h"
#include "zr/debug.h"

MgErr ZRImageDataToPNG(Path, int32, int32, int32, int32, const uInt8 *, const DColor *, int32) {
  DPrintf("ZRImageDataToPNG: PNG files are not written yet");
  return kErrNotSupported;
}
