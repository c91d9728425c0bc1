/*
 * Decodes GIF frames along two independent paths so that tests can compare the pixel indices.
 * DecodeFrame feeds raw LZW data straight to the engine's decoder, while GIFTest::Parse writes a
 * whole file, lets GIFContext read it and drives a RecordingSink through its callbacks. The sink
 * carries state from one callback to the next: the screen sets the global depth, the image
 * descriptor the frame's shape, and start, blocks and end run one decoder over one buffer.
 * DecodeWithLibgif reads the same bytes from memory through libgif.
 */
#include "tests/draw/gif_fixture.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/locale/codepage.h"
#include "tests/draw/jpeg_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "zr/files.h"
#include "zr/memory.h"

namespace gif_fixture {

// Pixels are packed from the most significant bit down. At depth 2 the buffer 10 00 B0 00 (hex)
// for 2 x 2 has rows of 2 bytes: 0x10 gives 0 and 1, 0xB0 gives 2 and 3, and the padding bytes are
// skipped.
Bytes Unpack(const Bytes &buffer, int width, int height, int depth) {
  uInt32 unpadded = 0, padded = 0;
  int32 rounded = depth;
  GIFRowBytes(uInt32(width), &rounded, &unpadded, &padded);
  Bytes indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t bit = size_t(x) * size_t(rounded);
      const uint8_t byte = buffer[size_t(y) * padded + bit / 8];
      // The shift brings the pixel to the low bits: at depth 2, x = 1 starts at bit 2, so the
      // shift is 8 - 2 - 2 = 4. Depths 1, 2, 4 and 8 divide a byte evenly, so no pixel straddles
      // two.
      indices.push_back(uint8_t((byte >> (8 - rounded - int(bit % 8))) & ((1 << rounded) - 1)));
    }
  }
  return indices;
}

// blockSize must be above 0, or the loop would never advance. A refused buffer size leaves setup
// at -1; a decode error still fills buffer and indices, so that what was decoded before it can be
// checked.
Decoded DecodeFrame(const Bytes &lzw, int minCodeSize, int width, int height, bool interlaced, int depth,
                    int blockSize) {
  Decoded out;
  uInt32 size = 0;
  if (GIFFrameBufferSize(uInt32(width), uInt32(height), depth, &size) != kErrNone) return out;
  Bytes buffer(size, 0);
  // The guard is added before Setup takes the buffer's address, since growing the vector may move
  // it.
  buffer.resize(size + kGuard, kGuardByte);
  GIFLZWDecoder decoder;
  out.setup = decoder.Setup(minCodeSize, buffer.data(), uInt32(width), uInt32(height), interlaced, depth, 0);
  if (out.setup != kErrNone) return out;
  out.depth = decoder.OutputDepth();
  // Stops at the first error. Three bytes with blockSize 2 go in as 2 and then 1.
  for (size_t at = 0; at < lzw.size() && out.decode == kErrNone; at += size_t(blockSize)) {
    const size_t n = std::min(size_t(blockSize), lzw.size() - at);
    out.decode = decoder.Decode(lzw.data() + at, int32(n));
  }
  decoder.Finish();
  out.guardIntact = std::all_of(buffer.begin() + long(size), buffer.end(), [](uint8_t b) { return b == kGuardByte; });
  buffer.resize(size);
  out.buffer = buffer;
  out.indices = Unpack(buffer, width, height, out.depth);
  return out;
}

// Callbacks call this last, after recording and doing their work, so the call that is made to fail
// still appears in calls.
MgErr RecordingSink::Answer(int slot) { return slot == failSlot ? failWith : kErrNone; }

MgErr RecordingSink::GraphicControl(int32 disposal, bool userInput, bool transparent, int32 delay,
                                    int32 transparentIndex, int32 frame) {
  Add("0 control " + std::to_string(disposal) + " " + std::to_string(userInput) + " " + std::to_string(transparent) +
      " " + std::to_string(delay) + " " + std::to_string(transparentIndex) + " frame " + std::to_string(frame));
  return Answer(0);
}

