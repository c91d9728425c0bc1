// Decodes the image data of one PNG: the IDAT chunks' bytes, fed in order,
// are inflated into the filtered rows, which are then unfiltered, gathered
// from their Adam7 passes and converted into the engine's pixel data.
//
// The buffer for the inflated rows grows with what inflate produces, up to
// what the header says the image holds, so a header that claims a large
// image behind a few bytes of data costs no more memory than the data
// inflates to. Images whose inflated rows pass kMaxImageBytes are refused.
#pragma once

#include <zlib.h>

#include <cstddef>

#include "draw/codecs/png_unfilter.h"
#include "zr/errors.h"
#include "zr/types.h"

class PngIdatDecoder {
 public:
  PngIdatDecoder() = default;
  ~PngIdatDecoder();
  PngIdatDecoder(const PngIdatDecoder &) = delete;
  PngIdatDecoder &operator=(const PngIdatDecoder &) = delete;

  // Prepares for an image of this header (a colour type and bit depth the
  // engine converts, width and height nonzero): kErrArg for an image whose
  // inflated rows pass kMaxImageBytes, kErrMemFull when inflate cannot
  // start.
  [[nodiscard]] MgErr Start(uInt32 width, uInt32 height, uInt8 bitDepth, uInt8 colourType, bool interlaced);
  // Inflates the next IDAT chunk's data: kErrBadData for data that is no
  // deflate stream or a row whose filter type is unknown (each row's is
  // checked as soon as the row is complete), kErrMemFull when the rows
  // cannot grow. Data after the image's last row is ignored.
  [[nodiscard]] MgErr Feed(const uInt8 *data, size_t size);
  // Converts the image into pixels, rows stride bytes apart: kErrBadData
  // when the data ended before the image did (or a row's filter is
  // unknown, which Feed reports first),
  // kErrMemFull when an interlaced image's picture cannot be allocated.
  [[nodiscard]] MgErr Finish(uInt8 *pixels, size_t stride);

 private:
  [[nodiscard]] bool Grow();
  [[nodiscard]] bool NewRowsHaveKnownFilters();
  void Release();

  z_stream zs_{};
  bool zsOpen_ = false;
  bool ended_ = false;  // inflate reached the end of its stream
  uInt32 width_ = 0, height_ = 0;
  uInt8 bitDepth_ = 0, colourType_ = 0;
  bool interlaced_ = false;
  int32 bitsPerPixel_ = 0;
  size_t expected_ = 0;  // inflated bytes of the whole image
  uInt8 *rows_ = nullptr;
  size_t capacity_ = 0, produced_ = 0;
  // The rows whose filter types are still to be checked: the passes, the
  // one being checked, its rows left and where its next row begins.
  PngPassShape passes_[kPngMaxPasses] = {};
  int32 passCount_ = 0, pass_ = 0;
  uInt32 rowsLeft_ = 0;
  size_t nextRow_ = 0;
};
