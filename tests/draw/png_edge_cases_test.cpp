// The conversion's edge cases as tables: the engine form of small hand-made
// PNGs (every expected byte worked out here), the writer's depths read back,
// its refusals, and the path-text and handle forms.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "draw/codecs/image_codecs.h"
#include "draw/codecs/png_codec.h"
#include "tests/draw/png_fixture.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {
using namespace png_fixture;

// The image data of filtered rows, deflated by the test's zlib.
Bytes Idat(const Bytes &filteredRows) {
  // compressBound gives the worst-case size, so compress cannot run out of room. It then puts the
  // real length in place of the capacity, and the buffer is cut to that.
  Bytes out(compressBound(uLong(filteredRows.size())));
  uLongf length = uLongf(out.size());
  // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns Bytes.
  EXPECT_EQ(compress(out.data(), &length, filteredRows.data(), uLong(filteredRows.size())), Z_OK);
  out.resize(length);
  return Chunk("IDAT", out);
}

// The outcome of one read. err starts at -1 so that a result nobody filled in does not pass for
// success.
struct Read {
  MgErr err = -1;
  int32 width = 0, height = 0, rowBytes = 0, count = 0;
  int16 depth = 0;
  Bytes pixels;
  std::vector<DColor> colours;
};

// Reads a PNG from memory into buffers sized from its preflight.
Read ReadMem(const Bytes &png, bool padRows = false) {
  Read r;
  // The preflight fills in the dimensions, depth, row size and colour count, which the buffers
  // below are sized from. If it fails, pixels and colours stay empty.
  r.err = PNGMemToZRImageDataPreflight(png.data(), int32(png.size()), &r.width, &r.height, &r.depth, &r.rowBytes,
                                       &r.count, padRows);
  if (r.err) return r;
  // The 0xEE fill makes bytes the reader does not write, such as row padding, visible in the
  // expected values.
  r.pixels.assign(size_t(r.rowBytes) * r.height, 0xEE);
  // Indexed depths get exactly 1 << depth entries, 16 at depth 4. At 24 and 32 bits the table
  // stays empty and a null pointer is passed instead.
  r.colours.assign(r.depth <= 8 ? size_t(1) << r.depth : 0, 0xDEAD);
  r.err = PNGMemToZRImageData(png.data(), int32(png.size()), &r.width, &r.height, &r.depth, &r.rowBytes,
                              r.pixels.data(), r.colours.empty() ? nullptr : r.colours.data(), &r.count, padRows);
  return r;
}

using PngEdgeTest = PngTest;

