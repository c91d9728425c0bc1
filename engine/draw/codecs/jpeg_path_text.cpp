// The JPEG conversions for callers that hold a path as NUL-terminated
// text: each parses the text, calls the path's function and destroys the
// path again.
#include <cstring>

#include "draw/codecs/jpeg_codec.h"

namespace {

// The path of the text; NULL for a NULL text or one that is no path.
Path JPEGTextPath(const char *text) {
  if (!text) return nullptr;
  Path path = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(std::strlen(text)), &path) != kErrNone) {
    FDestroyPath(&path);
    return nullptr;
  }
  return path;
}

}  // namespace

int32 ZRImageToJPEG(const char *text, int32 quality, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                    const DColor *colours) {
  Path path = JPEGTextPath(text);
  if (!path) return 0;
  const int32 written = ZRImageDataToJPEG(path, quality, width, height, depth, pixels, colours);
  FDestroyPath(&path);
  return written;
}

int32 JPEGToZRImage(const char *text, int32 *width, int32 *height, uInt8 *pixels, DColor *colours, Bool32 padRows,
                    Bool32 eightBit) {
  Path path = JPEGTextPath(text);
  if (!path) return 0;
  const int32 read = JPEGToZRImageData(path, width, height, pixels, colours, padRows, eightBit);
  FDestroyPath(&path);
  return read;
}

int32 JPEGToZRImagePreflight(const char *text, int32 *width, int32 *height) {
  Path path = JPEGTextPath(text);
  if (!path) return 0;
  const int32 read = JPEGToZRImageDataPreflight(path, width, height);
  FDestroyPath(&path);
  return read;
}
