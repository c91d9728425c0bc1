// Entry compression and expansion: the engine's compressor agrees byte for
// byte with the builder's, which is written from the stored form alone, and
// expansion restores every input, through memory and through a file.
#include <gtest/gtest.h>

#include <random>

#include "fixtures/vi_library_builder.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/vi_library.h"

namespace {

// Checks the compressed entry form from both sides. Inputs are packed by the engine, compared with
// the builder's separate packing and expanded again through a handle, a file or a recording sink.
// A packed entry is a four-byte big-endian length, a bitmap with one bit per input byte, and then
// the nonzero bytes in order. The remaining tests cover piece sizes, errors from readers and
// sinks, and damaged images.
class LibCompressTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
};

UHandle HandleOf(const Bytes &bytes) {
  UHandle h = nullptr;
  EXPECT_EQ(AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())), 0);
  return h;
}

// The result is copied out before both handles are disposed, so callers own plain bytes only.
Bytes Compress(const Bytes &input) {
  UHandle in = HandleOf(input);
  UHandle out = nullptr;
  EXPECT_EQ(CompressMem(in, &out), 0);
  Bytes result = HandleBytes(out);
  AZDisposeHandle(in);
  AZDisposeHandle(out);
  return result;
}

// Expands through a handle sink; the error in *err.
Bytes Expand(const Bytes &image, MgErr *err) {
  int32 length = 0;
  *err = LibCompressedLength(image.data(), int32(image.size()), &length);
  // Returns before anything is allocated, since the length of a refused image cannot size a
  // handle.
  if (*err != 0) return {};
  UHandle h = AZNewHandle(size_t(length));
  HandleEntrySink sink(h);
  *err = LibExpand(image.data(), int32(image.size()), &sink);
  // Taken even when expansion failed, so a caller must look at the error before trusting the
  // bytes.
  Bytes result = HandleBytes(h);
  AZDisposeHandle(h);
  return result;
}

Bytes Random(size_t n, int zeroPercent, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes bytes(n);
  // The nonzero branch gives 1 to 255, so zeroPercent 0 means no zero at all. The fixed seed
  // repeats the same bytes on every run.
  for (uint8_t &b : bytes) b = int(gen() % 100) < zeroPercent ? 0 : uint8_t(1 + gen() % 255);
  return bytes;
}

struct RoundTrip {
  const char *what;
  Bytes input;
};

std::vector<RoundTrip> RoundTrips() {
  // The sizes sit on and beside the borders of compression chunks and expansion pieces, and leave
  // part bitmap bytes, where a carry from one block to the next could go wrong.
  return {
      {"one zero byte", Bytes(1, 0)},
      {"one byte", Bytes(1, 7)},
      {"seven bytes, a part bitmap byte", Random(7, 50, 1)},
      {"a chunk less one", Random(kLibCompressChunk - 1, 60, 2)},
      {"exactly one chunk", Random(kLibCompressChunk, 60, 3)},
      {"a chunk and one byte", Random(kLibCompressChunk + 1, 60, 4)},
      {"a chunk and nine bytes, no zeros", Random(kLibCompressChunk + 9, 0, 5)},
      {"two chunks and three bytes", Random(2 * kLibCompressChunk + 3, 30, 6)},
      {"all zeros across chunks", Bytes(3 * kLibCompressChunk + 5, 0)},
      {"an expansion piece and three bytes", Random(kLibExpandPiece + 3, 80, 7)},
      {"exactly one expansion piece, no zeros", Random(kLibExpandPiece, 0, 8)},
  };
}