// The 0 leading each Idat row is the PNG filter byte for no filtering. In the indexed case 0x90
// holds samples 2 and 1, which become the nibbles 0x21, and the second byte is padding that keeps
// 0xEE. A palette reports its own entry count, 3, while grey reports all its levels, 4 or 256.
TEST_F(PngEdgeTest, ReadTable) {
  struct ReadCase {
    const char *what;
    Bytes png;
    int16 depth;
    int32 rowBytes, count;
    Bytes pixels;
    std::vector<DColor> colours;  // the first entries of the table
  } cases[] = {
      // Samples 0, 1, 3 (00 01 11, packed 0x1C) as nibbles.
      {"2-bit grey reads at depth 4 with a four-step ramp",
       Png({Ihdr(3, 1, 2, 0), Idat({0, 0x1C}), Chunk("IEND", {})}),
       4,
       2,
       4,
       {0x01, 0x30},
       {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}},
      {"16-bit grey reads at depth 8, high bytes as indices",
       Png({Ihdr(2, 1, 16, 0), Idat({0, 0x12, 0x34, 0xFF, 0x00}), Chunk("IEND", {})}),
       8,
       2,
       256,
       {0x12, 0xFF},
       {0x000000, 0x010101, 0x020202}},
      {"rgba reads at depth 32 as A, R, G, B",
       Png({Ihdr(1, 1, 8, 6), Idat({0, 10, 20, 30, 40}), Chunk("IEND", {})}),
       32,
       4,
       0,
       {40, 10, 20, 30},
       {}},
      {"grey+alpha repeats the grey in R, G and B",
       Png({Ihdr(1, 1, 16, 4), Idat({0, 0xAB, 0xCD, 0x7F, 0x00}), Chunk("IEND", {})}),
       32,
       4,
       0,
       {0x7F, 0xAB, 0xAB, 0xAB},
       {}},
      {"2-bit indexed reads at depth 4 with its palette",
       Png({Ihdr(2, 1, 2, 3), Chunk("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9}), Idat({0, 0x90}), Chunk("IEND", {})}),
       4,
       2,
       3,
       {0x21, 0xEE},
       {0x010203, 0x040506, 0x070809}},
      // The row of 3 bytes is padded to 4; the pad byte is not written.
      {"odd 8-bit rows are made even when padded",
       Png({Ihdr(3, 1, 8, 0), Idat({0, 7, 8, 9}), Chunk("IEND", {})}),
       8,
       4,
       256,
       {7, 8, 9, 0xEE},
       {0x000000}},
  };
  for (const ReadCase &c : cases) {
    // Padding is on for the whole table, so a single row of two nibbles already takes 2 bytes.
    const Read r = ReadMem(c.png, true);
    // An ASSERT, since after a failed read the colour table may be empty and the loop below would
    // index past its end.
    ASSERT_EQ(r.err, kErrNone) << c.what;
    EXPECT_EQ(r.depth, c.depth) << c.what;
    EXPECT_EQ(r.rowBytes, c.rowBytes) << c.what;
    EXPECT_EQ(r.count, c.count) << c.what;
    EXPECT_EQ(r.pixels, c.pixels) << c.what;
    // Only the listed entries are compared. The grey ramps go on to 256 colours, of which the
    // table names the first few.
    for (size_t i = 0; i < c.colours.size(); i++) EXPECT_EQ(r.colours[i], c.colours[i]) << c.what << " entry " << i;
  }
}

TEST_F(PngEdgeTest, PaletteLargerThanTheDepthFillsOnlyTheTable) {
  // A 1-bit image with four palette entries: the caller's table holds two.
  const Bytes png =
      Png({Ihdr(8, 1, 1, 3), Chunk("PLTE", {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}), Idat({0, 0xA5}), Chunk("IEND", {})});
  // The rows are unpadded here, so eight 1-bit pixels take a single byte.
  const Read r = ReadMem(png);
  ASSERT_EQ(r.err, kErrNone);
  // The count is cut from the palette's 4 to the 2 that one bit can index. ReadMem's table has
  // exactly two entries, so writing all four would run past its end.
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.colours, (std::vector<DColor>{0x010101, 0x020202}));
  EXPECT_EQ(r.pixels, (Bytes{0xA5}));
}

TEST_F(PngEdgeTest, AnMngIsNoPng) {
  // Signature, MHDR (width 1, height 1, 1 tick a second, no layer, frame or
  // play-time counts, simplicity 1), MEND.
  Bytes mhdr;
  // Seven big-endian 32-bit fields make the 28 bytes of MHDR.
  for (uint32_t v : {1u, 1u, 1u, 0u, 0u, 0u, 1u}) PutBE32(&mhdr, v);
  // The signature is spelled out because Png() would put the PNG one in front. The two differ in
  // the first byte, 0x8A against 0x89, and in the letter M.
  Bytes mng = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes &c : {Chunk("MHDR", mhdr), Chunk("MEND", {})}) mng.insert(mng.end(), c.begin(), c.end());
  // ReadMem stops after the preflight here, so this is the preflight's own code. The file form
  // below has to return the same number.
  EXPECT_EQ(ReadMem(mng).err, 16);
  Scratch scratch;
  const std::string name = scratch.File("anim.mng");
  WriteBytesToFile(name, mng);
  int32 width = 0, height = 0, rowBytes = 0;
  int16 depth = 0;
  EXPECT_EQ(PNGToZRImagePreflight(name.c_str(), &width, &height, &depth, &rowBytes, false), 16);
}

// The writer's depths, each read back into rows padded to 16 bits (pad
// bytes the reader does not write keep the 0xEE they were filled with): 2
// bits come back at 4, 16-bit components as their high bytes.
TEST_F(PngEdgeTest, WrittenDepthsReadBack) {
  // The input rows are padded to even lengths as well: three 8-bit indices take 4 bytes, and the
  // padding 0 is not an index. At 2 bits 0x6C holds 1, 2, 3 and comes back as the nibbles 0x12
  // 0x30. 64-bit pixels carry alpha first and each component's high byte first, so 0x44, 0 reads
  // back as 0x44.
  struct WriteCase {
    const char *what;
    int32 width, height, depth;
    Bytes pixels;
    std::vector<DColor> colours;
    int16 readDepth;
    Bytes readPixels;
  } cases[] = {
      {"1 bit", 3, 2, 1, {0xA0, 0x00, 0x40, 0x00}, {0x000000, 0xFFFFFF}, 1, {0xA0, 0xEE, 0x40, 0xEE}},
      {"2 bits", 3, 1, 2, {0x6C, 0x00}, {1, 2, 3, 4}, 4, {0x12, 0x30}},
      {"4 bits", 3, 1, 4, {0x1F, 0x20}, std::vector<DColor>(16, 0x808080), 4, {0x1F, 0x20}},
      {"8 bits, odd width", 3, 2, 8, {1, 2, 0, 0, 3, 4, 5, 0}, {9, 8, 7, 6, 5, 4}, 8, {1, 2, 0, 0xEE, 3, 4, 5, 0xEE}},
      {"24 bits", 2, 1, 24, {1, 2, 3, 4, 5, 6}, {}, 24, {1, 2, 3, 4, 5, 6}},
      {"32 bits keep A, R, G, B", 1, 2, 32, {9, 1, 2, 3, 8, 4, 5, 6}, {}, 32, {9, 1, 2, 3, 8, 4, 5, 6}},
      {"48 bits", 1, 1, 48, {0x11, 0x01, 0x22, 0x02, 0x33, 0x03}, {}, 24, {0x11, 0x22, 0x33}},
      {"64 bits", 1, 1, 64, {0x44, 0, 0x11, 0, 0x22, 0, 0x33, 0}, {}, 32, {0x44, 0x11, 0x22, 0x33}},
  };
  for (const WriteCase &c : cases) {
    // The handle starts at 16 bytes, less than a PNG's signature and IHDR take, so the writer has
    // to grow it.
    UHandle out = AZNewHandle(16);
    ASSERT_NE(out, nullptr);
    int32 bytes = 0;
    ASSERT_EQ(ZRImageDataToPNGHandle(out, -1, c.width, c.height, c.depth, c.pixels.data(),
                                     c.colours.empty() ? nullptr : c.colours.data(), int32(c.colours.size()), &bytes),
              kErrNone)
        << c.what;
    // *out is read after the call because growing a handle can move its block. The bytes are
    // copied since the handle is disposed before they are read back.
    const Bytes png(*out, *out + bytes);
    (void)AZDisposeHandle(out);
    const Read r = ReadMem(png, true);
    ASSERT_EQ(r.err, kErrNone) << c.what;
    EXPECT_EQ(r.width, c.width) << c.what;
    EXPECT_EQ(r.height, c.height) << c.what;
    EXPECT_EQ(r.depth, c.readDepth) << c.what;
    EXPECT_EQ(r.pixels, c.readPixels) << c.what;
    // The 8-bit case writes 6 colours but the table read back has 256 entries, so only the written
    // ones are compared.
    for (size_t i = 0; i < c.colours.size(); i++) EXPECT_EQ(r.colours[i], c.colours[i]) << c.what << " entry " << i;
  }
}

// The pixels are 8 bits deep, which could hold 256 colours, but the palette written has to follow
// the count passed in.
TEST_F(PngEdgeTest, TwoColourExportWritesATwoEntryPalette) {
  UHandle out = AZNewHandle(16);
  ASSERT_NE(out, nullptr);
  const Bytes pixels = {0, 1, 1, 0};
  const DColor colours[2] = {0x102030, 0x405060};
  int32 bytes = 0;
  ASSERT_EQ(ZRImageDataToPNGHandle(out, -1, 4, 1, 8, pixels.data(), colours, 2, &bytes), kErrNone);
  const Bytes png(*out, *out + bytes);
  (void)AZDisposeHandle(out);
  // The PLTE chunk follows the signature and IHDR (8 + 25 bytes).
  const Bytes plte = Chunk("PLTE", {0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
  // The size is checked first so that the range compared below stays inside the buffer. The
  // expected chunk is 18 bytes: length, type, 6 data bytes and CRC.
  ASSERT_GE(png.size(), 33 + plte.size());
  // The comparison includes the chunk's length field, so a palette filled up to 256 entries would
  // fail even with the right first two colours.
  EXPECT_EQ(Bytes(png.begin() + 33, png.begin() + 33 + plte.size()), plte);
}

TEST_F(PngEdgeTest, WriterRefusals) {
  const Bytes pixels(64, 0);
  const DColor two[2] = {0, 0xFFFFFF};
  // There are more entries than the largest count passed, 257, so the pointer stays valid for the
  // count it comes with.
  const std::vector<DColor> many(300, 0);
  struct RefusalCase {
    const char *what;
    int32 width, height, depth;
    const DColor *colours;
    int32 count;
    MgErr err;
  } cases[] = {
      {"width 0", 0, 2, 24, nullptr, 0, kErrArg},
      {"height 0", 2, 0, 24, nullptr, 0, kErrArg},
      {"negative width", -2, 2, 24, nullptr, 0, kErrArg},
      {"indices without a table", 2, 2, 8, nullptr, 2, kErrArg},
      {"indices with no colours", 2, 2, 8, two, 0, kErrArg},
      {"more colours than the depth holds", 2, 2, 1, many.data(), 3, kErrArg},
      {"257 colours at depth 8", 2, 2, 8, many.data(), 257, kErrArg},
      {"depth 16", 2, 2, 16, nullptr, 0, kErrArg},
      {"depth 3", 2, 2, 3, two, 2, kErrArg},
      // 30000 x 30000 x 4 bytes pass the size limit (and nearly 32 bits);
      // the small buffer is never read.
      {"past the size limit", 30000, 30000, 32, nullptr, 0, kErrArg},
  };
  // The colour limit is 1 << depth: 3 exceeds the 2 of one bit, and 257 the 256 of eight. 30000 *
  // 30000 * 4 is 3,600,000,000, more than a signed 32-bit size can hold.
  for (const RefusalCase &c : cases) {
    UHandle out = AZNewHandle(16);
    int32 bytes = -1;
    EXPECT_EQ(ZRImageDataToPNGHandle(out, -1, c.width, c.height, c.depth, pixels.data(), c.colours, c.count, &bytes),
              c.err)
        << c.what;
    // A refusal leaves the byte count as the caller set it; it is not reset to 0.
    EXPECT_EQ(bytes, -1) << c.what;
    (void)AZDisposeHandle(out);
  }
}

TEST_F(PngEdgeTest, WidthZeroLeavesTheFileAlone) {
  Scratch scratch;
  const std::string kept = scratch.File("kept.png"), absent = scratch.File("absent.png");
  WriteBytesToFile(kept, {'k', 'e', 'e', 'p'});
  const Bytes pixels(16, 0);
  // The same refusal is tried on a file that exists and on one that does not, as opening for
  // writing would empty the first and create the second.
  for (const std::string &name : {kept, absent}) {
    Path path = nullptr;
    ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(name.c_str()), int32(name.size()), &path), kErrNone);
    // An EXPECT, so that a failure still reaches the path's disposal below.
    EXPECT_EQ(ZRImageDataToPNG(path, -1, 0, 2, 24, pixels.data(), nullptr, 0), kErrArg) << name;
    (void)FDisposePath(path);
  }
  // The old contents show that the arguments were refused before the file was opened for writing.
  EXPECT_EQ(FileBytes(kept), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST_F(PngEdgeTest, AnEmptyHandleReceivesTheImage) {
  // The stream would otherwise write into a handle of its own and leave
  // the caller's empty.
  UHandle out = AZNewHandle(0);
  ASSERT_NE(out, nullptr);
  const Bytes pixels = {1, 2, 3};
  int32 bytes = 0;
  ASSERT_EQ(ZRImageDataToPNGHandle(out, -1, 1, 1, 24, pixels.data(), nullptr, 0, &bytes), kErrNone);
  ASSERT_GT(bytes, 0);
  // The handle ends up exactly as long as the image, with no spare bytes from growing.
  EXPECT_EQ(AZGetHandleSize(out), bytes);
  // The rows are read unpadded, so one 24-bit pixel gives the same 3 bytes that went in; padding
  // would add a fourth.
  const Read r = ReadMem(Bytes(*out, *out + bytes));
  EXPECT_EQ(r.err, kErrNone);
  EXPECT_EQ(r.pixels, pixels);
  (void)AZDisposeHandle(out);
}

TEST_F(PngEdgeTest, PathTextForms) {
  Scratch scratch;
  const std::string name = scratch.File("text.png");
  const Bytes pixels = {0x80, 0x00};  // one set bit of two
  const DColor colours[2] = {0x000000, 0xFFFFFF};
  ASSERT_EQ(ZRImageToPNG(name.c_str(), -1, 2, 1, 1, pixels.data(), colours, 2), kErrNone);
  int32 width = 0, height = 0, rowBytes = 0;
  int16 depth = 0;
  ASSERT_EQ(PNGToZRImagePreflight(name.c_str(), &width, &height, &depth, &rowBytes, true), kErrNone);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(depth, 1);
  // Two 1-bit pixels fit in one byte, and padding rounds that up to 2, the size of the buffer
  // below.
  EXPECT_EQ(rowBytes, 2);
  Bytes read(2, 0xEE);
  std::vector<DColor> table(2, 0xDEAD);
  ASSERT_EQ(PNGToZRImage(name.c_str(), &width, &height, &depth, &rowBytes, read.data(), table.data(), true), kErrNone);
  // The second byte is padding, which the reader leaves at 0xEE although the writer was given 0x00
  // there.
  EXPECT_EQ(read, (Bytes{0x80, 0xEE}));
  EXPECT_EQ(table, (std::vector<DColor>{0x000000, 0xFFFFFF}));

  // Null text is a bad argument; a file that is not there cannot be read.
  EXPECT_EQ(ZRImageToPNG(nullptr, -1, 2, 1, 1, pixels.data(), colours, 2), kErrArg);
  EXPECT_EQ(PNGToZRImage(nullptr, &width, &height, &depth, &rowBytes, read.data(), table.data(), true), kErrArg);
  EXPECT_EQ(PNGToZRImagePreflight(nullptr, &width, &height, &depth, &rowBytes, true), kErrArg);
  EXPECT_EQ(PNGToZRImagePreflight(scratch.File("none.png").c_str(), &width, &height, &depth, &rowBytes, true), kErrIO);
}
}  // namespace
