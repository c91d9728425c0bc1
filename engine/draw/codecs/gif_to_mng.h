// GIF files become MNG streams: the engine animates GIF files (still or
// animated) as MNG images. The GIF reader runs twice over the file, first
// counting frames and noting transparency, then writing each element as
// MNG chunks through libmng. The stream is written to "TempMNG.mng" in the
// process's private temporary folder and read back from it, so the handle
// holds the stream exactly as any MNG file read would.
#pragma once

#include "draw/codecs/gif_context.h"
#include "draw/codecs/gif_lzw_decoder.h"
#include "draw/codecs/mng_image_object.h"
#include "zr/path.h"
#include "zr/types.h"

// The first pass: the frame count and whether any frame is transparent.
class GIFFrameCounter : public GIFSink {
 public:
  MgErr GraphicControl(int32, bool, bool transparent, int32, int32, int32) override {
    if (transparent) anyTransparent = true;
    return 0;
  }
  MgErr ImageDescriptor(int32, int32, int32, int32, bool, bool, bool, int32, int32 frame) override {
    frameCount = frame + 1;
    return 0;
  }
  MgErr ImageDataStart(int32, int32) override { return 0; }
  MgErr LocalColourTable(const uInt8 *, int32, int32) override { return 0; }
  MgErr ImageDataBlock(const uInt8 *, int32, int32) override { return 0; }
  MgErr ImageDataEnd(int32) override { return 0; }
  MgErr LogicalScreen(int32, int32, bool, bool, int32, int32, int32, int32) override { return 0; }
  MgErr GlobalColourTable(const uInt8 *, int32) override { return 0; }
  MgErr Comment(UHandle, int32, int32) override { return 0; }
  MgErr Application(const uInt8 *, UHandle, int32, int32) override { return 0; }
  MgErr Version(const char *) override { return 0; }
  MgErr EndOfStream() override { return 0; }
  MgErr PlainText(int32, int32, int32, int32, int32, int32, int32, UHandle, int32, int32) override { return 0; }

  int32 frameCount = 0;
  bool anyTransparent = false;
};

// The second pass: one conversion's state, writing the chunks of the MNG
// stream as the reader meets the GIF's elements. A refused chunk is logged
// with its name, the handle released and 42 returned.
class GIFToMNG : public GIFSink {
 public:
  GIFToMNG(int32 frameCount, bool anyTransparent);
  // Frees the decoder, the frame buffer and the show ranges; the handle
  // when it was not taken.
  ~GIFToMNG() override;
  GIFToMNG(const GIFToMNG &) = delete;
  GIFToMNG &operator=(const GIFToMNG &) = delete;

  // The show ranges: false without memory for them.
  [[nodiscard]] bool AllocateRanges();

  MgErr GraphicControl(int32 disposal, bool userInput, bool transparent, int32 delay, int32 transparentIndex,
                       int32 frame) override;
  MgErr ImageDescriptor(int32 separator, int32 position, int32 width, int32 height, bool localTable, bool interlaced,
                        bool sorted, int32 localBits, int32 frame) override;
  MgErr ImageDataStart(int32 minCodeSize, int32 frame) override { return SetCodeSize(minCodeSize, frame); }
  MgErr LocalColourTable(const uInt8 *rgb, int32 bits, int32 frame) override;
  MgErr ImageDataBlock(const uInt8 *bytes, int32 count, int32 blockNumber) override;
  MgErr ImageDataEnd(int32 frame) override;
  MgErr LogicalScreen(int32 width, int32 height, bool globalTable, bool sorted, int32 colourResolution,
                      int32 globalBits, int32 backgroundIndex, int32 pixelAspect) override;
  MgErr GlobalColourTable(const uInt8 *rgb, int32 count) override;
  MgErr Comment(UHandle, int32, int32) override { return 0; }
  MgErr Application(const uInt8 *, UHandle, int32, int32) override { return 0; }
  MgErr Version(const char *version) override { return CheckVersion(version); }
  MgErr EndOfStream() override { return EndStream(); }
  MgErr PlainText(int32 gridPosition, int32 gridWidth, int32 gridHeight, int32 cellWidth, int32 cellHeight,
                  int32 foreground, int32 background, UHandle text, int32 size, int32 frame) override;

  // 0 for "87a" and "89a", 42 otherwise.
  static MgErr CheckVersion(const char *version);
  // The handle, which the caller then owns (null when none was made or it
  // was released on a failure).
  mng_handle Take();

 private:
  MgErr SetCodeSize(int32 codeSize, int32 frame);
  // MEND, then the stream written to the temporary file and read back.
  MgErr EndStream();
  MgErr BeginFrame(int32 position, int32 width, int32 height, bool localTable, bool interlaced, int32 localBits,
                   int32 frame);
  MgErr EndFrame(int32 frame);
  MgErr SetTransChunkForMNG();
  // Logs the chunk or call that failed, releases the handle: 42.
  MgErr Abort(const char *what, int32 err);
  void FreeFrame();

  GIFLZWDecoder *decoder_ = nullptr;
  mng_handle handle_ = nullptr;
  bool anyTransparent_;
  int32 frameCount_;
  int32 screenWidth_ = 0, screenHeight_ = 0, backgroundIndex_ = 0, colourResolution_ = 0, pixelAspect_ = 0;
  int32 globalBits_ = 0, globalCount_ = 0;
  uInt8 globalPalette_[256][3] = {};
  int32 localCount_ = 0;
  uInt8 localPalette_[256][3] = {};
  int32 codeSize_ = 0;
  int32 frameBits_ = 0, pngBitDepth_ = 0;
  // The frame's place and size (GIF sizes reach 65,535, past a Rect's).
  int32 frameTop_ = 0, frameLeft_ = 0, frameWidth_ = 0, frameHeight_ = 0;
  uInt8 *frameBuffer_ = nullptr;
  uInt32 frameBufferSize_ = 0;
  int32 disposal_ = 0, previousDisposal_ = 0, transparentIndex_ = -1, delay_ = 0;
  bool interlaced_ = false;
  // A frame's IHDR is written and its IEND not yet: a file broken inside
  // the frame ends it with what was decoded.
  bool frameOpen_ = false;
  int32 lastFrameId_ = 0;
  uInt16 *showFirst_ = nullptr, *showLast_ = nullptr;
  int32 showCount_ = 0;
  bool newRange_ = true;
};

// Converts the GIF file at path into a new MNG image object (*out): 0;
// the reader's error; 2 without memory; 42 for a chunk the stream refused
// or a stream that could not be written and read back.
[[nodiscard]] MgErr IGIFFileToMNGImage(Path path, MNGImageObj **out);
