/*
 * Turns a description of a GIF into its bytes. WriteFile puts out the header, the screen fields
 * and the global table, then walks the blocks in order; a frame's indices are reordered when
 * interlaced, compressed by LzwEncode and cut up by SubBlocks. The fields are written as given,
 * with hardly any checks, so a test can also describe a malformed file. PackCodes and raw blocks
 * go further and bypass the encoder or the block layout.
 */
#include "tests/support/gif_writer.h"

#include <algorithm>
#include <unordered_map>

namespace gif_writer {
namespace {

// Codes have at most 12 bits, so the highest entry is 4095.
constexpr int kTableSize = 4096;

// Codes packed least significant bit first.
class GifBitWriter {
 public:
  // New bits go above those still waiting, and whole bytes leave from the bottom: code 4 in 3
  // bits, then code 1 in 3 bits, wait as 001100 (0x0C).
  void Put(int code, int bits) {
    buffer_ |= uint64_t(code) << count_;
    count_ += bits;
    while (count_ >= 8) {
      out_.push_back(uint8_t(buffer_));
      buffer_ >>= 8;
      count_ -= 8;
    }
  }
  // Flushes a last partial byte, its unused high bits zero.
  Bytes Done() {
    if (count_ > 0) out_.push_back(uint8_t(buffer_));
    count_ = 0;
    buffer_ = 0;
    return out_;
  }

