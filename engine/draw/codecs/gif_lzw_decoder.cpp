// LZW decoding of GIF image data.
//
// The code table holds, for every code, the whole pixel string the code
// stands for, already packed at the output depth (one character a pixel,
// most significant bits first). The strings live one after another in a
// single pool, each starting on a byte: a new entry is its prefix's bytes
// copied and one character set after them, and outputting a code is a
// copy of its bytes. Long strings cost memory (a run of one colour makes
// entries of 2, 3, 4 ... pixels, some 8 MB at 8 bits for a full table),
// which the pool gives back at every clear code.
//
// Codes are read least significant bit first from a 32-bit bit buffer,
// refilled with a whole word when it is empty and the block holds four
// bytes more, else byte by byte. A code cut by the end of a sub-block
// keeps its bits for the next sub-block.
//
// Pixels go to the frame buffer row by row. Below 8 bits a pixel they are
// packed into a 32-bit accumulator, written big-endian when full; at a
// row's end the partial accumulator and the row's padding are written and
// the position moves to the next row, in the interlace order for an
// interlaced frame (rows 0, 8, 16 ...; 4, 12 ...; 2, 6 ...; 1, 3 ...;
// then from the top again). Nothing is ever written past the buffer: the
// first write that would pass it is refused, and the frame's output ends.
#include "draw/codecs/gif_lzw_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "draw/codecs/png_chunk_check.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/time.h"

namespace {
constexpr int32 kGifTableSize = 4096;
constexpr int32 kGifLargestMinCodeSize = 11;
// The string pool's first size; it doubles as entries need.
constexpr uInt32 kGifFirstPoolBytes = 64 * 1024;

// Copies a pixel string: most are a few bytes long, where a loop beats a
// call.
inline void GifCopyBytes(uInt8 *to, const uInt8 *from, uInt32 n) {
  if (n > 16) {
    std::memcpy(to, from, n);
    return;
  }
  for (uInt32 i = 0; i < n; ++i) to[i] = from[i];
}

// Milliseconds since start, added to a stage's counter.
class GifStageTimer {
 public:
  explicit GifStageTimer(uInt32 *counter) : counter_(counter), start_(MilliSecs()) {}
  ~GifStageTimer() { *counter_ += MilliSecs() - start_; }

 private:
  uInt32 *counter_;
  uInt32 start_;
};
}  // namespace

void GIFRowBytes(uInt32 width, int32 *depth, uInt32 *unpadded, uInt32 *padded) {
  const uInt32 w = width;
  switch (*depth) {
    case 1:
      *unpadded = (w + 7) / 8;
      *padded = ((w + 15) / 8) & ~1u;
      return;
    case 2:
      *unpadded = (w + 3) / 4;
      *padded = 2 * ((w + 7) / 8);
      return;
    case 3:
    case 4:
      *depth = 4;
      *unpadded = (w + 1) / 2;
      *padded = (*unpadded + 1) & ~1u;
      return;
    case 5:
    case 6:
    case 7:
    case 8:
      *depth = 8;
      *unpadded = w;
      *padded = (w + 1) & ~1u;
      return;
    default:
      DPrintf("invalid image depth");
      *unpadded = w;
      *padded = (w + 1) & ~1u;
      return;
  }
}

MgErr GIFFrameBufferSize(uInt32 width, uInt32 height, int32 depth, uInt32 *size) {
  *size = 0;
  uInt32 unpadded = 0, padded = 0;
  GIFRowBytes(width, &depth, &unpadded, &padded);
  const uInt64 bytes = uInt64(padded) * uInt64(height);
  if (bytes > kMaxImageBytes) return kErrArg;
  *size = uInt32(bytes);
  return kErrNone;
}

GIFLZWDecoder::~GIFLZWDecoder() {
  {
    GifStageTimer timer(&cleanupThreeTime_);
    std::free(table_);
    std::free(pool_);
  }
  if (table_)
    DPrintf(
        "mainOutputLoopTime = %d, cleanpuOneTime = %d, cleanupTwoTime = %d "
        "cleanupThreeTime = %d cleanupFourTime = "
        "%d endOfRowTime = %d",
        int32(mainOutputLoopTime_), int32(cleanupOneTime_), int32(cleanupTwoTime_), int32(cleanupThreeTime_),
        int32(cleanupFourTime_), int32(endOfRowTime_));
}