MgErr RecordingSink::ImageDescriptor(int32 separator, int32 position, int32 width, int32 height, bool localTable,
                                     bool interlaced, bool sorted, int32 localBits, int32 frame) {
  // The line starts with the slot number. position holds the top in its low 16 bits and the left
  // in its high 16: left 1, top 2 is 0x00010002, printed "v2 h1". The unsigned cast keeps a left
  // of 32768 or more from coming out negative.
  Add("1 image " + std::to_string(separator) + " v" + std::to_string(position & 0xFFFF) + " h" +
      std::to_string(uInt32(position) >> 16) + " " + std::to_string(width) + "x" + std::to_string(height) + " local " +
      std::to_string(localTable) + " interlaced " + std::to_string(interlaced) + " sorted " + std::to_string(sorted) +
      " bits " + std::to_string(localBits) + " frame " + std::to_string(frame));
  width_ = width;
  height_ = height;
  interlaced_ = interlaced;
  hasLocal_ = localTable;
  // localBits counts only with a local table: the reader can pass 1 here for a frame without one,
  // whose depth is then that of the global table.
  frameBits_ = localTable ? localBits : globalBits_;
  return Answer(1);
}

MgErr RecordingSink::ImageDataStart(int32 minCodeSize, int32 frame) {
  Add("2 start " + std::to_string(minCodeSize) + " frame " + std::to_string(frame));
  // Drops a decoder left by a frame that never reached ImageDataEnd.
  delete decoder_;
  decoder_ = new GIFLZWDecoder;
  uInt32 size = 0;
  // A refusal stays in frameErr_ and is not returned, so the reader goes on while this frame's
  // set-up and decoding are skipped.
  frameErr_ = GIFFrameBufferSize(uInt32(width_), uInt32(height_), frameBits_, &size);
  // The decoder writes through this address until ImageDataEnd, so buffer_ must not be resized
  // before then.
  buffer_.assign(size, 0);
  if (frameErr_ == kErrNone)
    frameErr_ = decoder_->Setup(minCodeSize, buffer_.data(), uInt32(width_), uInt32(height_), interlaced_,
                                frameBits_ ? frameBits_ : 8, 0);
  return Answer(2);
}

MgErr RecordingSink::LocalColourTable(const uInt8 *rgb, int32 bits, int32 frame) {
  Add("3 local " + std::to_string(bits) + " first " + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," +
      std::to_string(rgb[2]) + " frame " + std::to_string(frame));
  return Answer(3);
}

MgErr RecordingSink::ImageDataBlock(const uInt8 *bytes, int32 count, int32 blockNumber) {
  Add("4 data " + std::to_string(count) + " block " + std::to_string(blockNumber));
  // The first error sticks: later blocks are still recorded but no longer decoded.
  if (decoder_ && frameErr_ == kErrNone) frameErr_ = decoder_->Decode(bytes, count);
  return Answer(4);
}

MgErr RecordingSink::ImageDataEnd(int32 frame) {
  Add("5 end frame " + std::to_string(frame));
  if (decoder_) {
    const int depth = decoder_->OutputDepth();
    if (frameErr_ == kErrNone) decoder_->Finish();
    // Both vectors grow together, so one index serves both. A failed frame is stored empty, as is
    // a zero-sized one; frameResults tells them apart.
    frames.push_back(frameErr_ == kErrNone ? Unpack(buffer_, width_, height_, depth) : Bytes());
    frameResults.push_back(frameErr_);
    delete decoder_;
    decoder_ = nullptr;
  }
  return Answer(5);
}

MgErr RecordingSink::LogicalScreen(int32 width, int32 height, bool globalTable, bool sorted, int32 colourResolution,
                                   int32 globalBits, int32 backgroundIndex, int32 pixelAspect) {
  Add("6 screen " + std::to_string(width) + "x" + std::to_string(height) + " global " + std::to_string(globalTable) +
      " sorted " + std::to_string(sorted) + " resolution " + std::to_string(colourResolution) + " bits " +
      std::to_string(globalBits) + " background " + std::to_string(backgroundIndex) + " aspect " +
      std::to_string(pixelAspect));
  // Must be set before the first image descriptor, which falls back on it; 0 stands for no global
  // table.
  globalBits_ = globalTable ? globalBits : 0;
  return Answer(6);
}

MgErr RecordingSink::GlobalColourTable(const uInt8 *rgb, int32 count) {
  // count is in bytes, three to a colour: a table of four colours prints 12.
  Add("7 global " + std::to_string(count) + " first " + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," +
      std::to_string(rgb[2]));
  return Answer(7);
}

