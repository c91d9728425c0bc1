// Tests of the GIF reader: files written by the test-support GIF writer
// (or by hand) into a private folder, a sink that records every call and
// decodes each frame with the engine's LZW decoder, and libgif as the
// oracle that decodes the same files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "draw/codecs/gif_context.h"
#include "draw/codecs/gif_lzw_decoder.h"
#include "tests/support/gif_writer.h"

namespace gif_fixture {

using Bytes = std::vector<uint8_t>;

// The indices of a frame buffer of width x height pixels at depth (1, 2,
// 4 or 8), rows as GIFRowBytes pads them, top row first.
Bytes Unpack(const Bytes &buffer, int width, int height, int depth);

// Runs the decoder over one frame's LZW data, fed in sub-blocks of
// blockSize bytes, into a buffer sized by GIFFrameBufferSize (plus a
// guard of kGuard bytes, which must stay untouched).
constexpr uint8_t kGuardByte = 0xA5;
constexpr size_t kGuard = 64;
struct Decoded {
  MgErr setup = -1;
  MgErr decode = 0;
  int depth = 0;
  Bytes buffer;  // the frame buffer, without the guard
  bool guardIntact = true;
  Bytes indices;  // Unpack of the buffer
};
Decoded DecodeFrame(const Bytes &lzw, int minCodeSize, int width, int height, bool interlaced, int depth,
                    int blockSize = 255);

// Every call of the sink as a line of text ("slot N: ..."), and each
// frame's indices, decoded by GIFLZWDecoder at the depth of the frame's
// table.
class RecordingSink : public GIFSink {
 public:
  MgErr GraphicControl(int32 disposal, bool userInput, bool transparent, int32 delay, int32 transparentIndex,
                       int32 frame) override;
  MgErr ImageDescriptor(int32 separator, int32 position, int32 width, int32 height, bool localTable, bool interlaced,
                        bool sorted, int32 localBits, int32 frame) override;
  MgErr ImageDataStart(int32 minCodeSize, int32 frame) override;
  MgErr LocalColourTable(const uInt8 *rgb, int32 bits, int32 frame) override;
  MgErr ImageDataBlock(const uInt8 *bytes, int32 count, int32 blockNumber) override;
  MgErr ImageDataEnd(int32 frame) override;
  MgErr LogicalScreen(int32 width, int32 height, bool globalTable, bool sorted, int32 colourResolution,
                      int32 globalBits, int32 backgroundIndex, int32 pixelAspect) override;
  MgErr GlobalColourTable(const uInt8 *rgb, int32 count) override;
  MgErr Comment(UHandle text, int32 size, int32 frame) override;
  MgErr Application(const uInt8 *identifier, UHandle data, int32 size, int32 frame) override;
  MgErr Version(const char *version) override;
  MgErr EndOfStream() override;
  MgErr PlainText(int32 gridPosition, int32 gridWidth, int32 gridHeight, int32 cellWidth, int32 cellHeight,
                  int32 foreground, int32 background, UHandle text, int32 size, int32 frame) override;

  std::vector<std::string> calls;
  std::vector<Bytes> frames;        // indices, top row first
  std::vector<MgErr> frameResults;  // the decoder's set-up or first decode error of each frame
  // A slot whose call answers this error (-1: none).
  int failSlot = -1;
  MgErr failWith = 0;

 private:
  MgErr Answer(int slot);
  void Add(const std::string &line) { calls.push_back(line); }

  int globalBits_ = 0;
  int frameBits_ = 0, width_ = 0, height_ = 0;
  bool interlaced_ = false;
  bool hasLocal_ = false;
  Bytes buffer_;
  GIFLZWDecoder *decoder_ = nullptr;
  MgErr frameErr_ = 0;
};

// A parse of bytes written to a file: the result and the sink's record.
struct Parsed {
  MgErr result = -1;
  RecordingSink sink;
};

// Frames of a file as libgif decodes it (indices, top row first, each
// width x height of its image descriptor); ok is false when libgif
// refuses the file.
struct OracleFrames {
  bool ok = false;
  std::vector<Bytes> frames;
};
OracleFrames DecodeWithLibgif(const Bytes &file);

class GIFTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes bytes to a new file of the test folder and parses it.
  void Parse(const Bytes &bytes, Parsed *parsed, int failSlot = -1, MgErr failWith = 0);
  std::string WriteTemp(const Bytes &bytes);

  std::string folder_;
  int files_ = 0;
};

}  // namespace gif_fixture
