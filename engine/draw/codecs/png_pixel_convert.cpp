// PNG rows to engine pixels, by colour type and bit depth.
#include "draw/codecs/png_pixel_convert.h"

#include <algorithm>
#include <cstring>

namespace png_pixel_convert {
namespace {
// Sample x of a packed row of bitDepth-bit samples (1, 2, 4 or 8).
uInt32 PackedSample(const uInt8 *row, uInt32 x, int32 bitDepth) {
  if (bitDepth == 8) return row[x];
  uInt32 bit = x * bitDepth;
  return (row[bit / 8] >> (8 - bitDepth - bit % 8)) & ((1u << bitDepth) - 1);
}

// Packs the row's samples at the engine depth, most significant first; the
// last byte's unused bits stay clear.
void PackRow(const uInt8 *row, uInt32 width, int32 bitDepth, int32 depth, uInt8 *out) {
  uInt32 perByte = 8 / depth;
  for (uInt32 x = 0; x < width; x += perByte) {
    uInt32 byte = 0;
    for (uInt32 k = 0; k < perByte; k++) {
      byte <<= depth;
      if (x + k < width) byte |= PackedSample(row, x + k, bitDepth);
    }
    out[x / perByte] = static_cast<uInt8>(byte);
  }
}

// Copies the high byte (or the only byte) of each sample: channels samples
// of bytesPerSample bytes per pixel, placed at the output offsets in order.
void SpreadRow(const uInt8 *row, uInt32 width, int32 bytesPerSample, int32 channels, const int32 *order, int32 outBytes,
               uInt8 *out) {
  for (uInt32 x = 0; x < width; x++) {
    const uInt8 *in = row + static_cast<size_t>(x) * channels * bytesPerSample;
    for (int32 k = 0; k < outBytes; k++) out[k] = in[order[k] * bytesPerSample];
    out += outBytes;
  }
}
}  // namespace
}  // namespace png_pixel_convert

int32 PngChannels(uInt8 colourType) {
  switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

bool PngEngineFormatFor(uInt8 colourType, uInt8 bitDepth, PngEngineFormat *out) {
  bool eightOrSixteen = bitDepth == 8 || bitDepth == 16;
  switch (colourType) {
    case 0:
      if (bitDepth == 16) {
        *out = {8, 256};
      } else if (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8) {
        int32 depth = bitDepth == 2 ? 4 : bitDepth;
        *out = {depth, 1 << bitDepth};
      } else {
        return false;
      }
      return true;
    case 3:
      if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8) return false;
      *out = {bitDepth == 2 ? 4 : bitDepth, 0};
      return true;
    case 2:
      if (!eightOrSixteen) return false;
      *out = {24, 0};
      return true;
    case 4:
    case 6:
      if (!eightOrSixteen) return false;
      *out = {32, 0};
      return true;
    default: return false;
  }
}

void PngGreyRamp(int32 count, DColor *table) {
  uInt32 step = 255 / static_cast<uInt32>(count - 1);
  for (int32 i = 0; i < count; i++) table[i] = static_cast<uInt32>(i) * step * 0x010101u;
}

void PngRowsToEnginePixels(const uInt8 *rows, size_t pitch, uInt32 width, uInt32 height, uInt8 colourType,
                           uInt8 bitDepth, uInt8 *pixels, size_t stride) {
  // Output byte k of a pixel comes from input sample order[k].
  static constexpr int32 kRgb[3] = {0, 1, 2};
  static constexpr int32 kGreyAlpha[4] = {1, 0, 0, 0};
  static constexpr int32 kRgba[4] = {3, 0, 1, 2};
  int32 bytesPerSample = bitDepth == 16 ? 2 : 1;
  size_t packedBytes = (static_cast<size_t>(width) * bitDepth * PngChannels(colourType) + 7) / 8;
  for (uInt32 y = 0; y < height; y++, rows += pitch, pixels += stride) {
    switch (colourType) {
      case 0:
      case 3:
        if (bitDepth == 8) {
          std::memcpy(pixels, rows, std::min(packedBytes, stride));
        } else if (bitDepth == 16) {
          png_pixel_convert::SpreadRow(rows, width, 2, 1, kRgb, 1, pixels);
        } else {
          png_pixel_convert::PackRow(rows, width, bitDepth, bitDepth == 2 ? 4 : bitDepth, pixels);
        }
        break;
      case 2:
        if (bitDepth == 8) {
          std::memcpy(pixels, rows, std::min(packedBytes, stride));
        } else {
          png_pixel_convert::SpreadRow(rows, width, 2, 3, kRgb, 3, pixels);
        }
        break;
      case 4: png_pixel_convert::SpreadRow(rows, width, bytesPerSample, 2, kGreyAlpha, 4, pixels); break;
      case 6: png_pixel_convert::SpreadRow(rows, width, bytesPerSample, 4, kRgba, 4, pixels); break;
      default: break;
    }
  }
}