MgErr GIFLZWDecoder::Setup(int32 minCodeSize, uInt8 *buffer, uInt32 width, uInt32 height, bool interlaced, int32 depthA,
                           int32 depthB) {
  // A minimum code size of 12 would start at 13-bit codes, whose clear and
  // end codes and first free entry lie beyond the table.
  if (minCodeSize < 0 || minCodeSize > kGifLargestMinCodeSize) return kErrGeneric;
  int32 depth = std::max(depthA, depthB);
  uInt32 unpadded = 0, padded = 0;
  GIFRowBytes(width, &depth, &unpadded, &padded);
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return kErrArg;
  const uInt64 size = uInt64(padded) * uInt64(height);
  if (size > kMaxImageBytes) return kErrArg;

  if (!table_) {
    table_ = static_cast<Entry *>(std::calloc(kGifTableSize, sizeof(Entry)));
    if (!table_) return kErrMemFull;
  }
  if (!pool_) {
    pool_ = static_cast<uInt8 *>(std::malloc(kGifFirstPoolBytes));
    if (!pool_) return kErrMemFull;
    poolSize_ = kGifFirstPoolBytes;
  }

  bitBuffer_ = 0;
  bitCount_ = 0;
  minCodeSize_ = minCodeSize;
  clearCode_ = 1 << minCodeSize;
  endCode_ = clearCode_ + 1;
  firstFree_ = minCodeSize == 1 ? 5 : clearCode_ + 2;

  buffer_ = buffer;
  bufferSize_ = size;
  depth_ = depth;
  width_ = width;
  height_ = height;
  rowBytes_ = unpadded;
  padBytes_ = padded - unpadded;
  interlaced_ = interlaced;
  pass_ = 1;
  row_ = 0;
  rowStart_ = 0;
  rowFill_ = 0;
  pixelsLeft_ = width;
  held_ = 0;
  heldPixels_ = 0;
  perHolder_ = 32 / depth;
  refused_ = width == 0 || height == 0 || !buffer;

  // The single characters, one byte each in the pool, then every other
  // entry empty.
  std::memset(table_, 0, sizeof(Entry) * kGifTableSize);
  const uInt32 mask = (1u << depth) - 1;
  for (int32 code = 0; code < clearCode_; ++code) {
    pool_[code] = uInt8((uInt32(code) & mask) << (8 - depth));
    table_[code] = Entry{uInt32(code), uInt32(depth)};
  }
  ResetTable();
  frameStart_ = MilliSecs();
  return kErrNone;
}

void GIFLZWDecoder::ResetTable() {
  poolUsed_ = uInt32(clearCode_);
  nextFree_ = firstFree_;
  codeSize_ = minCodeSize_ + 1;
  previous_ = -1;
  threshold_ = 1 << codeSize_;
}

bool GIFLZWDecoder::GrowPool(uInt32 used, uInt32 bytes) {
  GifStageTimer timer(&cleanupFourTime_);
  uInt32 grown = poolSize_;
  while (grown - used < bytes) grown *= 2;
  auto *pool = static_cast<uInt8 *>(std::realloc(pool_, grown));
  if (!pool) return false;
  pool_ = pool;
  poolSize_ = grown;
  return true;
}

