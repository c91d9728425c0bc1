// The GIF block grammar.
//
//   file      = "GIF" version screen [global table] { block } ";"
//   block     = extension | [graphic control] image
//   extension = "!" label (plain text | comment | application)
//   image     = "," descriptor [local table] code-size { sub-block } 0
//
// A sub-block is a size byte and that many bytes; a size of 0 ends a run
// of them. Multi-byte numbers are little-endian.
#include "draw/codecs/gif_context.h"

#include <cstring>

#include "zr/errors.h"
#include "zr/memory.h"

namespace {
constexpr uInt8 kGifTrailer = 0x3B;
constexpr uInt8 kGifExtension = 0x21;
constexpr uInt8 kGifImageSeparator = 0x2C;
constexpr uInt8 kGifGraphicControl = 0xF9;
constexpr uInt8 kGifPlainText = 0x01;
constexpr uInt8 kGifComment = 0xFE;
constexpr uInt8 kGifApplication = 0xFF;

// {v = top, h = left} packed with v in the low half.
int32 GifPackedPoint(uInt16 top, uInt16 left) { return int32(uInt32(left) << 16 | uInt32(top)); }

// A handle of the gathered sub-blocks, disposed of when the block is done.
class GifBlockText {
 public:
  GifBlockText() = default;
  // Also frees a handle that GatherSubBlocks allocated before a read failed. The sink sees the
  // handle only during its call and must copy what it wants to keep.
  ~GifBlockText() {
    if (handle) DSDisposeHandle(handle);
  }
  GifBlockText(const GifBlockText &) = delete;
  GifBlockText &operator=(const GifBlockText &) = delete;
  UHandle handle = nullptr;
  int32 size = 0;
};
}  // namespace

GIFContext::GIFContext(Path path) {
  // A failure leaves the stream closed; every read then fails with 1.
  (void)stream_.Open(path);
}

// Walks the file once and reports each part to the sink in file order; an error from the sink
// stops the walk, except for comments and application blocks. The frame count and stream position
// are reset first, so Parse can be called again on the same context.
MgErr GIFContext::Parse(GIFSink &sink) {
  if (!stream_.IsOpen()) return kErrArg;
  frame_ = 0;
  if (stream_.Seek(0) != kErrNone) return kErrArg;
  // The seventh byte stays 0, so header + 3 is a NUL-terminated version text for the sink.
  char header[7] = {};
  if (stream_.Read(header, 6) != kErrNone || std::memcmp(header, "GIF", 3) != 0) return kErrArg;
  if (std::memcmp(header + 3, "87a", 3) != 0 && std::memcmp(header + 3, "89a", 3) != 0) return kErrArg;
  MgErr err = sink.Version(header + 3);
  if (err != kErrNone) return err;

  uInt16 width = 0, height = 0;
  uInt8 screen[3] = {};
  if ((err = stream_.ReadU16(&width)) != kErrNone || (err = stream_.ReadU16(&height)) != kErrNone ||
      (err = stream_.Read(screen, 3)) != kErrNone)
    return err;
  // The packed byte holds flags and sizes stored less one. 0xF7, for example, means a global
  // table, a clear 0x08 flag, 8 bits of colour resolution and 8 table bits, so 256 colours.
  const bool globalTable = screen[0] & 0x80;
  const int32 globalBits = (screen[0] & 0x07) + 1;
  err = sink.LogicalScreen(width, height, globalTable, (screen[0] & 0x08) != 0, ((screen[0] >> 4) & 0x07) + 1,
                           globalBits, screen[1], screen[2]);
  if (err != kErrNone) return err;
  if (globalTable) {
    if (ReadColourTable(globalBits) != kErrNone) return kErrArg;
    // table_ is also the buffer for local tables, so the sink must copy the colours before the
    // next table overwrites them.
    err = sink.GlobalColourTable(table_, 3 << globalBits);
    if (err != kErrNone) return err;
  }

  err = kErrNone;
  // Peek steps past the byte when it matches, which is why the parsers below read on with the byte
  // after it. A file that ends without a trailer leaves the loop through the error of ParseBlock.
  while (!stream_.Peek(kGifTrailer)) {
    err = ParseBlock(sink);
    if (err != kErrNone) break;
  }
  // Once a frame is complete, a later error is dropped and the frames so far count as a success.
  // EndOfStream is called either way, and its own error is returned only if no other is.
  MgErr result = err != kErrNone && frame_ == 0 ? err : kErrNone;
  const MgErr end = sink.EndOfStream();
  if (result == kErrNone) result = end;
  return result;
}

