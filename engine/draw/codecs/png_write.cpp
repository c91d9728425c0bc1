// Engine pixel data to PNG files and handles: the chunks of one image are
// put on a libmng handle, which writes them to its stream.
#include <cstring>

#include "draw/codecs/image_codecs.h"
#include "draw/codecs/mng_stream.h"
#include "draw/codecs/png_chunk_check.h"
#include "draw/codecs/png_codec.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/memory.h"

namespace png_write {
namespace {
// Room given to an empty handle before writing into it.
constexpr int32 kPngFirstHandleBytes = 12000;

// The colour type and bit depth of an engine depth; false for a depth
// PNG export does not take.
bool PngFormatOfDepth(int32 depth, uInt8 *colourType, uInt8 *bitDepth) {
  switch (depth) {
    case 1:
    case 2:
    case 4:
    case 8: *colourType = 3, *bitDepth = static_cast<uInt8>(depth); return true;
    case 24: *colourType = 2, *bitDepth = 8; return true;
    case 48: *colourType = 2, *bitDepth = 16; return true;
    case 32: *colourType = 6, *bitDepth = 8; return true;
    case 64: *colourType = 6, *bitDepth = 16; return true;
    default: return false;
  }
}

// A, R, G, B pixels (of 1 or 2 bytes a component) as R, G, B, A, in a new
// AZ block; null without memory.
UPtr AlphaLastCopy(const uInt8 *pixels, int32 width, int32 height, size_t componentBytes) {
  const size_t pixelBytes = 4 * componentBytes;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  UPtr copy = AZNewPtr(count * pixelBytes);
  if (!copy) return nullptr;
  for (size_t i = 0; i < count; i++) {
    const uInt8 *in = pixels + i * pixelBytes;
    uInt8 *out = copy + i * pixelBytes;
    std::memcpy(out, in + componentBytes, 3 * componentBytes);
    std::memcpy(out + 3 * componentBytes, in, componentBytes);
  }
  return copy;
}

// Whether width and height are sizes an image can have.
bool SizesUsable(int32 width, int32 height) { return width > 0 && height > 0; }

// Makes a handle of the stream kind with chunk storing on and playback
// caching off: 0 or 2.
MgErr NewWriteHandle(int32 ioMethod, mng_handle *handle) {
  if (ZRMNGInitialize(handle, ioMethod)) return kErrMemFull;
  if (mng_set_storechunks(*handle, MNG_TRUE) || mng_set_cacheplayback(*handle, MNG_FALSE)) {
    (void)ZRMNGCleanup(handle);
    return kErrMemFull;
  }
  return kErrNone;
}
}  // namespace
}  // namespace png_write

MgErr ZRImageDataToPNGStream(mng_handle handle, const uInt8 *pixels, int32 width, int32 height, int32 depth,
                             const DColor *colours, int32 colourCount, int32 level) {
  if (mng_retcode err = mng_create(handle)) return static_cast<MgErr>(err);
  uInt8 colourType = 0, bitDepth = 0;
  if (!png_write::PngFormatOfDepth(depth, &colourType, &bitDepth)) {
    DPrintf("invalid bitdepth passed png compression function");
    return kErrArg;
  }
  // Sizes are checked in 64 bits before any buffer is made from them (at
  // least a byte a pixel).
  if (!PixelBufferFits(static_cast<uInt32>(width), static_cast<uInt32>(height),
                       static_cast<uInt32>(depth < 8 ? 1 : depth / 8)))
    return kErrArg;
  if (colourType == 3) {
    if (!colours || colourCount <= 0) {
      DPrintf("Bitdepth requires a color table");
      return kErrArg;
    }
    if (colourCount > 1 << depth) {
      DPrintf("Wrong color table size");
      return kErrArg;
    }
  }
  UPtr reordered = nullptr;
  if (colourType == 6) {
    reordered = png_write::AlphaLastCopy(pixels, width, height, bitDepth / 8);
    if (!reordered) return kErrMemFull;
  }
  MgErr err = kErrNone;
  UPtr data = nullptr;
  int32 length = 0, capacity = 0;
  if (mng_putchunk_ihdr(handle, static_cast<mng_uint32>(width), static_cast<mng_uint32>(height), bitDepth, colourType,
                        0, 0, 0)) {
    err = kErrMemFull;
  } else if (colourType == 3) {
    mng_palette8 palette = {};
    for (int32 i = 0; i < colourCount; i++)
      palette[i] = {static_cast<mng_uint8>(colours[i] >> 16), static_cast<mng_uint8>(colours[i] >> 8),
                    static_cast<mng_uint8>(colours[i])};
    if (mng_putchunk_plte(handle, static_cast<mng_uint32>(colourCount), palette)) err = kErrMemFull;
  }
  if (!err && mng_zlib_compress_image(handle, reordered ? reordered : pixels, width, height, bitDepth, colourType,
                                      level, &data, &length, &capacity))
    err = kErrArg;
  if (!err && (mng_putchunk_idat(handle, static_cast<mng_uint32>(length), data) || mng_putchunk_iend(handle)))
    err = kErrMemFull;
  if (data) (void)AZDisposePtr(data);
  if (reordered) (void)AZDisposePtr(reordered);
  return err;
}

MgErr ZRImageDataToPNG(Path path, int32 level, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                       const DColor *colours, int32 colourCount) {
  if (!png_write::SizesUsable(width, height) || !pixels) return kErrArg;
  mng_handle handle = nullptr;
  if (png_write::NewWriteHandle(kZRMNGFileIO, &handle)) return kErrMemFull;
  MgErr err = ZRImageDataToPNGStream(handle, pixels, width, height, depth, colours, colourCount, level);
  if (!err) {
    ZRMNGUserData *user = ZRMNGUser(handle);
    user->mode = kZRMNGCreateFile;
    user->path = path;
    if (mng_write(handle)) err = kErrIO;
  }
  (void)ZRMNGCleanup(&handle);
  return err;
}

MgErr ZRImageDataToPNGHandle(UHandle out, int32 level, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                             const DColor *colours, int32 colourCount, int32 *byteCount) {
  if (!png_write::SizesUsable(width, height) || !pixels || !out) return kErrArg;
  mng_handle handle = nullptr;
  if (png_write::NewWriteHandle(kZRMNGHandleIO, &handle)) return kErrMemFull;
  MgErr err = ZRImageDataToPNGStream(handle, pixels, width, height, depth, colours, colourCount, level);
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!err) {
    user->mode = kZRMNGWriteMemory;
    user->buffer = out;
    // An empty handle would make the stream start a handle of its own, and
    // the caller's would stay empty: it is given room first.
    if (AZGetHandleSize(out) <= 0 && AZSetHandleSize(out, png_write::kPngFirstHandleBytes)) err = kErrMemFull;
    user->capacity = AZGetHandleSize(out);
    user->position = 0;
    if (!err && mng_write(handle)) err = kErrIO;
  }
  if (!err && byteCount) *byteCount = user->position;
  (void)ZRMNGCleanup(&handle);
  return err;
}
