// The LZW decoder of one GIF frame: turns the frame's image data, fed one
// sub-block at a time, into rows of palette indices at the output depth
// (1, 2, 4 or 8 bits a pixel, most significant bits first, rows padded to
// an even byte count), in the GIF interlace order when the frame is
// interlaced.
#pragma once

#include <cstdint>

#include "zr/types.h"

// Unpadded and padded row bytes of a row of width pixels at depth bits a
// pixel. Depths 3 and 4 are held at 4 bits, 5 to 8 at 8 bits; *depth is
// rounded so. Any other depth gives a debug message and counts one byte a
// pixel, the depth left as it is.
void GIFRowBytes(uInt32 width, int32 *depth, uInt32 *unpadded, uInt32 *padded);
// Bytes of a frame buffer of width x height pixels at depth (rounded as
// GIFRowBytes does): padded row bytes x height, computed in 64 bits.
// 0 with the size in *size; 1 when it passes the codecs' largest image
// buffer (*size is then 0).
[[nodiscard]] MgErr GIFFrameBufferSize(uInt32 width, uInt32 height, int32 depth, uInt32 *size);

class GIFLZWDecoder {
 public:
  GIFLZWDecoder() = default;
  ~GIFLZWDecoder();
  GIFLZWDecoder(const GIFLZWDecoder &) = delete;
  GIFLZWDecoder &operator=(const GIFLZWDecoder &) = delete;

  // Prepares a frame: minimum code size m, the frame buffer (sized by
  // GIFFrameBufferSize for the same width, height and depth), the
  // interlace flag and two depths, the larger of which is the output
  // depth. 0; 2 without memory for the code table; 42 for m above 11,
  // whose codes would not fit the 4,096-entry table; 1 for a depth that
  // rounds to none of 1, 2, 4 and 8 or a buffer past the largest image
  // buffer.
  [[nodiscard]] MgErr Setup(int32 minCodeSize, uInt8 *buffer, uInt32 width, uInt32 height, bool interlaced,
                            int32 depthA, int32 depthB);
  // Decodes one data sub-block; bits of a code cut by the block's end
  // wait for the next block. 0, or 2 when a table entry cannot be made.
  // Bad codes stop this block's decoding; the frame keeps what was
  // written.
  [[nodiscard]] MgErr Decode(const uInt8 *block, int32 count);
  // Writes the pixels still held for the current row.
  void Finish();

  int32 OutputDepth() const { return depth_; }

 private:
  // A table entry: a whole pixel string, one character a pixel at the
  // output depth, most significant bits first, kept in the string pool at
  // offset. bits == 0: the slot is empty.
  struct Entry {
    uInt32 offset;
    uInt32 bits;
  };

  void ResetTable();
  // Makes room for bytes more in the string pool, of which used are taken.
  [[nodiscard]] bool GrowPool(uInt32 used, uInt32 bytes);
  void OutputString(const Entry &entry);
  void OutputBits(uInt32 value, int32 bits);
  void EndRow();
  void FlushHeld();
  void NextRow();
  void OutOfBounds(uInt64 at, bool flush);

  // Input.
  uInt32 bitBuffer_ = 0;
  int32 bitCount_ = 0;
  // Code table and its string pool (bytes; each string starts on a byte).
  Entry *table_ = nullptr;
  uInt8 *pool_ = nullptr;
  uInt32 poolUsed_ = 0, poolSize_ = 0;
  int32 minCodeSize_ = 0, codeSize_ = 0, nextFree_ = 0, firstFree_ = 0, previous_ = -1;
  int32 clearCode_ = 0, endCode_ = 0, threshold_ = 0;
  // Output.
  uInt8 *buffer_ = nullptr;
  uInt64 bufferSize_ = 0;
  uInt64 rowStart_ = 0;  // offset of the current row
  uInt32 rowFill_ = 0;   // bytes written of the current row
  int32 depth_ = 8;
  uInt32 width_ = 0, height_ = 0, rowBytes_ = 0, padBytes_ = 0;
  uInt32 row_ = 0, pixelsLeft_ = 0;
  uInt32 held_ = 0;       // pixel accumulator, filled from the top
  int32 heldPixels_ = 0;  // pixels in it
  int32 perHolder_ = 0;   // pixels a full accumulator holds
  bool interlaced_ = false;
  int32 pass_ = 1;
  bool refused_ = false;  // a write was refused: further output is dropped
  // Milliseconds spent in the output stages, reported at destruction: the
  // frame from set-up to finish, the final flush, the table's resets, its
  // release and the growth of the string pool. Row ends are far shorter
  // than the clock's millisecond and are counted in the frame's time
  // (endOfRowTime_ stays 0).
  uInt32 frameStart_ = 0;
  uInt32 mainOutputLoopTime_ = 0, cleanupOneTime_ = 0, cleanupTwoTime_ = 0, cleanupThreeTime_ = 0, cleanupFourTime_ = 0,
         endOfRowTime_ = 0;
};