// Each of the 2^bits colours takes 3 bytes. The callers pass 1 to 8 bits, so table_ must have room
// for 768 bytes.
MgErr GIFContext::ReadColourTable(int32 bits) { return stream_.Read(table_, 3 << bits); }

// Whatever does not start an extension is tried as an image, and ParseImage refuses it if the
// separator is absent. Stray bytes therefore end the parse and are not skipped.
MgErr GIFContext::ParseBlock(GIFSink &sink) {
  if (stream_.Peek(kGifExtension)) return ParseExtension(sink);
  return ParseImage(sink);
}

MgErr GIFContext::ParseExtension(GIFSink &sink) {
  uInt8 label = 0;
  MgErr err = stream_.ReadByte(&label);
  if (err != kErrNone) return err;
  switch (label) {
    case kGifGraphicControl: {
      uInt8 size = 0, packed = 0, transparentIndex = 0, terminator = 0;
      uInt16 delay = 0;
      if ((err = stream_.ReadByte(&size)) != kErrNone) return err;
      // The four bytes are the packed flags, the 16-bit delay and the transparent index.
      if (size != 4) return kErrArg;
      if ((err = stream_.ReadByte(&packed)) != kErrNone || (err = stream_.ReadU16(&delay)) != kErrNone ||
          (err = stream_.ReadByte(&transparentIndex)) != kErrNone || (err = stream_.ReadByte(&terminator)) != kErrNone)
        return err;
      // A packed byte of 0x09 gives disposal method 2, no user input and a transparent colour.
      // frame_ is still the number of the image to come, as ParseImage raises it only at its end.
      err = sink.GraphicControl((packed >> 2) & 0x07, (packed & 0x02) != 0, (packed & 0x01) != 0, delay,
                                transparentIndex, frame_);
      if (err != kErrNone) return err;
      // The control belongs to the image that follows it directly.
      return ParseImage(sink);
    }
    case kGifPlainText: {
      const int32 at = stream_.Position();
      uInt8 size = 0;
      if ((err = stream_.ReadByte(&size)) != kErrNone) return err;
      // Twelve bytes are the four 16-bit numbers and the four single bytes read next.
      if (size != 12) {
        (void)stream_.Seek(at);
        return kErrArg;
      }
      uInt16 left = 0, top = 0, gridWidth = 0, gridHeight = 0;
      uInt8 cells[4] = {};
      if ((err = stream_.ReadU16(&left)) != kErrNone || (err = stream_.ReadU16(&top)) != kErrNone ||
          (err = stream_.ReadU16(&gridWidth)) != kErrNone || (err = stream_.ReadU16(&gridHeight)) != kErrNone ||
          (err = stream_.Read(cells, 4)) != kErrNone)
        return err;
      GifBlockText text;
      if ((err = GatherSubBlocks(&text.handle, &text.size)) != kErrNone) return err;
      err = sink.PlainText(GifPackedPoint(top, left), gridWidth, gridHeight, cells[0], cells[1], cells[2], cells[3],
                           text.handle, text.size, frame_);
      // Plain text counts as a frame of its own, but only when the sink accepts it.
      if (err == kErrNone) ++frame_;
      return err;
    }
    // The sink's answer is ignored for comments and application data, so a sink that refuses them
    // does not stop the images that follow. Read errors still do.
    case kGifComment: {
      GifBlockText text;
      if ((err = GatherSubBlocks(&text.handle, &text.size)) != kErrNone) return err;
      (void)sink.Comment(text.handle, text.size, frame_);
      return kErrNone;
    }
    case kGifApplication: {
      uInt8 size = 0, identifier[11] = {};
      if ((err = stream_.ReadByte(&size)) != kErrNone || (err = stream_.Read(identifier, 11)) != kErrNone) return err;
      GifBlockText data;
      if ((err = GatherSubBlocks(&data.handle, &data.size)) != kErrNone) return err;
      (void)sink.Application(identifier, data.handle, data.size, frame_);
      return kErrNone;
    }
    // An unknown label ends the parse, though Parse still reports success if a frame came before
    // it.
    default: return kErrArg;
  }
}

