// The JPEG conversions for callers that hold a path as NUL-terminated
// text: each parses the text, calls the path's function and destroys the
// path again.
#include "draw/codecs/codec_path_text.h"
#include "draw/codecs/jpeg_codec.h"

int32 ZRImageToJPEG(const char *text, int32 quality, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                    const DColor *colours) {
  Path path = nullptr;
  if (CodecPathOfText(text, &path) != kErrNone) return 0;
  const int32 written = ZRImageDataToJPEG(path, quality, width, height, depth, pixels, colours);
  FDestroyPath(&path);
  return written;
}

int32 JPEGToZRImage(const char *text, int32 *width, int32 *height, uInt8 *pixels, DColor *colours, Bool32 padRows,
                    Bool32 eightBit) {
  Path path = nullptr;
  if (CodecPathOfText(text, &path) != kErrNone) return 0;
  const int32 read = JPEGToZRImageData(path, width, height, pixels, colours, padRows, eightBit);
  FDestroyPath(&path);
  return read;
}

int32 JPEGToZRImagePreflight(const char *text, int32 *width, int32 *height) {
  Path path = nullptr;
  if (CodecPathOfText(text, &path) != kErrNone) return 0;
  const int32 read = JPEGToZRImageDataPreflight(path, width, height);
  FDestroyPath(&path);
  return read;
}