// The loop keeps the table's and the output's state in locals: stores of
// pixel bytes may alias any member, which would otherwise be read again
// after every string. Members are brought up to date around the calls
// that use them (row ends, pool growth, the other depths' output) and at
// the end.
MgErr GIFLZWDecoder::Decode(const uInt8 *block, int32 count) {
  if (!table_ || !block || count <= 0 || refused_) return kErrNone;
  const uInt8 *in = block;
  const uInt8 *const inEnd = block + count;
  uInt32 bitBuffer = bitBuffer_;
  int32 bitCount = bitCount_;
  int32 codeSize = codeSize_, nextFree = nextFree_, threshold = threshold_, previous = previous_;
  uInt32 poolUsed = poolUsed_;
  Entry *const table = table_;
  const int32 depth = depth_, shift = 8 - depth_;
  const int32 clearCode = clearCode_, endCode = endCode_;
  // Pixels that may be copied straight into the current row (0: every
  // string goes through OutputString).
  const bool direct = depth == 8;
  uInt8 *rowAt = nullptr;
  uInt32 rowLeft = 0;
  auto loadRow = [&] {
    const bool inside = direct && !refused_ && rowStart_ < bufferSize_;
    rowAt = inside ? buffer_ + rowStart_ + rowFill_ : nullptr;
    rowLeft = inside ? pixelsLeft_ : 0;
  };
  auto storeRow = [&] {
    if (!rowAt) return;
    rowFill_ = uInt32(rowAt - (buffer_ + rowStart_));
    pixelsLeft_ = rowLeft;
  };
  loadRow();
  MgErr result = kErrNone;

  for (;;) {
    if (bitCount < codeSize) {
      // Four bytes at a time while the block has them, else byte by byte.
      if (bitCount == 0 && inEnd - in >= 4) {
        bitBuffer = uInt32(in[0]) | uInt32(in[1]) << 8 | uInt32(in[2]) << 16 | uInt32(in[3]) << 24;
        bitCount = 32;
        in += 4;
      } else {
        while (in < inEnd && bitCount <= 24) {
          bitBuffer |= uInt32(*in++) << bitCount;
          bitCount += 8;
        }
        // The rest of the code comes with the next sub-block.
        if (bitCount < codeSize) break;
      }
    }
    const int32 code = int32(bitBuffer & ((1u << codeSize) - 1));
    bitBuffer >>= codeSize;
    bitCount -= codeSize;

    if (code > nextFree) {
      DPrintf("GIF LZW code %d beyond the table of %d entries", code, nextFree);
      break;
    }
    if (code == clearCode) {
      // Freeing the entries is giving their strings back to the pool:
      // codes from the next free code up are refused or made before they
      // are read, so their slots need no clearing.
      GifStageTimer timer(&cleanupTwoTime_);
      poolUsed = uInt32(clearCode);
      nextFree = firstFree_;
      codeSize = minCodeSize_ + 1;
      threshold = 1 << codeSize;
      previous = -1;
      continue;
    }
    if (code == endCode) break;

    // The character the new entry ends with: the first of this code's
    // string, or of the previous code's when this code names the entry
    // about to be made.
    uInt32 character;
    if (code == nextFree) {
      if (previous < 0 || nextFree >= kGifTableSize) break;
      character = uInt32(pool_[table[previous].offset]) >> shift;
    } else {
      if (table[code].bits == 0) break;
      character = uInt32(pool_[table[code].offset]) >> shift;
    }
    // The new entry: the previous code's string and the character.
    if (previous >= 0 && nextFree < kGifTableSize) {
      const Entry from = table[previous];
      const uInt32 bits = from.bits + uInt32(depth);
      const uInt32 bytes = (bits + 7) >> 3;
      if (poolSize_ - poolUsed < bytes && !GrowPool(poolUsed, bytes)) {
        result = kErrMemFull;
        break;
      }
      uInt8 *const to = pool_ + poolUsed;
      const uInt32 fromBytes = (from.bits + 7) >> 3;
      GifCopyBytes(to, pool_ + from.offset, fromBytes);
      if (bytes > fromBytes) to[bytes - 1] = 0;
      to[from.bits >> 3] |= uInt8(character << (shift - int32(from.bits & 7)));
      table[nextFree] = Entry{poolUsed, bits};
      poolUsed += bytes;
      if (++nextFree == threshold && nextFree != kGifTableSize) {
        ++codeSize;
        threshold <<= 1;
      }
    }
    // Its string to the frame.
    const Entry entry = table[code];
    const uInt32 pixels = entry.bits >> 3;
    if (pixels < rowLeft) {
      GifCopyBytes(rowAt, pool_ + entry.offset, pixels);
      rowAt += pixels;
      rowLeft -= pixels;
    } else {
      storeRow();
      OutputString(entry);
      if (refused_) break;  // the frame is full: the rest has nowhere to go
      loadRow();
    }
    previous = code;
  }

  storeRow();
  bitBuffer_ = bitBuffer;
  bitCount_ = bitCount;
  codeSize_ = codeSize;
  nextFree_ = nextFree;
  threshold_ = threshold;
  previous_ = previous;
  poolUsed_ = poolUsed;
  return result;
}

void GIFLZWDecoder::OutOfBounds(uInt64 at, bool flush) {
  if (flush)
    DPrintf("FlushNPixels outputPtr out of bounds %d > %d", int32(at), int32(bufferSize_));
  else
    DPrintf("OutputPixelHolder outputPtr out of bounds %d >= %d", int32(at), int32(bufferSize_));
  refused_ = true;
}

