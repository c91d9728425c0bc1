// PNG files and memory blocks to engine pixel data.
//
// libmng reads the stream (after the engine's chunk check) with chunk
// storing on and nothing displayed; the stored chunks are then walked in
// order. IHDR fixes the engine's form of the image, PLTE its colours, the
// IDAT chunks feed the engine's own decoder, and IEND converts. The
// conversion state hangs on the handle's record while the walk runs, since
// libmng's walk callback receives only the handle.
//
// libmng inflates the image data as it reads, into an image of its own
// that it frees again at IEND. For a block in memory that work is spared:
// libmng reads a copy of the stream in which each IDAT holds an empty zlib
// stream, and the walk feeds the decoder the data of the block's own IDATs
// in their order. What libmng would have refused in that data is refused
// here as its read would have been (6): an IDAT whose CRC does not match,
// data that is no deflate stream, a row of an unknown filter type.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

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

// The data of one IDAT chunk of the block.
struct IdatData {
  const uInt8 *bytes;
  uInt32 length;
};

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
  bool decoding = false;     // the decoder takes the image data
  bool damagedData = false;  // image data libmng's own read would have refused
  // The block's IDATs, when libmng read the stream without their data.
  const std::vector<IdatData> *withheld = nullptr;
  size_t nextWithheld = 0;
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
  // A preflight decodes nothing, except to check withheld data as libmng
  // would have (an image too large for the decoder goes unchecked).
  state.decoding = !state.preflight || state.withheld;
  if (!state.decoding) return MNG_TRUE;
  if (MgErr err = state.decoder.Start(width, height, state.bitDepth, state.colourType, state.interlace == 1)) {
    state.decoding = false;
    if (!state.preflight) return Stop(state, err);
  }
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
  if (state.preflight && !state.decoding) return MNG_TRUE;
  if (!state.sawHeader) return Stop(state, kErrArg);
  mng_uint32 length = 0;
  mng_ptr data = nullptr;
  if (mng_getchunk_idat(handle, chunk, &length, &data)) return Stop(state, kErrArg);
  if (state.withheld) {
    // libmng stored every IDAT it read, in order: this one's data is the
    // block's next.
    if (state.nextWithheld == state.withheld->size()) return Stop(state, kErrArg);
    const IdatData &own = (*state.withheld)[state.nextWithheld++];
    data = const_cast<uInt8 *>(own.bytes);
    length = own.length;
  }
  if (length == 0) return MNG_TRUE;
  if (MgErr err = state.decoder.Feed(static_cast<const uInt8 *>(data), length)) {
    state.damagedData = state.withheld && err == kErrBadData;
    return Stop(state, err);
  }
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
  if (state.damagedData) return kErrIO;
  return state.error || !state.converted ? kErrArg : kErrNone;
}

// The chunk bytes of an IDAT whose data is an empty zlib stream.
constexpr uInt8 kEmptyZlibStream[] = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};

uInt32 ReadWord(const uInt8 *p) { return uInt32(p[0]) << 24 | uInt32(p[1]) << 16 | uInt32(p[2]) << 8 | p[3]; }
void AppendWord(std::vector<uInt8> &out, uInt32 word) {
  const uInt8 bytes[4] = {uInt8(word >> 24), uInt8(word >> 16), uInt8(word >> 8), uInt8(word)};
  out.insert(out.end(), bytes, bytes + 4);
}

// The stream libmng reads in place of a checked PNG block (signature and
// chunks up to IEND, each inside the block), each IDAT's data replaced by
// an empty zlib stream, and the IDATs' own data in order: 0, kErrIO for an
// IDAT whose CRC does not match, kErrMemFull.
MgErr WithholdImageData(const uInt8 *block, size_t size, std::vector<uInt8> *stream, std::vector<IdatData> *idats) {
  constexpr size_t kSignatureBytes = 8, kChunkFrame = 12;
  try {
    stream->assign(block, block + kSignatureBytes);
    uInt8 empty[4 + sizeof kEmptyZlibStream] = {'I', 'D', 'A', 'T'};
    std::memcpy(empty + 4, kEmptyZlibStream, sizeof kEmptyZlibStream);
    const uInt32 emptyCrc = uInt32(crc32(0, empty, sizeof empty));
    for (size_t at = kSignatureBytes; size - at >= kChunkFrame;) {
      const uInt32 length = ReadWord(block + at);
      if (length > size - at - kChunkFrame) return kErrIO;
      const uInt8 *type = block + at + 4;
      const size_t chunkBytes = kChunkFrame + length;
      if (!std::memcmp(type, "IDAT", 4)) {
        if (uInt32(crc32(0, type, 4 + length)) != ReadWord(type + 4 + length)) return kErrIO;
        idats->push_back({type + 4, length});
        AppendWord(*stream, sizeof kEmptyZlibStream);
        stream->insert(stream->end(), empty, empty + sizeof empty);
        AppendWord(*stream, emptyCrc);
      } else {
        stream->insert(stream->end(), block + at, block + at + chunkBytes);
      }
      at += chunkBytes;
      if (!std::memcmp(type, "IEND", 4)) break;
    }
    return kErrNone;
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
}

// Where a read's stream comes from: a file, or size bytes at block.
struct PngSource {
  Path path = nullptr;
  const uInt8 *block = nullptr;
  int32 size = 0;
};

MgErr PNGToZRImageDataCore(const PngSource &source, PngReadState &state) {
  std::vector<uInt8> stream;
  std::vector<IdatData> idats;
  mng_handle handle = nullptr;
  if (ZRMNGInitialize(&handle, source.block ? kZRMNGPtrIO : kZRMNGFileIO)) return kErrMemFull;
  MgErr err = kErrNone;
  // libmng's reader refuses to run with playback caching off, so it stays
  // on. Its own CRC mode only warns about damaged critical chunks, which
  // would then be read as if sound: they end the read instead.
  if (mng_set_storechunks(handle, MNG_TRUE) || mng_set_crcmode(handle, kPngCrcMode)) {
    err = kErrMemFull;
  } else if (source.block) {
    int32 kind = 0;
    if (source.size <= 0 || CheckChunkStream(source.block, static_cast<size_t>(source.size), &kind)) {
      err = kErrIO;
    } else if (kind == kChunkStreamPNG) {
      err = WithholdImageData(source.block, static_cast<size_t>(source.size), &stream, &idats);
      state.withheld = &idats;
    }
    ZRMNGUserData *user = ZRMNGUser(handle);
    user->mode = kZRMNGRead;
    user->buffer = state.withheld ? stream.data() : const_cast<uInt8 *>(source.block);
    user->capacity = state.withheld ? static_cast<int32>(stream.size()) : source.size;
    user->position = 0;
    if (!err && mng_read(handle)) err = kErrIO;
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
