// Malformed headers of device-independent bitmaps and buffers too short
// for them: every call that reads one refuses it (0), with no crash, no
// sanitizer report, no bitmap left and, in sanitizer builds, no allocation
// larger than the input justifies.
#include <climits>
#include <functional>

#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/largest_allocation.h"

namespace dib_hostile_test {
using namespace platform;
using dib_bytes::Bytes;
using dib_bytes::Fields;
using gdi_test_kit::Canvas;
using DibHostileTest = gdi_test_kit::GdiTest;

// Nothing a refused call needs comes near this: the largest input is 16 KiB.
constexpr size_t kLargestJustified = 64 * 1024;

// One bad input for all the calls. `bitsSize` is the length the calls are told, and `block.size()`
// bounds the header and its table in the same way.
struct Hostile {
  const char *what;
  Bytes block;               // header block
  size_t bitsSize;           // bytes of rows given
  bool soundHeader = false;  // only the rows are short: a section, which takes none, is made
};

// Starts from a valid 4 x 2 image of 32 bits, whose rows take 4 * 4 * 2 = 32 bytes, so that the
// one change made is the reason for the refusal.
Bytes Info(std::function<void(Fields &)> change) {
  Fields f;
  change(f);
  return dib_bytes::InfoHeader(f);
}

// Adds grey entries of 4 bytes each, also after a 12-byte header, where an entry takes 3: ten of
// them give 40 bytes, still far below the 768 of a full 8-bit table.
Bytes WithTable(Bytes block, int entries) {
  for (int i = 0; i < entries; ++i) dib_bytes::Put32(block, 0x00808080);
  return block;
}

std::vector<Hostile> Cases() {
  // With a 40-byte header the three masks follow it, but this block ends at byte 40. The 108-byte
  // header below has room for its masks and leaves them zero.
  Bytes shortMasks = Info([](Fields &f) { f.compression = BI_BITFIELDS; });
  Bytes v4NoMasks = dib_bytes::InfoHeader(Fields{4, 2, 1, 32, BI_BITFIELDS, 0, 0, {0, 0, 0, 0}}, true);
  Bytes cut = Info([](Fields &) {});
  cut.resize(39);
  // The extra byte makes the block really 41 bytes long, so the refusal has to come from the size
  // itself and not from a short block.
  Bytes size41 = Info([](Fields &) {});
  dib_bytes::Set32(size41, 0, 41);
  size41.push_back(0);
  Bytes size0 = Info([](Fields &) {});
  dib_bytes::Set32(size0, 0, 0);
  // So near the top of 32 bits that adding 16 wraps to 0; a bounds check done by 32-bit addition
  // could let it through.
  Bytes bigSize = Info([](Fields &) {});
  dib_bytes::Set32(bigSize, 0, 0xFFFFFFF0);
  // Where a size matters, the rest of the input is large enough to leave one reason to refuse: 7
  // bits come with all 128 entries, and 64 bits with 4 * 2 * 8 = 64 bytes. The extreme sides aim
  // at arithmetic: INT32_MIN has no positive counterpart in 32 bits, and 60000 * 60000 is 3.6
  // billion pixels, past INT32_MAX. The overlapping masks share the bit 0x010000.
  return {
      {"rows one byte short", Info([](Fields &) {}), 31, true},
      {"no rows at all", Info([](Fields &) {}), 0, true},
      {"a 1000-row image one row short", Info([](Fields &f) { f.height = 1000; }), 16 * 999, true},
      {"negative width", Info([](Fields &f) { f.width = -4; }), 32},
      {"zero width", Info([](Fields &f) { f.width = 0; }), 32},
      {"zero height", Info([](Fields &f) { f.height = 0; }), 32},
      {"the most negative height", Info([](Fields &f) { f.height = INT32_MIN; }), 32},
      {"huge width", Info([](Fields &f) { f.width = INT32_MAX; }), 32},
      {"huge height, 1 bit", Info([](Fields &f) { f.height = -INT32_MAX, f.bitCount = 1; }), 32},
      {"sides within reach, pixels past them", Info([](Fields &f) { f.width = 60000, f.height = 60000; }), 32},
      {"bit count 0", Info([](Fields &f) { f.bitCount = 0; }), 32},
      {"bit count 2", WithTable(Info([](Fields &f) { f.bitCount = 2; }), 4), 32},
      {"bit count 7", WithTable(Info([](Fields &f) { f.bitCount = 7; }), 128), 32},
      {"bit count 64", Info([](Fields &f) { f.bitCount = 64; }), 64},
      {"two planes", Info([](Fields &f) { f.planes = 2; }), 32},
      {"257 colours of 8 bits", WithTable(Info([](Fields &f) { f.bitCount = 8, f.used = 257; }), 257), 32},
      {"3 colours of 1 bit", WithTable(Info([](Fields &f) { f.bitCount = 1, f.used = 3; }), 3), 32},
      {"a full table of 8 bits with 10 entries given", WithTable(Info([](Fields &f) { f.bitCount = 8; }), 10), 32},
      {"a table of 4 bits in a block cut short", WithTable(Info([](Fields &f) { f.bitCount = 4; }), 15), 32},
      {"RLE8", WithTable(Info([](Fields &f) { f.bitCount = 8, f.compression = BI_RLE8; }), 256), 32},
      {"RLE4", WithTable(Info([](Fields &f) { f.bitCount = 4, f.compression = BI_RLE4; }), 16), 32},
      {"JPEG", Info([](Fields &f) { f.bitCount = 0, f.compression = BI_JPEG; }), 32},
      {"PNG", Info([](Fields &f) { f.bitCount = 0, f.compression = BI_PNG; }), 32},
      {"PNG claiming 32 bits", Info([](Fields &f) { f.compression = BI_PNG; }), 32},
      {"bit fields at 24 bits", Info([](Fields &f) { f.bitCount = 24, f.compression = BI_BITFIELDS; }), 32},
      {"bit fields without their masks", shortMasks, 32},
      {"bit fields of zero masks", v4NoMasks, 32},
      {"overlapping masks",
       dib_bytes::InfoHeader(Fields{4, 2, 1, 32, BI_BITFIELDS, 0, 0, {0xFF0000, 0x01FF00, 0xFF, 0}}, true), 32},
      {"a mask with a gap",
       dib_bytes::InfoHeader(Fields{4, 2, 1, 32, BI_BITFIELDS, 0, 0, {0xF0F000, 0xFF00, 0xFF, 0}}, true), 32},
      {"a mask past 16 bits",
       dib_bytes::InfoHeader(Fields{4, 2, 1, 16, BI_BITFIELDS, 0, 0, {0x1F0000, 0x7E0, 0x1F, 0}}, true), 32},
      {"an image size smaller than the rows", Info([](Fields &f) { f.imageSize = 31; }), 32},
      {"a 12-byte header claiming 32 bits", dib_bytes::CoreHeader(4, 2, 32), 32},
      {"a 12-byte header claiming 16 bits", dib_bytes::CoreHeader(4, 2, 16), 32},
      {"a 12-byte header of zero height", dib_bytes::CoreHeader(4, 0, 24), 32},
      {"a 12-byte header with its table cut", WithTable(dib_bytes::CoreHeader(4, 2, 8), 10), 32},
      {"a header cut at 39 bytes", cut, 32},
      {"a header size of 41", size41, 32},
      {"a header size of 0", size0, 32},
      {"a header size past the block", bigSize, 32},
      {"three bytes", Bytes{40, 0, 0}, 32},
  };
}

// Gives each case to five calls in a row and checks their answers afterwards. The checks are
// EXPECTs, so one wrong answer neither hides the others nor skips the cleanup.
TEST_F(DibHostileTest, EveryCallRefusesEachMalformedHeaderOrBuffer) {
  const bool watched = largest_allocation::Watched();
  Canvas canvas(4, 2);
  const HBITMAP bitmap = HBITMAP(GetCurrentObject(canvas.dc(), OBJ_BITMAP));
  const std::vector<uint32_t> before = canvas.Pixels();
  for (Hostile &c : Cases()) {
    SCOPED_TRACE(c.what);
    // At least one byte is allocated so that data() points at real memory even with no rows. The
    // calls still get the true size, 0 in that case.
    Bytes bits(std::max<size_t>(c.bitsSize, 1), 0x5A);
    const auto *info = reinterpret_cast<const BITMAPINFO *>(c.block.data());
    // GetDIBits may write into the header it is given, so it gets a copy and the other calls keep
    // reading the untouched block.
    Bytes answer = c.block;
    // Starts as a non-null pointer, so the later check for null shows that the refused call
    // cleared it.
    void *sectionBits = &answer;
    // The buffers above are allocated before the watch starts and it stops before the checks, so
    // the test's own allocations in between do not count.
    largest_allocation::Start();
    const HBITMAP made =
        CreateDIBitmap(canvas.dc(), info, c.block.size(), CBM_INIT, bits.data(), c.bitsSize, DIB_RGB_COLORS);
    // Asks for 1000 lines so that the tallest sound image is wanted whole: it needs 16 * 1000
    // bytes and 16 * 999 are given. Asking for fewer lines could make that buffer long enough.
    const int set =
        SetDIBits(canvas.dc(), bitmap, 0, 1000, bits.data(), c.bitsSize, info, c.block.size(), DIB_RGB_COLORS);
    const int got = GetDIBits(canvas.dc(), bitmap, 0, 1000, bits.data(), c.bitsSize,
                              reinterpret_cast<BITMAPINFO *>(answer.data()), answer.size(), DIB_RGB_COLORS);
    const int drawn = StretchDIBits(canvas.dc(), 0, 0, 4, 2, 0, 0, 4, 2, bits.data(), c.bitsSize, info, c.block.size(),
                                    DIB_RGB_COLORS, SRCCOPY);
    // A sound header would make a section here, as no rows are passed. The 0 used instead also
    // keeps the cleanup below from deleting anything.
    const HBITMAP section =
        c.soundHeader ? 0 : CreateDIBSection(canvas.dc(), info, c.block.size(), DIB_RGB_COLORS, &sectionBits);
    const size_t largest = largest_allocation::Stop();
    EXPECT_EQ(made, 0u) << "CreateDIBitmap";
    EXPECT_EQ(set, 0) << "SetDIBits";
    EXPECT_EQ(got, 0) << "GetDIBits";
    EXPECT_EQ(drawn, 0) << "StretchDIBits";
    if (!c.soundHeader) {
      EXPECT_EQ(section, 0u) << "CreateDIBSection";
      EXPECT_EQ(sectionBits, nullptr);
    }
    EXPECT_EQ(canvas.Pixels(), before) << "a refused call draws nothing";
    if (watched) {
      EXPECT_LE(largest, kLargestJustified) << "largest allocation";
    }
    // Both handles are 0 when the calls refuse as expected; this frees a bitmap that was made
    // against expectation, before the next case runs.
    for (HBITMAP b : {made, section})
      if (b) DeleteObject(b);
  }
}
}  // namespace dib_hostile_test
