// Malformed PNGs given to the memory reader: each is refused with its
// error, reads nothing past the block (which ends at an inaccessible page),
// and makes no allocation larger than its own few bytes justify.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "draw/codecs/png_codec.h"
#include "tests/draw/png_fixture.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/largest_allocation.h"

namespace {
using namespace png_fixture;

Bytes Deflated(const Bytes &rows) {
  Bytes out(compressBound(uLong(rows.size())));
  uLongf length = uLongf(out.size());
  EXPECT_EQ(compress(out.data(), &length, rows.data(), uLong(rows.size())), Z_OK);
  out.resize(length);
  return out;
}

// A sound 2 x 2 8-bit grey PNG, to damage.
const Bytes kRows = {0, 1, 2, 0, 3, 4};
Bytes GoodPng() { return Png({Ihdr(2, 2, 8, 0), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}); }

// The chunk with one CRC bit flipped.
Bytes BadCrc(Bytes chunk) {
  chunk.back() ^= 1;
  return chunk;
}

struct HostileCase {
  const char *what;
  Bytes png;
  MgErr err;
};

std::vector<HostileCase> Cases() {
  const Bytes good = GoodPng();
  Bytes cutDeflate = Deflated(kRows);
  cutDeflate.resize(cutDeflate.size() - 6);
  Bytes lengthPastEnd = good;
  lengthPastEnd[8 + 3] = 0x40;  // IHDR claims 64 bytes, then the rest
  Bytes hugeLength = good;
  hugeLength[8] = 0xFF;  // IHDR claims 0xFF00000D bytes
  // The data of a 2 x 2 image in two IDATs, the first ending inside row 2.
  const Bytes rows = Deflated(kRows);
  const Bytes firstPart(rows.begin(), rows.begin() + 4), secondPart(rows.begin() + 4, rows.end());
  // Row 2 with filter type 9, in a stream that ends inside that row.
  const Bytes cutBadRow = Deflated({0, 1, 2, 9, 3});
  // A 2 x 1 image whose row has filter type 7, its zlib header in one IDAT
  // and the rest in a second.
  const Bytes badRow = Deflated({7, 1, 2});
  const Bytes badRowHeader(badRow.begin(), badRow.begin() + 2), badRowRest(badRow.begin() + 2, badRow.end());
  return {
      {"no bytes", {}, kErrIO},
      {"signature only", kSignature, kErrIO},
      {"bad signature", Bytes{'X', 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0}, kErrIO},
      {"signature cut short", Bytes(kSignature.begin(), kSignature.begin() + 5), kErrIO},
      {"chunk length past the end", lengthPastEnd, kErrIO},
      {"chunk length near 4 GB", hugeLength, kErrIO},
      {"stream cut inside IDAT", Bytes(good.begin(), good.end() - 20), kErrIO},
      {"no IEND", Bytes(good.begin(), good.end() - 12), kErrIO},
      {"bad IHDR CRC", Png({BadCrc(Ihdr(2, 2, 8, 0)), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}), kErrIO},
      {"bad IDAT CRC", Png({Ihdr(2, 2, 8, 0), BadCrc(Chunk("IDAT", Deflated(kRows))), Chunk("IEND", {})}), kErrIO},
      {"bad PLTE CRC",
       Png({Ihdr(2, 2, 8, 3), BadCrc(Chunk("PLTE", {1, 2, 3})), Chunk("IDAT", Deflated({0, 0, 0, 0, 0, 0})),
            Chunk("IEND", {})}),
       kErrIO},
      {"width 0", Png({Ihdr(0, 2, 8, 0), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}), kErrIO},
      {"height 0", Png({Ihdr(2, 0, 8, 0), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}), kErrIO},
      {"width 2^31 - 1", Png({Ihdr(0x7FFFFFFF, 1, 8, 0), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}), kErrIO},
      {"30000 x 30000 rgba", Png({Ihdr(30000, 30000, 8, 6), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}),
       kErrIO},
      {"grey at 3 bits", Png({Ihdr(2, 2, 3, 0), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}), kErrIO},
      {"rgb at 4 bits", Png({Ihdr(2, 2, 4, 2), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}), kErrIO},
      {"indexed at 16 bits", Png({Ihdr(2, 2, 16, 3), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}), kErrIO},
      {"grey+alpha at 1 bit", Png({Ihdr(2, 2, 1, 4), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}), kErrIO},
      {"colour type 5", Png({Ihdr(2, 2, 8, 5), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}), kErrIO},
      {"deflate data cut short", Png({Ihdr(2, 2, 8, 0), Chunk("IDAT", cutDeflate), Chunk("IEND", {})}), kErrArg},
      {"too few rows inflated", Png({Ihdr(2, 3, 8, 0), Chunk("IDAT", Deflated(kRows)), Chunk("IEND", {})}), kErrArg},
      // libmng inflates the data as it reads and refuses these three itself.
      {"no IDAT", Png({Ihdr(2, 2, 8, 0), Chunk("IEND", {})}), kErrIO},
      {"no deflate stream", Png({Ihdr(2, 2, 8, 0), Chunk("IDAT", {1, 2, 3, 4}), Chunk("IEND", {})}), kErrIO},
      {"unknown row filter", Png({Ihdr(2, 2, 8, 0), Chunk("IDAT", Deflated({0, 1, 2, 9, 3, 4})), Chunk("IEND", {})}),
       kErrIO},
      // The reader keeps the IDATs' data from libmng and decodes it itself;
      // what libmng refused in that data is refused all the same.
      {"bad CRC of the second IDAT",
       Png({Ihdr(2, 2, 8, 0), Chunk("IDAT", firstPart), BadCrc(Chunk("IDAT", secondPart)), Chunk("IEND", {})}), kErrIO},
      {"unknown row filter in the second IDAT",
       Png({Ihdr(2, 1, 8, 0), Chunk("IDAT", badRowHeader), Chunk("IDAT", badRowRest), Chunk("IEND", {})}), kErrIO},
      {"unknown filter of a row the data never completes",
       Png({Ihdr(2, 2, 8, 0), Chunk("IDAT", cutBadRow), Chunk("IEND", {})}), kErrArg},
  };
}

TEST_F(PngTest, HostileTable) {
  const bool watched = largest_allocation::Watched();
  for (const HostileCase &c : Cases()) {
    // The block ends where an inaccessible page begins.
    GuardedBuffer block(c.png, c.png.size());
    int32 width = 0, height = 0, rowBytes = 0, count = 0;
    int16 depth = 0;
    Bytes pixels(64, 0);
    std::vector<DColor> colours(256);
    largest_allocation::Start();
    const MgErr err = PNGMemToZRImageData(c.png.empty() ? pixels.data() : block.data(), int32(c.png.size()), &width,
                                          &height, &depth, &rowBytes, pixels.data(), colours.data(), &count, true);
    const size_t largest = largest_allocation::Stop();
    EXPECT_EQ(err, c.err) << c.what;
    if (watched) {
      EXPECT_LT(largest, size_t(1) << 20) << c.what;
    }
    EXPECT_TRUE(block.SurroundingsUnchanged()) << c.what;
  }
}

// A preflight reads no pixels, yet refuses damaged image data as the read
// does, and passes data that is merely short.
TEST_F(PngTest, PreflightRefusesTheDamagedDataTheReadRefuses) {
  Bytes cutDeflate = Deflated(kRows);
  cutDeflate.resize(cutDeflate.size() - 6);
  const struct {
    const char *what;
    Bytes png;
    MgErr err;
    bool headerReported;  // a damaged chunk ends the read before the walk over the chunks
  } cases[] = {
      {"sound", GoodPng(), kErrNone, true},
      {"no deflate stream", Png({Ihdr(2, 2, 8, 0), Chunk("IDAT", {1, 2, 3, 4}), Chunk("IEND", {})}), kErrIO, true},
      {"unknown row filter", Png({Ihdr(2, 2, 8, 0), Chunk("IDAT", Deflated({0, 1, 2, 9, 3, 4})), Chunk("IEND", {})}),
       kErrIO, true},
      {"bad IDAT CRC", Png({Ihdr(2, 2, 8, 0), BadCrc(Chunk("IDAT", Deflated(kRows))), Chunk("IEND", {})}), kErrIO,
       false},
      {"deflate data cut short", Png({Ihdr(2, 2, 8, 0), Chunk("IDAT", cutDeflate), Chunk("IEND", {})}), kErrNone, true},
  };
  for (const auto &c : cases) {
    int32 width = 0, height = 0, rowBytes = 0, count = 0;
    int16 depth = 0;
    EXPECT_EQ(PNGMemToZRImageDataPreflight(c.png.data(), int32(c.png.size()), &width, &height, &depth, &rowBytes,
                                           &count, false),
              c.err)
        << c.what;
    EXPECT_EQ(width, c.headerReported ? 2 : 0) << c.what;
    EXPECT_EQ(depth, c.headerReported ? 8 : 0) << c.what;
  }
}

TEST_F(PngTest, NullBlockIsABadArgument) {
  int32 width = 0, height = 0, rowBytes = 0, count = 0;
  int16 depth = 0;
  EXPECT_EQ(PNGMemToZRImageDataPreflight(nullptr, 10, &width, &height, &depth, &rowBytes, &count, false), kErrArg);
  const Bytes good = GoodPng();
  EXPECT_EQ(PNGMemToZRImageData(good.data(), int32(good.size()), &width, &height, &depth, &rowBytes, nullptr, nullptr,
                                &count, false),
            kErrArg)
      << "pixels are needed unless preflighting";
}
}  // namespace
