// The PNG file functions for callers holding path text: the text becomes a
// path for the one call and is disposed of after it.
#include "draw/codecs/codec_path_text.h"
#include "draw/codecs/image_codecs.h"
#include "draw/codecs/png_codec.h"
#include "zr/errors.h"

namespace png_path_exports {
namespace {
// Runs call with the path of NUL-terminated text: its result, 1 for null
// text, or the error of text that makes no path.
template <typename Call>
MgErr WithPathOfText(const char *text, Call call) {
  Path path = nullptr;
  MgErr err = CodecPathOfText(text, &path);
  if (!err) err = call(path);
  FDestroyPath(&path);
  return err;
}
}  // namespace
}  // namespace png_path_exports

MgErr ZRImageToPNG(const char *text, int32 level, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                   const DColor *colours, int32 colourCount) {
  return png_path_exports::WithPathOfText(text, [&](Path path) {
    return ZRImageDataToPNG(path, level, width, height, depth, pixels, colours, colourCount);
  });
}

MgErr PNGToZRImage(const char *text, int32 *width, int32 *height, int16 *depth, int32 *rowBytes, uInt8 *pixels,
                   DColor *colours, Bool32 padRows) {
  return png_path_exports::WithPathOfText(text, [&](Path path) {
    return PNGToZRImageData(path, width, height, depth, rowBytes, pixels, colours, padRows);
  });
}

MgErr PNGToZRImagePreflight(const char *text, int32 *width, int32 *height, int16 *depth, int32 *rowBytes,
                            Bool32 padRows) {
  return png_path_exports::WithPathOfText(
      text, [&](Path path) { return PNGToZRImageDataPreflight(path, width, height, depth, rowBytes, padRows); });
}
