// The libmng adapter: memory streams growing and shrinking by their rules,
// reads that never pass the end of a block, the canvas stored bottom-up,
// the chunk check in front of libmng, and the deflate of image rows (the
// output inflated again with zlib and compared with the rows).
#include "draw/codecs/mng_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/codecs/mng_stream_io.h"
#include "draw/codecs/png_chunk_check.h"
#include "manager/memory/memory_fault.h"
#include "tests/draw/mng_stream_builder.h"
#include "tests/files/file_manager/file_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"

namespace mng_stream_test {
using namespace mng_stream_builder;

UHandle HandleOf(const std::string &bytes) {
  UHandle h = AZNewHandle(bytes.size());
  if (h) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

std::string BytesOf(const void *data, int32 size) { return std::string(static_cast<const char *>(data), size_t(size)); }

class MNGStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
  void TearDown() override {
    if (handle_) {
      EXPECT_EQ(ZRMNGCleanup(&handle_), 0);
    }
  }
  ZRMNGUserData &User() { return *ZRMNGUser(handle_); }
  mng_handle handle_ = nullptr;
};

// -- Memory streams --

struct WriteStep {
  uint32_t count;
  int32 capacity, position;  // after the write
};

// A stream written into memory from nothing starts at 12000 bytes; a
// write that does not fit grows it by the write plus 6000; closing cuts it
// to the bytes written. The same for handles and pointer blocks.
TEST_F(MNGStreamTest, MemoryStreamsGrowByTheWritePlus6000AndCloseToTheBytesWritten) {
  const WriteStep steps[] = {
      {100, 12000, 100},
      {11900, 12000, 12000},         // exactly fills it: no growth
      {1, 12000 + 1 + 6000, 12001},  // one byte more: grows
      {5999, 18001, 18000},          // fits what is left
      {7000, 18001 + 7000 + 6000, 25000},
  };
  for (const int32 method : {kZRMNGHandleIO, kZRMNGPtrIO}) {
    SCOPED_TRACE(method);
    ASSERT_EQ(ZRMNGInitialize(&handle_, method), 0);
    using namespace mng_stream_io;
    const bool isHandle = method == kZRMNGHandleIO;
    User().mode = kZRMNGWriteMemory;
    ASSERT_TRUE(isHandle ? HandleOpen(handle_) : PtrOpen(handle_));
    EXPECT_EQ(User().capacity, 12000);
    EXPECT_EQ(User().position, 0);
    std::string written;
    for (const WriteStep &step : steps) {
      std::string bytes(step.count, '\0');
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(written.size() + i);
      mng_uint32 done = 0;
      ASSERT_TRUE(isHandle ? HandleWrite(handle_, bytes.data(), step.count, &done)
                           : PtrWrite(handle_, bytes.data(), step.count, &done));
      written += bytes;
      EXPECT_EQ(done, step.count);
      EXPECT_EQ(User().capacity, step.capacity) << step.count;
      EXPECT_EQ(User().position, step.position) << step.count;
    }
    ASSERT_TRUE(isHandle ? HandleClose(handle_) : PtrClose(handle_));
    EXPECT_EQ(User().capacity, 25000);
    const void *data = isHandle ? static_cast<const void *>(*static_cast<UHandle>(User().buffer)) : User().buffer;
    if (isHandle) {
      EXPECT_EQ(AZGetHandleSize(static_cast<UHandle>(User().buffer)), 25000);
    }
    EXPECT_EQ(BytesOf(data, 25000), written);
    if (isHandle) {
      (void)AZDisposeHandle(static_cast<UHandle>(User().buffer));
    } else {
      (void)AZDisposePtr(static_cast<UPtr>(User().buffer));
    }
    ASSERT_EQ(ZRMNGCleanup(&handle_), 0);
    EXPECT_EQ(handle_, nullptr);
  }
}

// Without memory a memory stream neither opens nor grows, and a failed
// write reports 0 bytes and leaves what was written.
TEST_F(MNGStreamTest, MemoryStreamsReportAllocationFailures) {
  using namespace mng_stream_io;
  for (const int32 method : {kZRMNGHandleIO, kZRMNGPtrIO}) {
    SCOPED_TRACE(method);
    ASSERT_EQ(ZRMNGInitialize(&handle_, method), 0);
    const bool isHandle = method == kZRMNGHandleIO;
    User().mode = kZRMNGWriteMemory;
    MemFaultArm(1);
    EXPECT_FALSE(isHandle ? HandleOpen(handle_) : PtrOpen(handle_));
    EXPECT_TRUE(MemFaultDisarm());
    EXPECT_EQ(User().buffer, nullptr);
    ASSERT_TRUE(isHandle ? HandleOpen(handle_) : PtrOpen(handle_));
    std::string bytes(12001, 'x');
    mng_uint32 done = 99;
    MemFaultArm(1);
    EXPECT_FALSE(isHandle ? HandleWrite(handle_, bytes.data(), 12001, &done)
                          : PtrWrite(handle_, bytes.data(), 12001, &done));
    EXPECT_TRUE(MemFaultDisarm());
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(User().capacity, 12000);
    EXPECT_EQ(User().position, 0);
    if (isHandle) {
      (void)AZDisposeHandle(static_cast<UHandle>(User().buffer));
    } else {
      (void)AZDisposePtr(static_cast<UPtr>(User().buffer));
    }
    ASSERT_EQ(ZRMNGCleanup(&handle_), 0);
  }
}

// A read asking for more than the block holds gets what is left, never
// the bytes past the block.
TEST_F(MNGStreamTest, MemoryReadsStopAtTheEndOfTheBlock) {
  using namespace mng_stream_io;
  const std::string data = "0123456789";
  struct Row {
    int32 position;
    uint32_t count;
    std::string got;
  } rows[] = {{0, 4, "0123"}, {6, 4, "6789"}, {8, 4, "89"}, {10, 4, ""}, {0, 0xFFFFFFFF, "0123456789"}};
  for (const int32 method : {kZRMNGHandleIO, kZRMNGPtrIO}) {
    ASSERT_EQ(ZRMNGInitialize(&handle_, method), 0);
    UHandle h = HandleOf(data);
    User().mode = kZRMNGRead;
    User().buffer = method == kZRMNGHandleIO ? static_cast<void *>(h) : static_cast<void *>(*h);
    User().capacity = 10;
    for (const Row &row : rows) {
      User().position = row.position;
      char buffer[16] = {};
      mng_uint32 read = 99;
      const mng_bool ok = method == kZRMNGHandleIO ? HandleRead(handle_, buffer, row.count, &read)
                                                   : PtrRead(handle_, buffer, row.count, &read);
      EXPECT_TRUE(ok);
      EXPECT_EQ(std::string(buffer, read), row.got) << method << " " << row.position << " " << row.count;
      EXPECT_EQ(User().position, row.position + int32(row.got.size()));
    }
    (void)AZDisposeHandle(h);
    ASSERT_EQ(ZRMNGCleanup(&handle_), 0);
  }
}

// A handle stream that was read leaves the caller's handle whole, even
// when libmng stops reading before its end.
TEST_F(MNGStreamTest, ReadingAHandleKeepsItsBytes) {
  const std::string stream = Png(1, 1, {0x11223344}) + "trailing bytes";
  UHandle h = HandleOf(stream);
  ASSERT_EQ(ZRMNGInitialize(&handle_, kZRMNGHandleIO), 0);
  EXPECT_EQ(ZRMNGReadFromHandle(handle_, h), 0);
  EXPECT_EQ(AZGetHandleSize(h), int32(stream.size()));
  EXPECT_EQ(BytesOf(*h, int32(stream.size())), stream);
  (void)AZDisposeHandle(h);
}

// An MNG written by libmng through a handle stream: the new handle holds
// exactly the bytes written, and reads back.
TEST_F(MNGStreamTest, WrittenStreamReadsBack) {
  ASSERT_EQ(ZRMNGInitialize(&handle_, kZRMNGHandleIO), 0);
  ASSERT_EQ(mng_create(handle_), 0);
  ASSERT_EQ(mng_putchunk_mhdr(handle_, 7, 5, 1000, 0, 0, 0, 1), 0);
  ASSERT_EQ(mng_putchunk_mend(handle_), 0);
  User().mode = kZRMNGWriteMemory;
  ASSERT_EQ(mng_write(handle_), 0);
  auto written = static_cast<UHandle>(User().buffer);
  ASSERT_NE(written, nullptr);
  // Signature, MHDR (12 + 28) and MEND (12).
  const std::string expected = kMNGSignature + Mhdr(7, 5, 1) + Chunk("MEND", "");
  EXPECT_EQ(User().capacity, int32(expected.size()));
  ASSERT_EQ(AZGetHandleSize(written), int32(expected.size()));
  EXPECT_EQ(BytesOf(*written, int32(expected.size())), expected);
  ASSERT_EQ(ZRMNGCleanup(&handle_), 0);

  ASSERT_EQ(ZRMNGInitialize(&handle_, kZRMNGHandleIO), 0);
  EXPECT_EQ(ZRMNGReadFromHandle(handle_, written), 0);
  EXPECT_EQ(mng_get_imagewidth(handle_), 7u);
  EXPECT_EQ(mng_get_imageheight(handle_), 5u);
  (void)AZDisposeHandle(written);
}

// An unknown stream kind installs no stream callbacks: the handle is
// made, and libmng itself refuses to read.
TEST_F(MNGStreamTest, UnknownIOMethodLeavesTheStreamUnset) {
  std::string log;
  for (const int32 method : {-1, 3, 7}) {
    log = CaptureDebugOutput([&] { ASSERT_EQ(ZRMNGInitialize(&handle_, method), 0); });
    EXPECT_NE(log.find("wrong I/O method"), std::string::npos) << log;
    EXPECT_NE(mng_read(handle_), 0) << method;
    ASSERT_EQ(ZRMNGCleanup(&handle_), 0);
  }
}

TEST_F(MNGStreamTest, MissingHandleOrDataGives2) {
  EXPECT_EQ(ZRMNGReadFromHandle(nullptr, nullptr), 2);
  EXPECT_EQ(ZRMNGReadFromFile(nullptr, nullptr), 2);
  EXPECT_EQ(ZRMNGCleanup(&handle_), 2);
  ASSERT_EQ(ZRMNGInitialize(&handle_, kZRMNGHandleIO), 0);
  EXPECT_EQ(ZRMNGReadFromHandle(handle_, nullptr), 2);
}

// -- The canvas --

// Image row 0 is the canvas's last row; each pixel is R, G, B, A as the
// image holds it.
TEST_F(MNGStreamTest, CanvasRowsRunBottomUp) {
  const Pixels pixels = {0xFF000001, 0x00FF0002,   // row 0
                         0x0000FF03, 0x10203004,   // row 1
                         0x50607080, 0x90A0B0FF};  // row 2
  UHandle h = HandleOf(Png(2, 3, pixels));
  ASSERT_EQ(ZRMNGInitialize(&handle_, kZRMNGHandleIO), 0);
  ASSERT_EQ(ZRMNGReadFromHandle(handle_, h), 0);
  User().canvasFlags = kZRMNGCanvasConverted;
  ASSERT_EQ(DrawMNG(handle_), 0);
  EXPECT_EQ(User().canvasFlags & kZRMNGCanvasConverted, 0u);  // refreshed
  ASSERT_NE(User().canvas, nullptr);
  EXPECT_EQ(User().canvasSize, 24);
  EXPECT_EQ(User().canvasRowBytes, 8);
  const uInt8 expected[24] = {
      0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xFF,  // buffer row 0: image row 2
      0x00, 0x00, 0xFF, 0x03, 0x10, 0x20, 0x30, 0x04,  // image row 1
      0xFF, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x00, 0x02,  // buffer row 2: image row 0
  };
  EXPECT_EQ(BytesOf(User().canvas, 24), BytesOf(expected, 24));
  (void)AZDisposeHandle(h);
}

// -- The chunk check --

struct StreamCase {
  const char *what;
  std::string bytes;
  MgErr result;
  int32 kind;
};

std::string Ihdr(uint32_t width, uint32_t height) {
  return Chunk("IHDR", Be32(width) + Be32(height) + std::string{8, 6, 0, 0, 0});
}

TEST(PNGChunkCheck, TableOfStreams) {
  const std::string png = Png(1, 1, {0xFFFFFFFF});
  std::string manyChunks = kPNGSignature + Ihdr(1, 1);
  for (int i = 0; i < kMaxStreamChunks; ++i) manyChunks += Chunk("tEXt", "");
  const StreamCase cases[] = {
      {"PNG", png, 0, kChunkStreamPNG},
      {"MNG", kMNGSignature + Mhdr(4, 4, 1) + Chunk("MEND", ""), 0, kChunkStreamMNG},
      {"JNG signature", std::string("\x8bJNG\r\n\x1a\n", 8) + Chunk("IEND", ""), 0, kChunkStreamJNG},
      {"signature alone", kPNGSignature, 0, kChunkStreamPNG},
      {"bytes after IEND", png + "\xFF\xFF\xFF", 0, kChunkStreamPNG},
      {"bytes after MEND", kMNGSignature + Chunk("MEND", "") + Be32(0xFFFFFFFF), 0, kChunkStreamMNG},
      {"bytes after an embedded IEND", kMNGSignature + Chunk("IEND", "") + "\xFF", 74, 0},
      {"empty", "", 74, 0},
      {"short signature", kPNGSignature.substr(0, 7), 74, 0},
      {"bad signature", "\x89PNG\r\n\x1a\x0b" + png.substr(8), 74, 0},
      {"GIF", "GIF89a" + std::string(20, '\0'), 74, 0},
      {"truncated chunk header", png.substr(0, 8 + 11), 74, 0},
      {"truncated CRC", png.substr(0, png.size() - 1), 74, 0},
      {"length past the end", kPNGSignature + Be32(100) + "IDAT" + std::string(50, '\0'), 74, 0},
      {"length 0xFFFFFFFF", kPNGSignature + Be32(0xFFFFFFFF) + "IDAT" + std::string(8, '\0'), 74, 0},
      {"IHDR too short", kPNGSignature + Chunk("IHDR", Be32(1)), 74, 0},
      {"IHDR width 0", kPNGSignature + Ihdr(0, 1), 74, 0},
      {"IHDR height 0", kPNGSignature + Ihdr(1, 0), 74, 0},
      {"IHDR side past the limit", kPNGSignature + Ihdr(kMaxImageSide + 1, 1), 74, 0},
      {"IHDR side at the limit", kPNGSignature + Ihdr(kMaxImageSide, 1), 0, kChunkStreamPNG},
      {"IHDR 2^31 x 2^31", kPNGSignature + Ihdr(0x80000000, 0x80000000), 74, 0},
      // 32768 x 32768 x 4 bytes is 4 GiB: within each side, past the buffer limit.
      {"IHDR area past the limit", kPNGSignature + Ihdr(kMaxImageSide, kMaxImageSide), 74, 0},
      {"MHDR huge", kMNGSignature + Mhdr(100000, 100000, 1), 74, 0},
      {"MHDR zero", kMNGSignature + Mhdr(0, 5, 1), 74, 0},
      {"IHDR inside an MNG", kMNGSignature + Mhdr(4, 4, 1) + Ihdr(1, 70000), 74, 0},
      // A BASI written out byte by byte: length 13, the type, width and
      // height, depth 8, RGBA, compression, filter, interlace, a CRC that
      // the check does not read.
      {"BASI 2 x 2", kMNGSignature + Mhdr(4, 4, 1) + std::string("\0\0\0\x0D" "BASI" "\0\0\0\x02" "\0\0\0\x02"
                                                                  "\x08\x06\0\0\0" "\0\0\0\0", 25),
       0, kChunkStreamMNG},
      {"BASI 218103808 wide and of zero height",
       kMNGSignature + Mhdr(4, 4, 1) + std::string("\0\0\0\x0D" "BASI" "\x0D\0\0\0" "\0\0\0\0"
                                                   "\x08\x06\0\0\0" "\0\0\0\0", 25),
       74, 0},
      // A DEFI of object 1 and a CLON of it into object 2 written out byte
      // by byte (length, type, the ids, a CRC the check does not read):
      // the clone is let by once an image filled object 1, refused before.
      {"CLON of object 1 after an image filled it",
       kMNGSignature + Mhdr(4, 4, 1) + std::string("\0\0\0\x02" "DEFI" "\0\x01" "\0\0\0\0", 14) + Ihdr(2, 2) +
           std::string("\0\0\0\x04" "CLON" "\0\x01" "\0\x02" "\0\0\0\0", 16),
       0, kChunkStreamMNG},
      // The same CLON with its clone type (the fifth byte): a partial clone
      // is let by, a renumbering and a type MNG does not define are refused.
      {"partial CLON of object 1 after an image filled it",
       kMNGSignature + Mhdr(4, 4, 1) + std::string("\0\0\0\x02" "DEFI" "\0\x01" "\0\0\0\0", 14) + Ihdr(2, 2) +
           std::string("\0\0\0\x05" "CLON" "\0\x01" "\0\x02" "\x01" "\0\0\0\0", 17),
       0, kChunkStreamMNG},
      {"renumbering CLON of object 1 after an image filled it",
       kMNGSignature + Mhdr(4, 4, 1) + std::string("\0\0\0\x02" "DEFI" "\0\x01" "\0\0\0\0", 14) + Ihdr(2, 2) +
           std::string("\0\0\0\x05" "CLON" "\0\x01" "\0\x02" "\x02" "\0\0\0\0", 17),
       74, 0},
      {"CLON of type 3 of object 1 after an image filled it",
       kMNGSignature + Mhdr(4, 4, 1) + std::string("\0\0\0\x02" "DEFI" "\0\x01" "\0\0\0\0", 14) + Ihdr(2, 2) +
           std::string("\0\0\0\x05" "CLON" "\0\x01" "\0\x02" "\x03" "\0\0\0\0", 17),
       74, 0},
      {"CLON of object 1 into object 0 after an image filled it",
       kMNGSignature + Mhdr(4, 4, 1) + std::string("\0\0\0\x02" "DEFI" "\0\x01" "\0\0\0\0", 14) + Ihdr(2, 2) +
           std::string("\0\0\0\x04" "CLON" "\0\x01" "\0\0" "\0\0\0\0", 16),
       74, 0},
      // A SHOW of objects 1 to 32767 (length 4, the two ids, a CRC the
      // check does not read), and the same range downwards.
      {"SHOW up to object 32767",
       kMNGSignature + Mhdr(4, 4, 1) + std::string("\0\0\0\x02" "DEFI" "\0\x01" "\0\0\0\0", 14) + Ihdr(2, 2) +
           std::string("\0\0\0\x04" "SHOW" "\0\x01" "\x7F\xFF" "\0\0\0\0", 16),
       74, 0},
      {"SHOW down from object 32767",
       kMNGSignature + Mhdr(4, 4, 1) + std::string("\0\0\0\x02" "DEFI" "\0\x01" "\0\0\0\0", 14) + Ihdr(2, 2) +
           std::string("\0\0\0\x04" "SHOW" "\x7F\xFF" "\0\x01" "\0\0\0\0", 16),
       0, kChunkStreamMNG},
      {"CLON of object 1 that no image filled",
       kMNGSignature + Mhdr(4, 4, 1) + std::string("\0\0\0\x02" "DEFI" "\0\x01" "\0\0\0\0", 14) +
           std::string("\0\0\0\x04" "CLON" "\0\x01" "\0\x02" "\0\0\0\0", 16),
       74, 0},
      {"JHDR huge", std::string("\x8bJNG\r\n\x1a\n", 8) + Chunk("JHDR", Be32(1) + Be32(0x7FFFFFFF)), 74, 0},
      {"most chunks", manyChunks.substr(0, manyChunks.size() - 12), 0, kChunkStreamPNG},
      {"one chunk too many", manyChunks, 74, 0},
  };
  for (const StreamCase &c : cases) {
    int32 kind = 0;
    EXPECT_EQ(CheckChunkStream(c.bytes.data(), c.bytes.size(), &kind), c.result) << c.what;
    EXPECT_EQ(kind, c.kind) << c.what;
  }
  EXPECT_EQ(CheckChunkStream(nullptr, 8, nullptr), 74);
}

// Rows at 4 bytes a pixel within 128 MiB, sides up to 32768.
TEST(PNGChunkCheck, PixelBufferLimits) {
  struct {
    uInt32 width, height, bytesPerPixel;
    bool fits;
  } rows[] = {
      {1, 1, 4, true},
      {0, 1, 4, false},
      {32768, 1024, 4, true},  // 128 MiB exactly
      {32768, 1025, 4, false},
      {32769, 1, 1, false},
      {8192, 4096, 4, true},
      {8192, 4097, 4, false},
      {0xFFFFFFFF, 0xFFFFFFFF, 4, false},
  };
  for (const auto &row : rows)
    EXPECT_EQ(PixelBufferFits(row.width, row.height, row.bytesPerPixel), row.fits)
        << row.width << " x " << row.height << " x " << row.bytesPerPixel;
}

// A stream the check refuses never reaches libmng.
TEST_F(MNGStreamTest, RefusedStreamsDoNotReachTheDecoder) {
  UHandle h = HandleOf(kMNGSignature + Mhdr(100000, 100000, 1) + Chunk("MEND", ""));
  ASSERT_EQ(ZRMNGInitialize(&handle_, kZRMNGHandleIO), 0);
  EXPECT_EQ(ZRMNGReadFromHandle(handle_, h), 74);
  EXPECT_EQ(User().position, 0);  // nothing was read
  EXPECT_EQ(mng_get_imagewidth(handle_), 0u);
  (void)AZDisposeHandle(h);
}

class MNGFileStreamTest : public FileTest {
 protected:
  void TearDown() override {
    if (handle_) {
      EXPECT_EQ(ZRMNGCleanup(&handle_), 0);
    }
    FileTest::TearDown();
  }
  mng_handle handle_ = nullptr;
};

TEST_F(MNGFileStreamTest, FilesAreCheckedThenRead) {
  Write("good.png", Png(3, 2, Pixels(6, 0x000000FF)));
  Write("huge.mng", kMNGSignature + Mhdr(1, 0x7FFFFFFF, 1) + Chunk("MEND", ""));
  Write("cut.png", Png(3, 2, Pixels(6, 0x000000FF)).substr(0, 40));
  struct {
    const char *name;
    MgErr result;
    uint32_t width;
  } rows[] = {{"good.png", 0, 3}, {"huge.mng", 74, 0}, {"cut.png", 74, 0}, {"absent.png", 7, 0}};
  for (const auto &row : rows) {
    ASSERT_EQ(ZRMNGInitialize(&handle_, kZRMNGFileIO), 0);
    EXPECT_EQ(ZRMNGReadFromFile(P(row.name), handle_), row.result) << row.name;
    EXPECT_EQ(mng_get_imagewidth(handle_), row.width) << row.name;
    EXPECT_EQ(ZRMNGUser(handle_)->file, nullptr) << row.name;  // closed again
    ASSERT_EQ(ZRMNGCleanup(&handle_), 0);
  }
}

// A file stream in create mode replaces the file with what libmng writes.
TEST_F(MNGFileStreamTest, CreateModeWritesTheFile) {
  Write("out.mng", std::string(500, 'z'));
  ASSERT_EQ(ZRMNGInitialize(&handle_, kZRMNGFileIO), 0);
  ZRMNGUser(handle_)->path = P("out.mng");
  ZRMNGUser(handle_)->mode = kZRMNGCreateFile;
  ASSERT_EQ(mng_create(handle_), 0);
  ASSERT_EQ(mng_putchunk_mhdr(handle_, 2, 3, 1000, 0, 0, 0, 1), 0);
  ASSERT_EQ(mng_putchunk_mend(handle_), 0);
  ASSERT_EQ(mng_write(handle_), 0);
  EXPECT_EQ(Read("out.mng"), kMNGSignature + Mhdr(2, 3, 1) + Chunk("MEND", ""));
}

// -- Row sizes and deflate --

TEST(PNGRowBytes, TableOfDepths) {
  struct {
    int32 depth, type, width;
    MgErr result;
    int32 rowBytes, stride;
  } rows[] = {
      {1, 0, 1, 0, 1, 2},    {1, 0, 16, 0, 2, 2},   {1, 3, 17, 0, 3, 4},   {1, 0, 9, 0, 2, 2},
      {2, 0, 5, 0, 2, 2},    {2, 3, 9, 0, 3, 4},    {4, 0, 3, 0, 2, 2},    {4, 3, 5, 0, 3, 4},
      {8, 0, 3, 0, 3, 4},    {8, 3, 4, 0, 4, 4},    {8, 2, 5, 0, 15, 15},  {16, 2, 5, 0, 15, 15},
      {8, 4, 5, 0, 20, 20},  {16, 6, 5, 0, 20, 20}, {8, 6, 1, 0, 4, 4},    {16, 0, 4, 1036, 0, 0},
      {4, 2, 4, 1036, 0, 0}, {3, 0, 4, 1036, 0, 0}, {8, 5, 4, 1036, 0, 0}, {8, 1, 4, 1036, 0, 0},
  };
  for (const auto &row : rows) {
    int32 rowBytes = 0, stride = 0;
    EXPECT_EQ(PNGRowBytes(row.depth, row.type, row.width, &rowBytes, &stride), row.result)
        << row.depth << "/" << row.type << "/" << row.width;
    EXPECT_EQ(rowBytes, row.rowBytes) << row.depth << "/" << row.type << "/" << row.width;
    EXPECT_EQ(stride, row.stride) << row.depth << "/" << row.type << "/" << row.width;
  }
}

// The whole of a zlib stream inflated: the bytes, and whether the stream
// ended exactly at the end of the data.
std::string InflateAll(const uInt8 *data, int32 length, bool *endedAtEnd) {
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  std::string out;
  z.next_in = const_cast<uInt8 *>(data);
  z.avail_in = uInt(length);
  int result = Z_OK;
  while (result == Z_OK) {
    char chunk[4096];
    z.next_out = reinterpret_cast<Bytef *>(chunk);
    z.avail_out = sizeof chunk;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  *endedAtEnd = result == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return out;
}

class MNGDeflateTest : public MNGStreamTest {
 protected:
  void SetUp() override {
    MNGStreamTest::SetUp();
    ASSERT_EQ(ZRMNGInitialize(&handle_, kZRMNGHandleIO), 0);
  }
  void TearDown() override {
    if (data_) (void)AZDisposePtr(data_);
    MNGStreamTest::TearDown();
  }
  UPtr data_ = nullptr;
  int32 length_ = 0, capacity_ = 0;
};

// 16-bit RGBA rows are 8 bytes a pixel in the data and the output, each
// after filter byte 0, though PNGRowBytes says 4 bytes a pixel.
TEST_F(MNGDeflateTest, SixteenBitRGBARowsAreWidthTimesEight) {
  std::vector<uInt8> pixels(2 * 3 * 8);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uInt8(i * 7 + 1);
  ASSERT_EQ(mng_zlib_compress_image(handle_, pixels.data(), 3, 2, 16, 6, 6, &data_, &length_, &capacity_), 0);
  bool ended = false;
  const std::string rows = InflateAll(data_, length_, &ended);
  EXPECT_TRUE(ended);
  const std::string expected =
      std::string(1, '\0') + BytesOf(pixels.data(), 24) + std::string(1, '\0') + BytesOf(pixels.data() + 24, 24);
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(capacity_, 8192);
}

// Rows of 8-bit grey are read a stride apart (padded to 16 bits) and
// written without the padding.
TEST_F(MNGDeflateTest, PaddedRowsLoseTheirPadding) {
  const uInt8 pixels[] = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE};  // width 3, stride 4
  ASSERT_EQ(mng_zlib_compress_image(handle_, pixels, 3, 2, 8, 0, -1, &data_, &length_, &capacity_), 0);
  bool ended = false;
  EXPECT_EQ(InflateAll(data_, length_, &ended), std::string("\0\1\2\3\0\4\5\6", 8));
  EXPECT_TRUE(ended);
}

// Output past 8192 bytes grows the buffer 8192 bytes at a time and is
// still one complete zlib stream.
TEST_F(MNGDeflateTest, LargeOutputGrowsInStepsOf8192) {
  const int32 width = 100, height = 100;  // 8-bit RGB: 300 bytes a row
  std::vector<uInt8> pixels(size_t(width * height * 3));
  uint32_t seed = 12345;
  for (uInt8 &b : pixels) b = uInt8((seed = seed * 1103515245 + 12345) >> 24);  // does not compress
  std::string log = CaptureDebugOutput([&] {
    ASSERT_EQ(mng_zlib_compress_image(handle_, pixels.data(), width, height, 8, 2, 9, &data_, &length_, &capacity_), 0);
  });
  EXPECT_GT(length_, 30000);
  EXPECT_EQ(capacity_ % 8192, 0);
  EXPECT_LT(capacity_ - length_, 8192);
  EXPECT_GE(capacity_, length_);
  EXPECT_NE(log.find("must resize zlib buffer"), std::string::npos);
  bool ended = false;
  const std::string rows = InflateAll(data_, length_, &ended);
  EXPECT_TRUE(ended);
  ASSERT_EQ(rows.size(), size_t(height * (1 + width * 3)));
  for (int32 y = 0; y < height; ++y) {
    EXPECT_EQ(rows[size_t(y * 301)], '\0');
    EXPECT_EQ(rows.substr(size_t(y * 301 + 1), 300), BytesOf(pixels.data() + y * 300, 300)) << y;
  }
}

TEST_F(MNGDeflateTest, FailuresLeaveNoOutput) {
  const uInt8 pixels[64] = {};
  struct {
    const char *what;
    int32 width, height, depth, type, level, fault;
    MgErr result;
  } rows[] = {
      {"bad depth", 2, 2, 16, 0, 6, 0, 1036},    {"bad type", 2, 2, 8, 5, 6, 0, 1036},
      {"no rows", 2, 0, 8, 0, 6, 0, 1},          {"no columns", 0, 2, 8, 0, 6, 0, 1},
      {"bad level", 2, 2, 8, 0, 12, 0, 5},       {"no row buffer", 2, 2, 8, 0, 6, 1, 1},
      {"no output buffer", 2, 2, 8, 0, 6, 2, 1},
  };
  for (const auto &row : rows) {
    data_ = reinterpret_cast<UPtr>(1);
    length_ = capacity_ = 7;
    if (row.fault) MemFaultArm(row.fault);
    EXPECT_EQ(mng_zlib_compress_image(handle_, pixels, row.width, row.height, row.depth, row.type, row.level, &data_,
                                      &length_, &capacity_),
              row.result)
        << row.what;
    if (row.fault) {
      EXPECT_TRUE(MemFaultDisarm()) << row.what;
    }
    EXPECT_EQ(data_, nullptr) << row.what;
    EXPECT_EQ(length_, 0) << row.what;
    EXPECT_EQ(capacity_, 0) << row.what;
  }
}
}  // namespace mng_stream_test