MgErr RecordingSink::Comment(UHandle text, int32 size, int32 frame) {
  Add("8 comment \"" + std::string(reinterpret_cast<const char *>(*text), size_t(size)) + "\" frame " +
      std::to_string(frame));
  return Answer(8);
}

MgErr RecordingSink::Application(const uInt8 *identifier, UHandle data, int32 size, int32 frame) {
  // The identifier is taken as exactly 11 bytes, without relying on a terminator; the data is read
  // only when size is not 0.
  Add("9 application " + std::string(reinterpret_cast<const char *>(identifier), 11) + " " + std::to_string(size) +
      (size ? " first " + std::to_string((*data)[0]) : std::string()) + " frame " + std::to_string(frame));
  return Answer(9);
}

MgErr RecordingSink::Version(const char *version) {
  Add(std::string("10 version ") + version);
  return Answer(10);
}

MgErr RecordingSink::EndOfStream() {
  Add("11 end");
  // Frees the decoder of a frame whose data ended without ImageDataEnd; that frame adds nothing to
  // frames.
  delete decoder_;
  decoder_ = nullptr;
  return Answer(11);
}

MgErr RecordingSink::PlainText(int32 gridPosition, int32 gridWidth, int32 gridHeight, int32 cellWidth, int32 cellHeight,
                               int32 foreground, int32 background, UHandle text, int32 size, int32 frame) {
  Add("12 text v" + std::to_string(gridPosition & 0xFFFF) + " h" + std::to_string(uInt32(gridPosition) >> 16) + " " +
      std::to_string(gridWidth) + "x" + std::to_string(gridHeight) + " cell " + std::to_string(cellWidth) + "x" +
      std::to_string(cellHeight) + " colours " + std::to_string(foreground) + "/" + std::to_string(background) + " \"" +
      std::string(reinterpret_cast<const char *>(*text), size_t(size)) + "\" frame " + std::to_string(frame));
  return Answer(12);
}

namespace {
struct OracleInput {
  const Bytes *bytes;
  size_t at;
};
int OracleRead(GifFileType *gif, GifByteType *to, int count) {
  auto *input = static_cast<OracleInput *>(gif->UserData);
  // at never passes the size, so the subtraction cannot wrap. At the end a short count, finally 0,
  // tells libgif that the input has run out.
  const size_t n = std::min(size_t(count), input->bytes->size() - input->at);
  std::memcpy(to, input->bytes->data() + input->at, n);
  input->at += n;
  return int(n);
}
}  // namespace

OracleFrames DecodeWithLibgif(const Bytes &file) {
  OracleFrames out;
  OracleInput input{&file, 0};
  int error = 0;
  GifFileType *gif = DGifOpen(&input, OracleRead, &error);
  if (!gif) return out;
  if (DGifSlurp(gif) == GIF_OK) {
    out.ok = true;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage &image = gif->SavedImages[i];
      const size_t n = size_t(image.ImageDesc.Width) * size_t(image.ImageDesc.Height);
      // RasterBits holds one byte per pixel and is freed by DGifCloseFile, so each frame is copied
      // out first.
      out.frames.emplace_back(image.RasterBits, image.RasterBits + n);
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

void GIFTest::SetUp() {
  EnsureManagerCore();
  ASSERT_TRUE(platform::CodePageSelect("CP1252"));
  FResetVolumeTable();
  folder_ = MakeTempFolder();
  ASSERT_FALSE(folder_.empty());
}

void GIFTest::TearDown() { FResetVolumeTable(); }

// The counter gives f0.gif, f1.gif and so on, so a test that parses in a loop does not overwrite
// its earlier files. The stream closes on return, which flushes the bytes before the caller opens
// the file.
std::string GIFTest::WriteTemp(const Bytes &bytes) {
  const std::string file = folder_ + "/f" + std::to_string(files_++) + ".gif";
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

// The sink only appends, so each call needs a fresh Parsed. failSlot 4, for example, makes every
// ImageDataBlock answer failWith.
void GIFTest::Parse(const Bytes &bytes, Parsed *parsed, int failSlot, MgErr failWith) {
  jpeg_fixture::OwnedPath path(WriteTemp(bytes));
  parsed->sink.failSlot = failSlot;
  parsed->sink.failWith = failWith;
  GIFContext context(path);
  parsed->result = context.Parse(parsed->sink);
}

}  // namespace gif_fixture
