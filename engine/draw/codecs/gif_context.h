// The GIF reader: walks the block grammar of a GIF file (87a or 89a) and
// calls a sink once per syntactic element, in file order. It interprets
// nothing: colours, frames, disposal and timing are the sink's business.
//
// A sink's results: those of the logical screen, the global colour table
// and the version end parsing; those of a frame's calls and of a plain
// text fail the block (and so end parsing); those of the comment,
// application and end-of-stream calls are not looked at, but for the end
// of stream's, which becomes the result of a parse that otherwise
// succeeded.
#pragma once

#include "draw/codecs/gif_stream.h"
#include "zr/path.h"
#include "zr/types.h"

// The sink's operations, in the order of their table slots. frame is the
// count of frames read so far when the call is made. Table-bits arguments
// are the 3-bit size field plus one: a table of b bits holds 2^b colours
// of 3 bytes (R, G, B).
class GIFSink {
 public:
  virtual ~GIFSink() = default;
  // 0
  virtual MgErr GraphicControl(int32 disposal, bool userInput, bool transparent, int32 delay, int32 transparentIndex,
                               int32 frame) = 0;
  // 1: position is the packed point {v = top, h = left}.
  virtual MgErr ImageDescriptor(int32 separator, int32 position, int32 width, int32 height, bool localTable,
                                bool interlaced, bool sorted, int32 localBits, int32 frame) = 0;
  // 2
  virtual MgErr ImageDataStart(int32 minCodeSize, int32 frame) = 0;
  // 3: 2^bits colours.
  virtual MgErr LocalColourTable(const uInt8 *rgb, int32 bits, int32 frame) = 0;
  // 4: one data sub-block; blockNumber counts a frame's sub-blocks from 0.
  virtual MgErr ImageDataBlock(const uInt8 *bytes, int32 count, int32 blockNumber) = 0;
  // 5
  virtual MgErr ImageDataEnd(int32 frame) = 0;
  // 6
  virtual MgErr LogicalScreen(int32 width, int32 height, bool globalTable, bool sorted, int32 colourResolution,
                              int32 globalBits, int32 backgroundIndex, int32 pixelAspect) = 0;
  // 7: count bytes of colours.
  virtual MgErr GlobalColourTable(const uInt8 *rgb, int32 count) = 0;
  // 8: the text's sub-blocks joined (size bytes of the handle).
  virtual MgErr Comment(UHandle text, int32 size, int32 frame) = 0;
  // 9: identifier and authentication code (11 bytes), the data's
  // sub-blocks joined.
  virtual MgErr Application(const uInt8 *identifier, UHandle data, int32 size, int32 frame) = 0;
  // 10: "87a" or "89a", NUL-terminated.
  virtual MgErr Version(const char *version) = 0;
  // 11
  virtual MgErr EndOfStream() = 0;
  // 12: gridPosition is the packed point {v = top, h = left}.
  virtual MgErr PlainText(int32 gridPosition, int32 gridWidth, int32 gridHeight, int32 cellWidth, int32 cellHeight,
                          int32 foreground, int32 background, UHandle text, int32 size, int32 frame) = 0;
};

class GIFContext {
 public:
  // Opens the stream over the file at path (a file that cannot be opened
  // leaves the stream closed, and parsing fails with 1).
  explicit GIFContext(Path path);
  ~GIFContext() = default;
  GIFContext(const GIFContext &) = delete;
  GIFContext &operator=(const GIFContext &) = delete;

  // Reads the whole file, calling the sink: 0 on success; 1 for a file
  // that is no GIF 87a or 89a; a broken block's error when no frame came
  // before it (a broken block after a complete frame ends the file
  // successfully).
  [[nodiscard]] MgErr Parse(GIFSink &sink);
  int32 FrameIndex() const { return frame_; }
  bool IsOpen() const { return stream_.IsOpen(); }

 private:
  [[nodiscard]] MgErr ParseBlock(GIFSink &sink);
  [[nodiscard]] MgErr ParseExtension(GIFSink &sink);
  [[nodiscard]] MgErr ParseImage(GIFSink &sink);
  [[nodiscard]] MgErr ReadColourTable(int32 bits);
  // Joins the sub-blocks that follow into *handle (made or grown as
  // needed); *size receives their total.
  [[nodiscard]] MgErr GatherSubBlocks(UHandle *handle, int32 *size);

  GIFStream stream_;
  uInt8 block_[256] = {};
  uInt8 table_[3 * 256] = {};
  int32 frame_ = 0;
};
