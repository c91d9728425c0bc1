// GIF files written straight from the format, with an LZW encoder of our
// own, for the GIF reader's tests and benchmarks. Every choice a decoder
// must cope with is an option: clear codes at the start, every so many
// codes or never (a full table is then kept without a clear code),
// interlaced frames, global and local tables, graphic controls with
// transparency, plain text, comments, application blocks and either
// version.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gif_writer {

using Bytes = std::vector<uint8_t>;

// How the LZW encoder writes a frame's data.
struct LzwOptions {
  bool clearFirst = true;  // a clear code before the first code
  // When the 4,096-entry table is full: a clear code and a fresh table,
  // or (false) go on with 12-bit codes and no new entries.
  bool clearWhenFull = true;
  int clearEvery = 0;   // also a clear code after this many codes (0: never)
  bool endCode = true;  // an end code after the last code
};

// The LZW code stream of indices (each below 2^minCodeSize, minCodeSize
// 2 to 8), packed least significant bit first, without sub-blocks.
Bytes LzwEncode(const Bytes &indices, int minCodeSize, const LzwOptions &options = {});
// Codes {code, bits} packed least significant bit first, as a hand-made
// code stream.
Bytes PackCodes(const std::vector<std::pair<int, int>> &codes);
// The stream cut into sub-blocks of at most blockSize bytes, ended by a
// sub-block of size 0.
Bytes SubBlocks(const Bytes &data, int blockSize = 255);

struct GraphicControl {
  int disposal = 0;
  bool userInput = false;
  bool transparent = false;
  uint16_t delay = 0;  // 1/100 s
  uint8_t transparentIndex = 0;
};

struct Frame {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  Bytes indices;     // width x height, top row first as shown
  Bytes localTable;  // R, G, B triples, 2 to 256 of them, a power of two; empty:
                     // none
  bool interlaced = false;
  bool sorted = false;
  int minCodeSize = 0;  // 0: from the table's bits (at least 2)
  bool hasControl = false;
  GraphicControl control;
  LzwOptions lzw;
  int blockSize = 255;
};

struct PlainText {
  uint16_t left = 0, top = 0, gridWidth = 0, gridHeight = 0;
  uint8_t cellWidth = 0, cellHeight = 0, foreground = 0, background = 0;
  std::string text;
};

// One block of the file, in order.
struct Block {
  enum Kind { kFrame, kPlainText, kComment, kApplication, kRaw } kind = kFrame;
  Frame frame;
  PlainText plainText;
  std::string identifier;  // application: 11 bytes (identifier and authentication code)
  Bytes data;              // comment or application data; raw: the bytes as they stand
};

struct File {
  std::string version = "89a";
  uint16_t width = 0, height = 0;
  Bytes globalTable;  // R, G, B triples, 2 to 256 of them, a power of two;
                      // empty: none
  int colourResolution = 8;
  bool sorted = false;
  uint8_t background = 0, aspect = 0;
  std::vector<Block> blocks;
  bool trailer = true;
};

// The bits of a colour table of count colours (its 3-bit size field + 1).
int TableBits(size_t count);
Bytes WriteFile(const File &file);

// A file of one frame covering the screen, with a global table of
// 2^bits grey levels.
File OneFrame(uint16_t width, uint16_t height, int bits, const Bytes &indices);
// Interlace order of a frame's rows: row numbers as they are stored.
std::vector<int> InterlaceOrder(int height);

}  // namespace gif_writer