// Reports the descriptor, an optional local table and then the still compressed data, one
// sub-block at a time. Decoding is left to the sink.
MgErr GIFContext::ParseImage(GIFSink &sink) {
  if (!stream_.Peek(kGifImageSeparator)) return kErrArg;
  uInt16 left = 0, top = 0, width = 0, height = 0;
  uInt8 packed = 0;
  MgErr err;
  if ((err = stream_.ReadU16(&left)) != kErrNone || (err = stream_.ReadU16(&top)) != kErrNone ||
      (err = stream_.ReadU16(&width)) != kErrNone || (err = stream_.ReadU16(&height)) != kErrNone ||
      (err = stream_.ReadByte(&packed)) != kErrNone)
    return err;
  const bool localTable = packed & 0x80;
  const int32 localBits = (packed & 0x07) + 1;
  err = sink.ImageDescriptor(kGifImageSeparator, GifPackedPoint(top, left), width, height, localTable,
                             (packed & 0x40) != 0, (packed & 0x20) != 0, localBits, frame_);
  if (err != kErrNone) return err;
  if (localTable) {
    if ((err = ReadColourTable(localBits)) != kErrNone) return err;
    if ((err = sink.LocalColourTable(table_, localBits, frame_)) != kErrNone) return err;
  }

  uInt8 minCodeSize = 0;
  if ((err = stream_.ReadByte(&minCodeSize)) != kErrNone) return err;
  if ((err = sink.ImageDataStart(minCodeSize, frame_)) != kErrNone) return err;
  MgErr dataErr = kErrNone;
  // number restarts at 0 for each image, so the sink can tell its first sub-block. A size is one
  // byte, so block_ must hold 255 bytes.
  for (int32 number = 0;; ++number) {
    uInt8 size = 0;
    MgErr readErr = stream_.ReadByte(&size);
    if (readErr == kErrNone && size == 0) break;
    if (readErr == kErrNone) readErr = stream_.Read(block_, size);
    if (readErr != kErrNone) {
      // Data cut short after its first sub-block still makes a frame.
      if (number == 0) dataErr = readErr;
      break;
    }
    // An error from the sink returns at once, without ImageDataEnd; a read error does not, and
    // reaches that call below.
    if ((err = sink.ImageDataBlock(block_, size, number)) != kErrNone) return err;
  }
  err = sink.ImageDataEnd(frame_);
  if (dataErr != kErrNone) return dataErr;
  if (err != kErrNone) return err;
  // Raised last, so all the sink calls for one image carry the same number and a failed image is
  // not counted.
  ++frame_;
  return kErrNone;
}

// Joins a run of sub-blocks into one handle without their size bytes: 3 a b c 2 d e 0 gives the
// five bytes a b c d e. On success the stream stands after the closing 0. A handle passed in is
// reused, and one made here belongs to the caller even if a later read fails.
MgErr GIFContext::GatherSubBlocks(UHandle *handle, int32 *size) {
  *size = 0;
  const int32 start = stream_.Position();
  int32 total = 0;
  MgErr err;
  // First the sizes, skipping the bytes; the total is never more than the
  // file holds.
  for (;;) {
    uInt8 length = 0;
    if ((err = stream_.ReadByte(&length)) != kErrNone) return err;
    if (length == 0) break;
    if ((err = stream_.Seek(stream_.Position() + length)) != kErrNone) return err;
    total += length;
  }
  // The second pass reads the same sizes again, so it fills exactly the total counted in the
  // first.
  if ((err = stream_.Seek(start)) != kErrNone) return err;
  *size = total;
  if (!*handle) {
    *handle = DSNewHandle(size_t(total));
    if (!*handle) return kErrMemFull;
  } else if (DSGetHandleSize(*handle) < total) {
    if ((err = DSSetHandleSize(*handle, total)) != kErrNone) return err;
  }
  for (int32 at = 0;;) {
    uInt8 length = 0;
    if ((err = stream_.ReadByte(&length)) != kErrNone) return err;
    if (length == 0) break;
    if ((err = stream_.Read(**handle + at, length)) != kErrNone) return err;
    at += length;
  }
  return kErrNone;
}
