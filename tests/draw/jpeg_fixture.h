// Tests of the JPEG conversion: a private folder for the files, paths to
// them, and libjpeg driven directly as the oracle that writes test files
// and decodes what the engine wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "draw/codecs/jpeg_codec.h"
#include "zr/path.h"

namespace jpeg_fixture {

using Bytes = std::vector<uint8_t>;

// How the oracle writes a file.
struct EncodeOptions {
  int quality = 90;
  bool progressive = false;
  bool arithmetic = false;
  bool grey = false;        // one grey component, from the R of each pixel
  bool cmyk = false;        // four components: C, M, Y from R, G, B and K 0
  bool fullChroma = false;  // every component at full resolution
};
// R, G, B rows of width * 3 bytes as a JPEG stream; empty on a libjpeg error.
Bytes OracleEncode(const Bytes &rgb, int width, int height, const EncodeOptions &options);

// A stream decoded by libjpeg to R, G, B rows (width * 3 bytes each), or
// with quantise to index rows (width bytes each) and the colours libjpeg
// chose for them, as 0x00RRGGBB.
struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  Bytes rows;
  std::vector<DColor> colours;
};
Decoded OracleDecode(const Bytes &stream, bool quantise);

// A path owned for the length of a test.
class OwnedPath {
 public:
  explicit OwnedPath(const std::string &text);
  ~OwnedPath() { FDestroyPath(&path_); }
  OwnedPath(const OwnedPath &) = delete;
  OwnedPath &operator=(const OwnedPath &) = delete;
  operator Path() const { return path_; }

 private:
  Path path_ = nullptr;
};

// What JPEGToZRImageData gave: its answer, the size it reported and the
// pixel buffer and colour table, sized by the preflight and filled with
// kUntouched beforehand (plus one row and 16 colours of it beyond, which
// must stay so).
constexpr uint8_t kUntouched = 0xEE;
constexpr DColor kUntouchedColour = 0x00EEEEEE;
struct EngineRead {
  int32 result = -1;
  int32 width = -1, height = -1;
  size_t stride = 0;
  Bytes pixels;
  std::vector<DColor> colours;
};
EngineRead ReadWithEngine(Path path, bool eightBit, bool padRows);

class JPEGTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string File(const std::string &name) const { return folder_ + "/" + name; }
  static void WriteBytes(const std::string &file, const Bytes &bytes);
  static Bytes ReadBytes(const std::string &file);
  static bool Exists(const std::string &file);

  std::string folder_;
};

}  // namespace jpeg_fixture