 private:
  Bytes out_;
  uint64_t buffer_ = 0;
  int count_ = 0;
};

void PutU16(Bytes &out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void PutData(Bytes &out, const Bytes &data) {
  const Bytes blocks = SubBlocks(data, 255);
  out.insert(out.end(), blocks.begin(), blocks.end());
}

}  // namespace

// Greedy LZW: prefix is the code of the longest string matched so far, and a code is emitted only
// when the next index does not extend it. The table maps a prefix code and an index to the code of
// the longer string. With minCodeSize 2, clear is 4, end is 5, the first new entry is 6 and codes
// start at 3 bits.
Bytes LzwEncode(const Bytes &indices, int minCodeSize, const LzwOptions &options) {
  const int clear = 1 << minCodeSize, end = clear + 1, firstFree = clear + 2;
  std::unordered_map<uint32_t, int> table;
  int nextCode = firstFree, codeSize = minCodeSize + 1, sinceClear = 0;
  GifBitWriter bits;
  auto reset = [&] {
    table.clear();
    nextCode = firstFree;
    codeSize = minCodeSize + 1;
    sinceClear = 0;
  };
  if (options.clearFirst) bits.Put(clear, codeSize);
  if (indices.empty()) {
    if (options.endCode) bits.Put(end, codeSize);
    return bits.Done();
  }
  int prefix = indices[0];
  // Emits a code; the decoder's table grows one code behind ours, so the
  // code size grows once the decoder's next free entry needs it.
  auto emit = [&](int code) {
    bits.Put(code, codeSize);
    ++sinceClear;
    // With minCodeSize 2, nextCode is 6, 7 and 8 at the first three codes, so those take 3 bits
    // and the fourth takes 4. The test comes before the new entry is added, which keeps the width
    // in step with the decoder.
    if (nextCode >= (1 << codeSize) && codeSize < 12) ++codeSize;
  };
  for (size_t i = 1; i < indices.size(); ++i) {
    const int c = indices[i];
    // An index fits in the low 8 bits, so no two pairs share a key.
    const uint32_t key = uint32_t(prefix) << 8 | uint32_t(c);
    auto found = table.find(key);
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    emit(prefix);
    if (nextCode < kTableSize) table.emplace(key, nextCode++);
    const bool full = nextCode == kTableSize && options.clearWhenFull;
    const bool due = options.clearEvery > 0 && sinceClear >= options.clearEvery;
    if (full || due) {
      // The clear code still goes out at the old width, as the decoder resets only after reading
      // it.
      bits.Put(clear, codeSize);
      reset();
    }
    // The index that broke the match starts the next string.
    prefix = c;
  }
  // The last match is still pending when the input ends.
  emit(prefix);
  if (options.endCode) bits.Put(end, codeSize);
  return bits.Done();
}

// Each code brings its own width, so a stream may break the encoder's rules on purpose.
Bytes PackCodes(const std::vector<std::pair<int, int>> &codes) {
  GifBitWriter bits;
  for (auto [code, size] : codes) bits.Put(code, size);
  return bits.Done();
}

// 600 bytes with blockSize 255 become blocks of 255, 255 and 90, then the 0. blockSize must be 1
// to 255: the size is stored in one byte, and 0 would never advance.
Bytes SubBlocks(const Bytes &data, int blockSize) {
  Bytes out;
  for (size_t at = 0; at < data.size();) {
    const size_t n = std::min(data.size() - at, size_t(blockSize));
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    at += n;
  }
  out.push_back(0);
  return out;
}

// Rounds up to a power of two and gives at least 1: 2 colours need 1 bit, 5 need 3.
int TableBits(size_t count) {
  int bits = 1;
  while ((size_t(1) << bits) < count) ++bits;
  return bits;
}

// Four passes; a height of 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
std::vector<int> InterlaceOrder(int height) {
  std::vector<int> rows;
  const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int row = start[pass]; row < height; row += step[pass]) rows.push_back(row);
  return rows;
}

Bytes WriteFile(const File &file) {
  Bytes out = {'G', 'I', 'F'};
  out.insert(out.end(), file.version.begin(), file.version.end());
  PutU16(out, file.width);
  PutU16(out, file.height);
  // Without a table 1 is used, which makes the size field below 0.
  const int globalBits = file.globalTable.empty() ? 1 : TableBits(file.globalTable.size() / 3);
  // An unsorted table of 256 colours at resolution 8 gives 0x80 | 0x70 | 7 = 0xF7.
  out.push_back(uint8_t((file.globalTable.empty() ? 0 : 0x80) | ((file.colourResolution - 1) & 7) << 4 |
                        (file.sorted ? 0x08 : 0) | (globalBits - 1)));
  out.push_back(file.background);
  out.push_back(file.aspect);
  out.insert(out.end(), file.globalTable.begin(), file.globalTable.end());

  for (const Block &block : file.blocks) {
    switch (block.kind) {
      case Block::kFrame: {
        const Frame &f = block.frame;
        if (f.hasControl) {
          const GraphicControl &c = f.control;
          out.insert(out.end(), {0x21, 0xF9, 0x04});
          out.push_back(uint8_t((c.disposal & 7) << 2 | (c.userInput ? 2 : 0) | (c.transparent ? 1 : 0)));
          PutU16(out, c.delay);
          out.push_back(c.transparentIndex);
          out.push_back(0);
        }
        out.push_back(0x2C);
        PutU16(out, f.left);
        PutU16(out, f.top);
        PutU16(out, f.width);
        PutU16(out, f.height);
        const int localBits = f.localTable.empty() ? 1 : TableBits(f.localTable.size() / 3);
        out.push_back(uint8_t((f.localTable.empty() ? 0 : 0x80) | (f.interlaced ? 0x40 : 0) | (f.sorted ? 0x20 : 0) |
                              (localBits - 1)));
        out.insert(out.end(), f.localTable.begin(), f.localTable.end());
        const int tableBits = f.localTable.empty() ? globalBits : localBits;
        // LZW data needs a minimum code size of 2 even for a two-colour table, whose indices take
        // 1 bit.
        const int m = f.minCodeSize ? f.minCodeSize : std::max(2, tableBits);
        out.push_back(uint8_t(m));
        Bytes stored;
        // The caller gives rows in display order, so they are rearranged here; indices must then
        // hold all width x height entries.
        if (f.interlaced) {
          for (int row : InterlaceOrder(f.height))
            stored.insert(stored.end(), f.indices.begin() + long(row) * f.width,
                          f.indices.begin() + long(row + 1) * f.width);
        } else {
          stored = f.indices;
        }
        const Bytes blocks = SubBlocks(LzwEncode(stored, m, f.lzw), f.blockSize);
        out.insert(out.end(), blocks.begin(), blocks.end());
        break;
      }
      case Block::kPlainText: {
        const PlainText &t = block.plainText;
        out.insert(out.end(), {0x21, 0x01, 0x0C});
        PutU16(out, t.left);
        PutU16(out, t.top);
        PutU16(out, t.gridWidth);
        PutU16(out, t.gridHeight);
        out.insert(out.end(), {t.cellWidth, t.cellHeight, t.foreground, t.background});
        PutData(out, Bytes(t.text.begin(), t.text.end()));
        break;
      }
      case Block::kComment:
        out.insert(out.end(), {0x21, 0xFE});
        PutData(out, block.data);
        break;
      case Block::kApplication:
        out.insert(out.end(), {0x21, 0xFF, 0x0B});
        // The block states a length of 11, so a shorter identifier is padded with zeros and a
        // longer one is cut.
        for (size_t i = 0; i < 11; ++i) out.push_back(i < block.identifier.size() ? uint8_t(block.identifier[i]) : 0);
        PutData(out, block.data);
        break;
      case Block::kRaw: out.insert(out.end(), block.data.begin(), block.data.end()); break;
    }
  }
  if (file.trailer) out.push_back(0x3B);
  return out;
}

File OneFrame(uint16_t width, uint16_t height, int bits, const Bytes &indices) {
  File file;
  file.width = width;
  file.height = height;
  const int count = 1 << bits;
  for (int i = 0; i < count; ++i) {
    // Spreads the levels from black to white: 2 bits give 0, 85, 170 and 255. The inner test
    // avoids dividing by zero when bits is 0.
    const uint8_t level = uint8_t(i * 255 / (count > 1 ? count - 1 : 1));
    file.globalTable.insert(file.globalTable.end(), {level, level, level});
  }
  Block block;
  block.frame.width = width;
  block.frame.height = height;
  block.frame.indices = indices;
  file.blocks.push_back(block);
  return file;
}

}  // namespace gif_writer
