// Inflate, unfilter and convert the image data of one PNG.
#include "draw/codecs/png_idat_decoder.h"

#include <algorithm>
#include <cstdlib>

#include "draw/codecs/png_chunk_check.h"
#include "draw/codecs/png_pixel_convert.h"
#include "draw/codecs/png_unfilter.h"

namespace {
// The inflated rows start at this size (or the image's, if smaller) and
// double as inflate fills them.
constexpr size_t kPngFirstRowsBytes = 64 * 1024;
}  // namespace

PngIdatDecoder::~PngIdatDecoder() { Release(); }

// Safe to run repeatedly: zsOpen_ guards inflateEnd, and the zeroed sizes make the next Grow start
// over from a null block.
void PngIdatDecoder::Release() {
  if (zsOpen_) inflateEnd(&zs_);
  zsOpen_ = false;
  std::free(rows_);
  rows_ = nullptr;
  capacity_ = produced_ = 0;
}

MgErr PngIdatDecoder::Start(uInt32 width, uInt32 height, uInt8 bitDepth, uInt8 colourType, bool interlaced) {
  Release();
  ended_ = false;
  width_ = width;
  height_ = height;
  bitDepth_ = bitDepth;
  colourType_ = colourType;
  interlaced_ = interlaced;
  bitsPerPixel_ = PngChannels(colourType) * bitDepth;
  uInt64 expected = PngFilteredBytes(width, height, bitsPerPixel_, interlaced);
  // Zero means an empty width or height. A size overflowing 64 bits comes back as UINT64_MAX, so
  // the limit refuses it too.
  if (expected == 0 || expected > kMaxImageBytes) return kErrArg;
  expected_ = static_cast<size_t>(expected);
  passCount_ = PngPassShapes(width, height, bitsPerPixel_, interlaced, passes_);
  pass_ = 0;
  while (pass_ < passCount_ && passes_[pass_].rows == 0) pass_++;
  // Small interlaced images leave passes empty: at 1 by 1 only the first of the seven has a row.
  rowsLeft_ = pass_ < passCount_ ? passes_[pass_].rows : 0;
  nextRow_ = 0;
  zs_ = z_stream{};
  if (inflateInit(&zs_) != Z_OK) return kErrMemFull;
  // Set only once inflateInit succeeds, so after a failed Start, Feed and Finish refuse to run.
  zsOpen_ = true;
  return kErrNone;
}

bool PngIdatDecoder::Grow() {
  // For 200000 expected bytes the capacity goes 65536, 131072, 200000.
  size_t capacity = std::min(expected_, std::max(kPngFirstRowsBytes, capacity_ * 2));
  auto *rows = static_cast<uInt8 *>(std::realloc(rows_, capacity));
  // A failed realloc leaves the old block in rows_, which Release still frees.
  if (!rows) return false;
  rows_ = rows;
  capacity_ = capacity;
  return true;
}

// Checks the filter type of every row inflate has completed since the
// last call: false at the first that is unknown.
bool PngIdatDecoder::NewRowsHaveKnownFilters() {
  // nextRow_ sits on a row's filter byte. With 31-byte rows and 100 bytes produced, the rows at 0,
  // 31 and 62 are checked and the 7 bytes from 93 wait for the next call.
  while (pass_ < passCount_ && produced_ - nextRow_ >= passes_[pass_].rowBytes) {
    if (rows_[nextRow_] > kPngLastFilter) return false;
    nextRow_ += static_cast<size_t>(passes_[pass_].rowBytes);
    if (--rowsLeft_ > 0) continue;
    do pass_++;
    while (pass_ < passCount_ && passes_[pass_].rows == 0);
    rowsLeft_ = pass_ < passCount_ ? passes_[pass_].rows : 0;
  }
  return true;
}

MgErr PngIdatDecoder::Feed(const uInt8 *data, size_t size) {
  if (!zsOpen_) return kErrArg;
  zs_.next_in = const_cast<Bytef *>(data);
  zs_.avail_in = static_cast<uInt>(size);
  while (!ended_ && produced_ < expected_ && zs_.avail_in > 0) {
    // Here capacity_ is below expected_, so Grow always adds room and inflate never gets an empty
    // output buffer.
    if (produced_ == capacity_ && !Grow()) return kErrMemFull;
    zs_.next_out = rows_ + produced_;
    zs_.avail_out = static_cast<uInt>(capacity_ - produced_);
    int result = inflate(&zs_, Z_NO_FLUSH);
    produced_ = capacity_ - zs_.avail_out;
    if (!NewRowsHaveKnownFilters()) return kErrBadData;
    if (result == Z_STREAM_END) {
      ended_ = true;
    } else if (result == Z_MEM_ERROR) {
      return kErrMemFull;
    } else if (result == Z_BUF_ERROR) {
      // zlib does not treat this as fatal, so the next Feed can carry on with more input.
      break;  // no progress possible with what is left
    } else if (result != Z_OK) {
      return kErrBadData;
    }
  }
  return kErrNone;
}

MgErr PngIdatDecoder::Finish(uInt8 *pixels, size_t stride) {
  if (!zsOpen_ || produced_ < expected_) return kErrBadData;
  // This works in place, so Finish can run only once for each Start.
  if (MgErr err = PngUnfilterRows(rows_, width_, height_, bitsPerPixel_, interlaced_)) return err;
  size_t rowBytes = static_cast<size_t>(PngPackedRowBytes(width_, bitsPerPixel_));
  if (!interlaced_) {
    // Skips each row's filter byte: the pixels begin one byte in, and the pitch counts that byte.
    PngRowsToEnginePixels(rows_ + 1, rowBytes + 1, width_, height_, colourType_, bitDepth_, pixels, stride);
    return kErrNone;
  }
  // The picture is smaller than the passes with their filter bytes.
  auto *image = static_cast<uInt8 *>(std::calloc(height_, rowBytes));
  if (!image) return kErrMemFull;
  // Pixels under 8 bits are merged into shared bytes, and calloc's zeros keep each row's padding
  // bits clear.
  PngGatherPasses(rows_, width_, height_, bitsPerPixel_, image);
  PngRowsToEnginePixels(image, rowBytes, width_, height_, colourType_, bitDepth_, pixels, stride);
  std::free(image);
  return kErrNone;
}
