// PNG files and memory blocks to engine pixel data.
//
// libmng reads the stream (after the engine's chunk check) with chunk
// storing on and nothing displayed; the stored chunks are then walked in
// order. (libmng also inflates the image data into an image of its own as
// it reads; that image is not used.) IHDR fixes the engine's form of the image, PLTE its colours, the
// IDAT chunks feed the engine's own decoder, and IEND converts. The
// conversion state hangs on the handle's record while the walk runs, since
// libmng's walk callback receives only the handle.
#include <algorithm>
#include <cstring>

#include "draw/codecs/mng_stream.h"
#include "draw/codecs/png_chunk_check.h"
#include "draw/codecs/png_codec.h"
#include "draw/codecs/png_idat_decoder.h"
#include "draw/codecs/png_pixel_convert.h"
#include "zr/debug.h"
#include "zr/errors.h"

namespace png_read {
namespace {
// The stream holds no PNG (an MNG or JNG, say).
constexpr MgErr kPngNotPNG = 16;
// A colour type and bit depth the engine has no form for (reported as 1).
constexpr MgErr kPngBadColourType = 1037;
// CRCs are checked: a damaged critical chunk is an error, a damaged
// ancillary one is dropped.
constexpr mng_uint32 kPngCrcMode =
    MNG_CRC_INPUT_PRESENT | MNG_CRC_OUTPUT_GENERATE | MNG_CRC_ANCILLARY_DISCARD | MNG_CRC_CRITICAL_ERROR;

// What the walk over the chunks learns and where it puts the pixels.
struct PngReadState {
  uInt32 width = 0, height = 0;
  int32 depth = 0;  // engine depth
  uInt8 colourType = 0, compression = 0, filter = 0, interlace = 0, bitDepth = 0;
  int32 stride = 0;
  bool padRows = false;
  int32 colourCount = 0;
  DColor *colours = nullptr;
  uInt8 *pixels = nullptr;
  bool preflight = false;
  bool sawHeader = false;
  bool converted = false;  // IEND reached (and, unless preflight, the pixels written)
  MgErr error = kErrNone;
  PngIdatDecoder decoder;
};

// The outcome of a walk step: go on to the next chunk or stop.
mng_bool Stop(PngReadState &state, MgErr error) {
  state.error = error;
  return MNG_FALSE;
}

mng_bool StepHeader(mng_handle handle, mng_handle chunk, PngReadState &state) {
  mng_uint32 width = 0, height = 0;
  if (mng_getchunk_ihdr(handle, chunk, &width, &height, &state.bitDepth, &state.colourType, &state.compression,
                        &state.filter, &state.interlace))
    return Stop(state, kErrArg);
  state.width = width;
  state.height = height;
  PngEngineFormat format;
  if (!PngEngineFormatFor(state.colourType, state.bitDepth, &format)) {
    DPrintf("PNG colour type %d at bit depth %d cannot be converted", state.colourType, state.bitDepth);
    return Stop(state, kPngBadColourType);
  }
  // Only deflate, the one filter method and Adam7 are defined.
  if (state.compression != 0 || state.filter != 0 || state.interlace > 1) return Stop(state, kErrArg);
  state.depth = format.depth;
  state.colourCount = format.colourCount;
  // Rows of indices and greys are sized at the engine depth, others at 8
  // bits a channel whichever the bit depth.
  const int32 rowBitDepth = state.depth <= 8 ? state.depth : state.bitDepth;
  int32 rowBytes = 0, stride = 0;
  if (!PixelBufferFits(width, height, 4) ||
      PNGRowBytes(rowBitDepth, state.colourType, static_cast<int32>(width), &rowBytes, &stride))
    return Stop(state, kErrArg);
  state.stride = rowBytes + (state.padRows && state.depth < 24 ? rowBytes % 2 : 0);
  state.sawHeader = true;
  if (state.preflight) return MNG_TRUE;
  if (MgErr err = state.decoder.Start(width, height, state.bitDepth, state.colourType, state.interlace == 1))
    return Stop(state, err);
  return MNG_TRUE;
}

mng_bool StepPalette(mng_handle handle, mng_handle chunk, PngReadState &state) {
  // A palette belongs to indexed images; grey ones keep their ramp, and RGB
  // ones hold it only as a suggestion.
  if (!state.sawHeader || state.colourType != 3) return MNG_TRUE;
  mng_uint32 count = 0;
  mng_palette8 palette;
  if (mng_getchunk_plte(handle, chunk, &count, &palette)) return Stop(state, kErrArg);
  // The caller's table holds 2^depth entries.
  state.colourCount = static_cast<int32>(std::min<mng_uint32>(count, 1u << state.depth));
  if (state.preflight || !state.colours) return MNG_TRUE;
  for (int32 i = 0; i < state.colourCount; i++)
    state.colours[i] = uInt32(palette[i].iRed) << 16 | uInt32(palette[i].iGreen) << 8 | palette[i].iBlue;
  return MNG_TRUE;
}

mng_bool StepData(mng_handle handle, mng_handle chunk, PngReadState &state) {
  if (state.preflight) return MNG_TRUE;
  if (!state.sawHeader) return Stop(state, kErrArg);
  mng_uint32 length = 0;
  mng_ptr data = nullptr;
  if (mng_getchunk_idat(handle, chunk, &length, &data)) return Stop(state, kErrArg);
  if (length == 0) return MNG_TRUE;
  if (MgErr err = state.decoder.Feed(static_cast<const uInt8 *>(data), length)) return Stop(state, err);
  return MNG_TRUE;
}

mng_bool StepEnd(PngReadState &state) {
  if (!state.sawHeader) return Stop(state, kErrArg);
  if (!state.preflight) {
    if (state.colourType == 0 && state.colours) PngGreyRamp(state.colourCount, state.colours);
    if (MgErr err = state.decoder.Finish(state.pixels, static_cast<size_t>(state.stride))) return Stop(state, err);
  }
  state.converted = true;
  return MNG_FALSE;
}

mng_bool MNG_DECL PngChunkStep(mng_handle handle, mng_handle chunk, mng_chunkid id, mng_uint32) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user || !user->pngState) return MNG_FALSE;
  PngReadState &state = *static_cast<PngReadState *>(user->pngState);
  switch (id) {
    case MNG_UINT_IHDR: return StepHeader(handle, chunk, state);
    case MNG_UINT_PLTE: return StepPalette(handle, chunk, state);
    case MNG_UINT_IDAT: return StepData(handle, chunk, state);
    case MNG_UINT_IEND: return StepEnd(state);
    default: return MNG_TRUE;
  }
}

