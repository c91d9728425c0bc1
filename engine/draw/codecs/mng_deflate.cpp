// The IDAT data of one image: its rows, each after filter byte 0 (none),
// deflated into one zlib stream whose output buffer grows 8192 bytes at a
// time, made with zlib at libmng's deflate settings (method 8, window
// bits 15, memory level 8, strategy 0). Also the row sizes of the engine's pixel data for each PNG depth.
#include <zlib.h>

#include <cstring>

#include "draw/codecs/mng_stream.h"
#include "draw/codecs/png_chunk_check.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/memory.h"

namespace {
constexpr MgErr kErrImageDepth = 1036;
constexpr MgErr kDeflateNoMemory = 1;
constexpr MgErr kDeflateFailed = 5;
constexpr int32 kDeflateStep = 8192;
constexpr int32 kZlibMethod = 8, kZlibMemLevel = 8, kZlibWindowBits = 15, kZlibStrategy = 0;

// Reports an error as libmng would, through the handle's error callback.
void ReportDeflateError(mng_handle handle, MgErr err, int32 extra) {
  if (mng_errorproc report = mng_getcb_errorproc(handle))
    (void)report(handle, err, 2, 0, 0, extra, 0, const_cast<mng_pchar>("mng_zlib_compress_image"));
}

// The deflate state and its growing output.
struct DeflateOutput {
  z_stream stream{};
  UPtr data = nullptr;
  int32 capacity = 0;
};

// Room for deflate to go on: a buffer kDeflateStep bytes larger holding
// what was produced. false without memory.
bool GrowOutput(DeflateOutput *out) {
  DPrintf("mng_zlib_compress_image:  must resize zlib buffer total out = %d", int(out->stream.total_out));
  if (out->capacity > INT32_MAX - kDeflateStep) return false;
  const int32 bigger = out->capacity + kDeflateStep;
  UPtr grown = AZNewPtr(size_t(bigger));
  if (!grown) return false;
  std::memcpy(grown, out->data, out->stream.total_out);
  (void)AZDisposePtr(out->data);
  out->data = grown;
  out->capacity = bigger;
  out->stream.next_out = grown + out->stream.total_out;
  out->stream.avail_out = uInt(bigger) - uInt(out->stream.total_out);
  return true;
}

// Feeds one filtered row: without flushing until deflate has taken it
// all, or with finish until the stream ends. 0, 1 or 5.
MgErr DeflateRow(mng_handle handle, DeflateOutput *out, uInt8 *row, int32 length, bool last) {
  out->stream.next_in = row;
  out->stream.avail_in = uInt(length);
  for (;;) {
    if (out->stream.avail_out == 0 && !GrowOutput(out)) return kDeflateNoMemory;
    const int result = deflate(&out->stream, last ? Z_FINISH : Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      ReportDeflateError(handle, kDeflateFailed, result);
      return kDeflateFailed;
    }
    if (last ? result == Z_STREAM_END : out->stream.avail_in == 0) return kErrNone;
    if (result == Z_BUF_ERROR && out->stream.avail_out != 0) {
      ReportDeflateError(handle, kDeflateFailed, result);
      return kDeflateFailed;
    }
  }
}
}  // namespace

MgErr PNGRowBytes(int32 bitDepth, int32 colourType, int32 width, int32 *rowBytes, int32 *stride) {
  const int32 w = width;
  if (colourType == 0 || colourType == 3) {
    switch (bitDepth) {
      case 1: *rowBytes = (w + 7) / 8, *stride = ((w + 15) / 8) & ~1; return kErrNone;
      case 2: *rowBytes = (w + 3) / 4, *stride = 2 * ((w + 7) / 8); return kErrNone;
      case 4: *rowBytes = (w + 1) / 2, *stride = 2 * ((w + 3) / 4); return kErrNone;
      case 8: *rowBytes = w, *stride = w + w % 2; return kErrNone;
      default: break;
    }
  } else if ((colourType == 2 || colourType == 4 || colourType == 6) && (bitDepth == 8 || bitDepth == 16)) {
    *rowBytes = *stride = w * (colourType == 2 ? 3 : 4);
    return kErrNone;
  }
  DPrintf("Invalid ImageDepth %d", int(bitDepth));
  return kErrImageDepth;
}

MgErr mng_zlib_compress_image(mng_handle handle, const void *pixels, int32 width, int32 height, int32 bitDepth,
                              int32 colourType, int32 level, UPtr *data, int32 *length, int32 *capacity) {
  *data = nullptr, *length = 0, *capacity = 0;
  if (!pixels || width < 1 || height < 1 || uInt32(width) > kMaxImageSide || uInt32(height) > kMaxImageSide)
    return kDeflateNoMemory;
  int32 rowBytes = 0, stride = 0;
  if (const MgErr err = PNGRowBytes(bitDepth, colourType, width, &rowBytes, &stride)) {
    ReportDeflateError(handle, err, 0);
    return err;
  }
  if (bitDepth == 16) rowBytes *= 2, stride *= 2;

  // zlib directly, at the settings libmng's own deflate stream would use.
  DeflateOutput out;
  if (deflateInit2(&out.stream, level, kZlibMethod, kZlibWindowBits, kZlibMemLevel, kZlibStrategy) != Z_OK) {
    ReportDeflateError(handle, kDeflateFailed, 0);
    return kDeflateFailed;
  }
  auto *row = AZNewPtr(size_t(rowBytes) + 1);
  out.data = AZNewPtr(kDeflateStep);
  MgErr err = row && out.data ? kErrNone : kDeflateNoMemory;
  if (!err) {
    out.capacity = kDeflateStep;
    out.stream.next_out = out.data;
    out.stream.avail_out = kDeflateStep;
    const auto *source = static_cast<const uInt8 *>(pixels);
    row[0] = 0;  // filter type: none
    for (int32 y = 0; y < height && !err; ++y, source += stride) {
      std::memcpy(row + 1, source, size_t(rowBytes));
      err = DeflateRow(handle, &out, row, rowBytes + 1, y == height - 1);
    }
  }
  const int32 produced = int32(out.stream.total_out);
  (void)deflateEnd(&out.stream);
  if (row) (void)AZDisposePtr(row);
  if (err) {
    if (out.data) (void)AZDisposePtr(out.data);
    return err;
  }
  *data = out.data, *length = produced, *capacity = out.capacity;
  return kErrNone;
}