void GIFLZWDecoder::OutputString(const Entry &entry) {
  if (refused_) return;
  const uInt8 *from = pool_ + entry.offset;
  if (depth_ == 8) {
    // A byte a pixel: copy row by row.
    uInt32 pixels = entry.bits >> 3;
    if (pixels < pixelsLeft_ && rowStart_ + rowFill_ + pixels <= bufferSize_) {
      GifCopyBytes(buffer_ + rowStart_ + rowFill_, from, pixels);
      rowFill_ += pixels;
      pixelsLeft_ -= pixels;
      return;
    }
    while (pixels > 0 && !refused_) {
      const uInt32 n = std::min(pixels, pixelsLeft_);
      const uInt64 at = rowStart_ + rowFill_;
      if (at + n > bufferSize_) return OutOfBounds(at, false);
      GifCopyBytes(buffer_ + at, from, n);
      from += n;
      rowFill_ += n;
      pixels -= n;
      pixelsLeft_ -= n;
      if (pixelsLeft_ == 0) EndRow();
    }
    return;
  }
  if ((entry.bits & uInt32(depth_ - 1)) != 0) {
    DPrintf("numBits in string should always be a multiple of desiredDepth");
    return;
  }
  const uInt32 pixels = entry.bits / uInt32(depth_);
  const int32 shift = 8 - depth_;
  for (uInt32 i = 0, bit = 0; i < pixels && !refused_; ++i, bit += uInt32(depth_)) {
    const uInt32 value = uInt32(uInt8(from[bit / 8] << (bit % 8))) >> shift;
    OutputBits(value, depth_);
  }
}

void GIFLZWDecoder::OutputBits(uInt32 value, int32 bits) {
  held_ |= value << (32 - bits * (heldPixels_ + 1));
  ++heldPixels_;
  --pixelsLeft_;
  if (heldPixels_ == perHolder_) {
    const uInt64 at = rowStart_ + rowFill_;
    if (at + 4 > bufferSize_) return OutOfBounds(at, false);
    buffer_[at] = uInt8(held_ >> 24);
    buffer_[at + 1] = uInt8(held_ >> 16);
    buffer_[at + 2] = uInt8(held_ >> 8);
    buffer_[at + 3] = uInt8(held_);
    rowFill_ += 4;
    held_ = 0;
    heldPixels_ = 0;
  }
  if (pixelsLeft_ == 0) EndRow();
}

void GIFLZWDecoder::FlushHeld() {
  if (heldPixels_ == 0) return;
  const uInt32 bytes = (uInt32(heldPixels_) * uInt32(depth_) + 7) / 8;
  const uInt64 at = rowStart_ + rowFill_;
  if (at + bytes > bufferSize_) return OutOfBounds(at + bytes, true);
  for (uInt32 i = 0; i < bytes; ++i) buffer_[at + i] = uInt8(held_ >> (24 - 8 * i));
  rowFill_ += bytes;
  held_ = 0;
  heldPixels_ = 0;
}

void GIFLZWDecoder::EndRow() {
  FlushHeld();
  if (refused_) return;
  const uInt64 at = rowStart_ + rowFill_;
  if (at + padBytes_ > bufferSize_) return OutOfBounds(at + padBytes_, true);
  std::memset(buffer_ + at, 0, padBytes_);
  NextRow();
}

void GIFLZWDecoder::NextRow() {
  if (!interlaced_) {
    ++row_;
  } else {
    static constexpr uInt32 kStep[5] = {0, 8, 8, 4, 2};
    static constexpr uInt32 kStart[5] = {0, 0, 4, 2, 1};
    row_ += kStep[pass_];
    while (row_ >= height_) {
      pass_ = pass_ == 4 ? 1 : pass_ + 1;
      row_ = kStart[pass_];
    }
  }
  rowStart_ = uInt64(row_) * (rowBytes_ + padBytes_);
  rowFill_ = 0;
  pixelsLeft_ = width_;
  if (rowStart_ & 1) DPrintf("Row does not appear to be an even number of bytes?");
}

void GIFLZWDecoder::Finish() {
  {
    GifStageTimer timer(&cleanupOneTime_);
    if (!refused_) FlushHeld();
  }
  // The whole frame's decoding, from the set-up on.
  mainOutputLoopTime_ += MilliSecs() - frameStart_;
  frameStart_ = MilliSecs();
}
