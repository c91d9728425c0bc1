// What the PNG tests share: a builder that writes a PNG chunk by chunk
// (lengths and CRCs computed here with zlib's crc32, independent of the
// engine), a scratch folder, and the engine brought up for its memory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/types.h"

namespace png_fixture {
using Bytes = std::vector<uInt8>;

inline const Bytes kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

inline void PutBE32(Bytes *out, uint32_t v) {
  out->insert(out->end(), {uInt8(v >> 24), uInt8(v >> 16), uInt8(v >> 8), uInt8(v)});
}

// A chunk: length, type, data, CRC of type and data.
inline Bytes Chunk(const char *type, const Bytes &data) {
  Bytes out;
  PutBE32(&out, uint32_t(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBE32(&out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
  return out;
}

inline Bytes Ihdr(uint32_t width, uint32_t height, uInt8 bitDepth, uInt8 colourType, uInt8 interlace = 0) {
  Bytes data;
  PutBE32(&data, width);
  PutBE32(&data, height);
  data.insert(data.end(), {bitDepth, colourType, 0, 0, interlace});
  return Chunk("IHDR", data);
}

// The signature and the chunks, in order.
inline Bytes Png(const std::vector<Bytes> &chunks) {
  Bytes out = kSignature;
  for (const Bytes &c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

// A folder of its own, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/zr-png-XXXXXX";
    folder_ = mkdtemp(name) ? name : "";
  }
  ~Scratch() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  std::string File(const std::string &name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

inline Bytes FileBytes(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytesToFile(const std::string &name, const Bytes &bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

class PngTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};
}  // namespace png_fixture
