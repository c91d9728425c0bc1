// The heap-image builder's bytes, pinned by hand from the stored heap format:
// the header words, block sizes with the padding bit, the free list and
// slivers. Every other stored-heap test stands on these bytes.
#include "fixtures/heap_image_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using heapimg::Builder;
using heapimg::Fields;

TEST(HeapImageBuilder, EmptyHeapIsTheHeaderAlone) {
  const Bytes image = Builder("FPHP").Flags(0x00010010).Build();
  const Bytes expected = {
      0x00, 0x01, 0x00, 0x10,  // flags
      'F',  'P',  'H',  'P',   // kind, never swapped
      0x00, 0x00, 0x00, 0x00,  // root
      0x00, 0x00, 0x00, 0x00,  // next
      0x00, 0x00, 0x00, 0x38,  // first = 56
      0x00, 0x00, 0x00, 0x38,  // firstCopy = 56
      0x00, 0x00, 0x00, 0x00,  // freeHead
      0x00, 0x00, 0x00, 0x00,  // scratch
      0x00, 0x00, 0x00, 0x37,  // last = 55
      0x00, 0x00, 0x00, 0x00,  // refs
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // words 40..52
  };
  EXPECT_EQ(image, expected);
}

// Object length -> block length and size word (bit 1: the rounding to 4
// added two bytes).
TEST(HeapImageBuilder, UsedBlockSizesFollowTheRounding) {
  struct Case {
    uint32_t length, block, sizeWord;
  } cases[] = {{0, 12, 0x0C}, {2, 16, 0x12}, {4, 16, 0x10}, {6, 20, 0x16}, {8, 20, 0x14}, {148, 160, 0xA0}};
  for (const Case &c : cases) {
    Builder b("DTHP");
    const uint32_t object = b.Object(7, 0, Bytes(c.length, 0xEE));
    const uint32_t next = b.Object(7, 0, {});
    const Bytes image = b.Build();
    SCOPED_TRACE(c.length);
    EXPECT_EQ(object, 56u + 12u);
    EXPECT_EQ(GetBig32(image, 56), c.sizeWord);
    EXPECT_EQ(next, 56 + c.block + 12);
    EXPECT_EQ(image.size(), 56u + c.block + 12u);
    // Length back from the size word, as a reader computes it.
    EXPECT_EQ((c.sizeWord & ~3u) - (c.sizeWord & 2) - 12, c.length);
  }
}

TEST(HeapImageBuilder, UsedBlockHoldsScratchClassBodyAndZeroPadding) {
  Builder b("FPHP");
  const uint32_t object = b.Object(126, 1, Fields().U16(0xA1B2).U32(0xC3D4E5F6).Data());
  const Bytes image = b.Root(object).Build();
  const Bytes block(image.begin() + 56, image.end());
  const Bytes expected = {
      0x00, 0x00, 0x00, 0x16,  // 20-byte block, bit 1: six bytes of object
      0x00, 0x00, 0x00, 0x01,  // scratch: load id 1
      0x00, 0x00, 0x00, 0x7E,  // class 126
      0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x00, 0x00,
  };
  EXPECT_EQ(block, expected);
  EXPECT_EQ(GetBig32(image, 8), 68u);
  EXPECT_EQ(GetBig32(image, 32), 75u);
}

TEST(HeapImageBuilder, FieldsAreBigEndian) {
  const Bytes data = Fields().U8(1).U16(0x0203).U32(0x04050607).I32(-2).Raw({9, 10}).Zeros(2).Data();
  const Bytes expected = {1, 2, 3, 4, 5, 6, 7, 0xFF, 0xFF, 0xFF, 0xFE, 9, 10, 0, 0};
  EXPECT_EQ(data, expected);
}

TEST(HeapImageBuilder, FreeBlocksChainInAscendingOrderAndSliversStayOff) {
  Builder b("FPHP");
  b.Object(6, 0, {});                  // 56..68
  const uint32_t first = b.Free(8);    // 68..76
  const uint32_t sliver = b.Sliver();  // 76..80
  b.Object(6, 0, Bytes(4, 0));         // 80..96
  const uint32_t second = b.Free(12);  // 96..108
  const Bytes image = b.Build();
  EXPECT_EQ(first, 68u);
  EXPECT_EQ(sliver, 76u);
  EXPECT_EQ(second, 96u);
  EXPECT_EQ(GetBig32(image, 24), 68u);  // freeHead
  EXPECT_EQ(GetBig32(image, 68), 9u);   // 8 | objFreeMask
  EXPECT_EQ(GetBig32(image, 72), 96u);  // link to the next free block
  EXPECT_EQ(GetBig32(image, 76), 5u);   // sliver
  EXPECT_EQ(GetBig32(image, 96), 13u);
  EXPECT_EQ(GetBig32(image, 100), 0u);  // end of the list
  EXPECT_EQ(GetBig32(image, 32), 107u);
  EXPECT_EQ(image.size(), 108u);
}

TEST(HeapImageBuilder, RefusesWhatTheFormatCannotHold) {
  Builder b("FPHP");
  EXPECT_THROW(b.Object(6, 0, Bytes(3, 0)), std::invalid_argument);
  EXPECT_THROW(b.Free(4), std::invalid_argument);
  EXPECT_THROW(b.Free(10), std::invalid_argument);
  EXPECT_THROW(Builder("FPH"), std::invalid_argument);
  EXPECT_EQ(b.Build().size(), 56u);  // nothing was added
}

}  // namespace