TEST_F(LibCompressTest, RoundTripsAgreeWithTheIndependentForm) {
  for (const RoundTrip &c : RoundTrips()) {
    SCOPED_TRACE(c.what);
    const Bytes packed = Compress(c.input);
    // The stored form has exactly one encoding.
    ASSERT_EQ(packed, LibCompress(c.input));
    size_t nonZero = 0;
    for (uint8_t b : c.input) nonZero += b != 0;
    // Seven input bytes, for example, take 4 for the length, (7 + 7) / 8 = 1 for the bitmap, and
    // one for each nonzero value.
    EXPECT_EQ(packed.size(), 4 + (c.input.size() + 7) / 8 + nonZero);
    MgErr err = -1;
    EXPECT_EQ(Expand(packed, &err), c.input);
    EXPECT_EQ(err, 0);
  }
}

// The lowest bit stands for the first byte: values at positions 0, 3 and 7 give 1 + 8 + 128 =
// 0x89.
TEST_F(LibCompressTest, KnownImages) {
  // Bitmap 0x89: bits 0, 3 and 7.
  EXPECT_EQ(Compress({0x41, 0, 0, 0x42, 0, 0, 0, 0x43}), Bytes({0, 0, 0, 8, 0x89, 0x41, 0x42, 0x43}));
  Bytes zeros = Compress(Bytes(100000, 0));
  // 100000 zeros need 100000 / 8 = 12500 bitmap bytes and no values.
  ASSERT_EQ(zeros.size(), 4u + 12500);
  EXPECT_EQ(GetBig32(zeros, 0), 100000u);
  EXPECT_EQ(std::count(zeros.begin() + 4, zeros.end(), 0), 12500);
  // An empty input is its length word alone, and expanding it is refused.
  const Bytes empty = Compress({});
  EXPECT_EQ(empty, Bytes(4, 0));
  MgErr err = 0;
  Expand(empty, &err);
  EXPECT_EQ(err, kErrNotResFile);
}

using LibExpandFileTest = RsrcTest;

TEST_F(LibExpandFileTest, ExpandsIntoAFile) {
  // 100 bytes more than one piece, so the file sink is used more than once.
  const Bytes input = Random(kLibExpandPiece + 100, 70, 9);
  const Bytes packed = LibCompress(input);
  File file = nullptr;
  ASSERT_EQ(FCreateAlways(&file, P("out.vi"), 0600, kAccessReadWrite, kDenyNone, nullptr), 0);
  {
    // The inner block ends the sink before the file it writes to is closed.
    FileEntrySink sink(file);
    EXPECT_EQ(LibExpand(packed.data(), int32(packed.size()), &sink), 0);
  }
  EXPECT_EQ(FMClose(file), 0);
  EXPECT_EQ(ReadBytes("out.vi"), input);
}

// Records what a sink is asked for; fails the given piece.
class CountingSink : public LibEntrySink {
 public:
  explicit CountingSink(int failAt = -1) : failAt_(failAt) {}
  MgErr Reserve(int32 size, uInt8 **buffer) override {
    // Refused before the size is recorded, so sizes counts only granted pieces. The default of -1
    // matches no count and never fails.
    if (int(sizes.size()) == failAt_) return kErrDiskFull;
    sizes.push_back(size);
    // Resizing may move the buffer, so the pointer handed out holds only until the next Reserve.
    buffer_.resize(size);
    *buffer = buffer_.data();
    return 0;
  }
  MgErr Commit(int32 size) override {
    out.insert(out.end(), buffer_.begin(), buffer_.begin() + size);
    return 0;
  }
  std::vector<int32> sizes;
  Bytes out;

 private:
  int failAt_;
  Bytes buffer_;
};