// Walks the stored chunks of a handle that has read a stream: 16 when it
// held no PNG, 1 when a step failed (or the walk ended before IEND), else 0.
MgErr PNGChunkConvert(mng_handle handle, PngReadState &state) {
  if (mng_get_sigtype(handle) != mng_it_png) return kPngNotPNG;
  ZRMNGUserData *user = ZRMNGUser(handle);
  user->pngState = &state;
  (void)mng_iterate_chunks(handle, 0, PngChunkStep);
  user->pngState = nullptr;
  return state.error || !state.converted ? kErrArg : kErrNone;
}

// Where a read's stream comes from: a file, or size bytes at block.
struct PngSource {
  Path path = nullptr;
  const uInt8 *block = nullptr;
  int32 size = 0;
};

MgErr PNGToZRImageDataCore(const PngSource &source, PngReadState &state) {
  mng_handle handle = nullptr;
  if (ZRMNGInitialize(&handle, source.block ? kZRMNGPtrIO : kZRMNGFileIO)) return kErrMemFull;
  MgErr err = kErrNone;
  // libmng's reader refuses to run with playback caching off, so it stays
  // on. Its own CRC mode only warns about damaged critical chunks, which
  // would then be read as if sound: they end the read instead.
  if (mng_set_storechunks(handle, MNG_TRUE) || mng_set_crcmode(handle, kPngCrcMode)) {
    err = kErrMemFull;
  } else if (source.block) {
    ZRMNGUserData *user = ZRMNGUser(handle);
    user->mode = kZRMNGRead;
    user->buffer = const_cast<uInt8 *>(source.block);
    user->capacity = source.size;
    user->position = 0;
    if (source.size <= 0 || CheckChunkStream(source.block, static_cast<size_t>(source.size), nullptr) ||
        mng_read(handle))
      err = kErrIO;
  } else if (ZRMNGReadFromFile(source.path, handle)) {
    err = kErrIO;
  }
  if (!err) err = PNGChunkConvert(handle, state);
  (void)ZRMNGCleanup(&handle);
  return err;
}

// Runs a read and reports what it learnt (also after a failure, as far as
// the header was read).
MgErr ReadAndReport(const PngSource &source, bool preflight, uInt8 *pixels, DColor *colours, Bool32 padRows,
                    int32 *width, int32 *height, int16 *depth, int32 *rowBytes, int32 *colourCount) {
  if (!preflight && !pixels) return kErrArg;
  PngReadState state;
  state.preflight = preflight;
  state.pixels = pixels;
  state.colours = colours;
  state.padRows = padRows != 0;
  MgErr err = PNGToZRImageDataCore(source, state);
  if (width) *width = static_cast<int32>(state.width);
  if (height) *height = static_cast<int32>(state.height);
  if (depth) *depth = static_cast<int16>(state.depth);
  if (rowBytes) *rowBytes = state.stride;
  if (colourCount) *colourCount = state.colourCount;
  return err;
}
}  // namespace
}  // namespace png_read

MgErr PNGToZRImageDataPreflight(Path path, int32 *width, int32 *height, int16 *depth, int32 *rowBytes, Bool32 padRows) {
  return png_read::ReadAndReport({path}, true, nullptr, nullptr, padRows, width, height, depth, rowBytes, nullptr);
}

MgErr PNGToZRImageData(Path path, int32 *width, int32 *height, int16 *depth, int32 *rowBytes, uInt8 *pixels,
                       DColor *colours, Bool32 padRows) {
  return png_read::ReadAndReport({path}, false, pixels, colours, padRows, width, height, depth, rowBytes, nullptr);
}

MgErr PNGMemToZRImageDataPreflight(const uInt8 *block, int32 size, int32 *width, int32 *height, int16 *depth,
                                   int32 *rowBytes, int32 *colourCount, Bool32 padRows) {
  if (!block) return kErrArg;
  return png_read::ReadAndReport({nullptr, block, size}, true, nullptr, nullptr, padRows, width, height, depth,
                                 rowBytes, colourCount);
}

MgErr PNGMemToZRImageData(const uInt8 *block, int32 size, int32 *width, int32 *height, int16 *depth, int32 *rowBytes,
                          uInt8 *pixels, DColor *colours, int32 *colourCount, Bool32 padRows) {
  if (!block) return kErrArg;
  return png_read::ReadAndReport({nullptr, block, size}, false, pixels, colours, padRows, width, height, depth,
                                 rowBytes, colourCount);
}