TEST_F(LibCompressTest, PiecesAndSinkErrors) {
  const Bytes input = Random(2 * kLibExpandPiece + 5, 50, 10);
  const Bytes packed = LibCompress(input);
  CountingSink whole;
  ASSERT_EQ(LibExpand(packed.data(), int32(packed.size()), &whole), 0);
  EXPECT_EQ(whole.sizes, std::vector<int32>({kLibExpandPiece, kLibExpandPiece, 5}));
  EXPECT_EQ(whole.out, input);
  // The sink's error ends the expansion.
  CountingSink failing(1);
  EXPECT_EQ(LibExpand(packed.data(), int32(packed.size()), &failing), kErrDiskFull);
  // With failAt 1 the first piece is granted and the second refused; a single size shows that
  // expansion did not ask again.
  EXPECT_EQ(failing.sizes.size(), 1u);
  // Stored entries are copied in 4096-byte pieces.
  CountingSink stored;
  ASSERT_EQ(LibCopyStored(input.data(), 9000, &stored), 0);
  // 9000 = 4096 + 4096 + 808.
  EXPECT_EQ(stored.sizes, std::vector<int32>({4096, 4096, 808}));
  EXPECT_EQ(stored.out, Bytes(input.begin(), input.begin() + 9000));
}

TEST_F(LibCompressTest, ReaderErrorEndsCompression) {
  int calls = 0;
  // Fails on the second call with 6, a value the compressor must pass on unchanged. The lambda
  // captures nothing, so its count travels through the context pointer.
  auto reader = [](void *context, uInt8 *, int32) -> MgErr { return ++*static_cast<int *>(context) == 2 ? 6 : 0; };
  // A made-up non-null value, so the null below proves that the failing call cleared the output.
  // It must never be used as a handle.
  UHandle out = reinterpret_cast<UHandle>(1);
  EXPECT_EQ(CompressStream(3 * kLibCompressChunk, reader, &calls, &out), 6);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(calls, 2);
}

// Malformed compressed entries: each is refused before the sink is asked
// for any room, so nothing is allocated for it.
struct HostileEntry {
  const char *what;
  Bytes image;
  MgErr err;
};

Bytes WithLength(uint32_t length, Bytes rest) {
  Bytes b(4, 0);
  PutBig32(b, 0, length);
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

TEST_F(LibCompressTest, HostileEntries) {
  // A length of 100 needs 13 bitmap bytes and finds 12. For 0xFFFFFFFF, adding 7 in 32 bits would
  // wrap to 6 and make the bitmap seem empty, while 0x80000000 turns negative as a signed number.
  // Bitmap 0x03 asks for two values and finds one.
  const HostileEntry cases[] = {
      {"empty", {}, kErrBadData},
      {"shorter than the length word", {0, 0, 1}, kErrBadData},
      {"length 0", WithLength(0, {0xFF, 1}), kErrNotResFile},
      {"bitmap past the end", WithLength(100, Bytes(12, 0)), kErrBadData},
      {"huge length", WithLength(0xFFFFFFFF, Bytes(64, 0)), kErrBadData},
      {"length just past the signed range", WithLength(0x80000000, Bytes(64, 0)), kErrBadData},
      {"largest length on a tiny entry", WithLength(0x7FFFFFFF, Bytes(64, 0)), kErrBadData},
      {"bitmap asks for a missing value", WithLength(8, {0x03, 0x41}), kErrBadData},
      {"all bits set, no values", WithLength(16, {0xFF, 0xFF}), kErrBadData},
  };
  for (const HostileEntry &c : cases) {
    SCOPED_TRACE(c.what);
    int32 length = -1;
    EXPECT_EQ(LibCompressedLength(c.image.data(), int32(c.image.size()), &length), c.err);
    // The length is set to 0 on failure, so a caller that sizes a buffer from it gets no wild
    // number.
    EXPECT_EQ(length, 0);
    CountingSink sink;
    EXPECT_EQ(LibExpand(c.image.data(), int32(c.image.size()), &sink), c.err);
    EXPECT_TRUE(sink.sizes.empty());
  }
}

TEST_F(LibCompressTest, BitsPastTheLengthAreIgnored) {
  // Length 3: the high five bits of the only bitmap byte lie outside.
  const Bytes image = WithLength(3, {0xFA, 0x11});
  MgErr err = -1;
  EXPECT_EQ(Expand(image, &err), Bytes({0, 0x11, 0}));
  EXPECT_EQ(err, 0);
}

}  // namespace
