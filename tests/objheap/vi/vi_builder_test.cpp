// The VI fixture tool's bytes, pinned by hand from the stored forms: link
// info (tags, padding, qualifier words, the empty flat path, reserved
// bytes), code blocks (header, patch list, relocation padding, trailer),
// settings and the panel and type heaps.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixtures/code_block_builder.h"
#include "fixtures/descriptor_builder.h"
#include "fixtures/link_info_builder.h"
#include "fixtures/vi_builder_heaps.h"
#include "fixtures/vi_builder_fixtures.h"
#include "fixtures/vi_builder_settings.h"

namespace {

using namespace vifix;

uint32_t Little32(const Bytes &b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

Bytes Slice(const Bytes &b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

TEST(LinkInfoBytes, EmptyFlatPath) {
  const Bytes expected = {'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 0, 0, 0};
  EXPECT_EQ(EmptyFlatPath(), expected);
}

TEST(LinkInfoBytes, SectionWithOneEntry) {
  LinkSection section{"ZRIN", "ab", {}, {}};
  section.entries.push_back({"VIDS", "c", {0x150}, {0x00, 0x04, 0x00, 0x03}});
  const Bytes expected = {
      0x00, 0x01, 'Z', 'R', 'I', 'N',       // public tag, class
      0x02, 'a', 'b', 0x00,                 // name: odd count, one pad byte
      0x00, 0x00,                           // public qualifier: no words
      0x00, 0x00, 0x00, 0x01,               // one entry
      0x00, 0x02, 'V', 'I', 'D', 'S',       // entry tag, class
      0x01, 'c',                            // name: even count, no pad
      0x00, 0x00, 0x00, 0x01,               // one offset
      0x00, 0x00, 0x01, 0x50,               // 336
      0x00, 0x01, 0x00, 0x03,               // I32 qualifier: W = 1 in place of size 4
      'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 0, 0, 0,  // the empty path
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // reserved
      0x00, 0x03,                           // end tag
  };
  EXPECT_EQ(LinkInfoBytes({section}), expected);
}

TEST(LinkInfoBytes, SubroutineSectionsHaveNoReservedBytesAndPathsArePadded) {
  LinkSection section{"ZRSB", "s", {}, {}};
  LinkEntry entry{"ZRSB", "t", {}, {}};
  entry.path = {'P', 'T', 'H', '0', 0, 0, 0, 7, 0, 1, 0, 1, 2, 'a', 'b'};  // relative "ab": odd length
  section.entries.push_back(entry);
  const Bytes block = LinkInfoBytes({section});
  const size_t path = 2 + 4 + 2 + 2 + 4 + 2 + 4 + 2 + 4 + 2;
  EXPECT_EQ(Slice(block, path, 15), entry.path);
  EXPECT_EQ(block[path + 15], 0);                 // pad to even
  EXPECT_EQ(Slice(block, path + 16, 2), Bytes({0x00, 0x03}));  // end tag follows at once
  EXPECT_EQ(block.size(), path + 18);
}

TEST(LinkInfoBytes, SectionsFollowOneAnother) {
  const Bytes block = LinkInfoBytes({{"ZRIN", "v", {}, {}}, {"FPHP", "v", {}, {}}});
  ASSERT_EQ(block.size(), 32u);
  EXPECT_EQ(Slice(block, 14, 2), Bytes({0x00, 0x03}));
  EXPECT_EQ(Slice(block, 16, 6), Bytes({0x00, 0x01, 'F', 'P', 'H', 'P'}));
}

TEST(LinkInfoBytes, RefusesWhatTheFormCannotHold) {
  EXPECT_THROW(LinkInfoBytes({{"ZRI", "v", {}, {}}}), std::invalid_argument);
  EXPECT_THROW(LinkInfoBytes({{"ZRIN", std::string(256, 'v'), {}, {}}}), std::invalid_argument);
  LinkSection odd{"ZRIN", "v", {}, {}};
  odd.entries.push_back({"ZRIN", "w", {}, {0x00, 0x05, 0x00}});
  EXPECT_THROW(LinkInfoBytes({odd}), std::invalid_argument);
}

TEST(CodeBlock, HeaderPatchListAndTrailer) {
  CodeBuilder code;
  code.Label("init").Emit({0xC3}).Label("clump").Emit({0xE8}).Routine(5).Relocated("clump").Emit({0xC3});
  const Bytes block = code.Initialiser("init").Build();
  const Bytes expected = {
      0x20, 0x00, 0x00, 0x00, 'i', '3', '8', '6',  // initialiser at 32, platform
      0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // patch list at 48, self 0
      0x00, 0x00, 0x00, 0x00, 'c', 'o', 'd', 'e',  // word 4 zero, entry tag
      0x00, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00,  // VI 0, trailer at 80
      0xC3, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x21, 0x00,  // code: the relocated word holds 33
      0x00, 0x00, 0xC3, 0x00, 0x00, 0x00, 0x00, 0x00,  // ... padded to 48
      0x22, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,  // routine entry {34, slot 5}
      0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // relocation: base 1, -1
      0x01, 0x00, 0x01, 0x00, 0x26, 0x00, 0x00, 0x00,  // 1 page, 1 offset: 38; w = 3, padded
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // terminating entry
      'C', 'O', 'D', 'E', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // trailer: tag, VI, table, map
      0x50, 0x00, 0x00, 0x00,                        // its own offset
  };
  EXPECT_EQ(block, expected);
}

TEST(CodeBlock, WithoutPatchesThereIsNoPatchList) {
  const Bytes block = ReturnZeroCode().Build();
  ASSERT_EQ(block.size(), 60u);  // 32 + 6 bytes of code + 2 padding + 20
  EXPECT_EQ(Little32(block, kCodeInitialiserWord), 32u);
  EXPECT_EQ(Little32(block, kCodePatchListWord), 0u);
  EXPECT_EQ(Little32(block, kCodeTrailerWord), 40u);
  EXPECT_EQ(Little32(block, 56), 40u);
  EXPECT_EQ(ReturnZeroCode().LabelOffset("clump"), 35u);
}

// w = 1 + the sum over pages of (1 + n) u16 words, padded to 8 + 8 ceil(w / 4).
TEST(CodeBlock, RelocationBlocksArePaddedToWholeEntries) {
  struct Case {
    std::vector<uint32_t> offsets;
    uint32_t codeEnd;
    size_t size;
  } cases[] = {
      {{40}, 100, 16},                      // w = 3
      {{40, 44}, 100, 16},                  // w = 4
      {{40, 44, 48}, 100, 24},              // w = 5
      {{8, 65536 + 4}, 65536 + 100, 24},    // two pages: w = 5
      {{8}, 3 * 65536, 24},                 // three pages, two empty: w = 5
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.offsets.size());
    const Bytes block = RelocationBlock(c.offsets, c.codeEnd);
    EXPECT_EQ(block.size(), c.size);
  }
  const Bytes twoPages = RelocationBlock({65536 + 4, 8}, 65536 + 100);
  const Bytes expected = {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x01, 0x00,
                          0x08, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(twoPages, expected);
}

TEST(CodeBlock, RefusesSlotsOutsideTheTableAndUnplacedLabels) {
  EXPECT_THROW(CodeBuilder().Routine(777).Build(), std::invalid_argument);
  EXPECT_THROW(CodeBuilder().Routine(-1).Build(), std::invalid_argument);
  EXPECT_NO_THROW(CodeBuilder().Routine(776).Build());
  EXPECT_THROW(CodeBuilder().Relocated("nowhere").Build(), std::invalid_argument);
  EXPECT_THROW(CodeBuilder().Initialiser("nowhere").Build(), std::invalid_argument);
}

TEST(CodeBlock, Slot631Clump) {
  const Bytes block = Slot631Code().Build();
  EXPECT_EQ(Slot631Code().LabelOffset("clump"), 35u);
  const Bytes code = {
      0x31, 0xC0, 0xC3,                          // init
      0xE8, 0, 0, 0, 0,                          // call rel32 (slot 631)
      0x89, 0x85, 0x50, 0x01, 0x00, 0x00,        // mov [ebp + 336], eax
      0xB9, 0, 0, 0, 0,                          // mov ecx, imm32 (slot 631)
      0xFF, 0xD1,                                // call ecx
      0x89, 0x85, 0x54, 0x01, 0x00, 0x00,        // mov [ebp + 340], eax
      0xC7, 0x85, 0x58, 0x01, 0x00, 0x00, 0x23, 0x00, 0x00, 0x00,  // mov [ebp + 344], clump
      0x31, 0xC0, 0xC3,                          // return 0
  };
  EXPECT_EQ(Slice(block, 32, code.size()), code);
  EXPECT_EQ(Little32(block, kCodePatchListWord), 72u);
  const Bytes patches = {
      0x24, 0x00, 0x00, 0x00, 0x77, 0x02, 0x00, 0x00,  // {36, 631}
      0x2F, 0x00, 0x00, 0x00, 0x77, 0x02, 0x00, 0x00,  // {47, 631}
      0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
      0x01, 0x00, 0x01, 0x00, 0x41, 0x00, 0x00, 0x00,  // the word at 65
      0, 0, 0, 0, 0, 0, 0, 0,
  };
  EXPECT_EQ(Slice(block, 72, patches.size()), patches);
  EXPECT_EQ(Little32(block, kCodeTrailerWord), 112u);
  EXPECT_EQ(block.size(), 132u);
}

TEST(VISettingsBytes, CurrentFormFieldsSitAtTheirOffsets) {
  VISettings s;
  s.viFlags = 0x01020304;
  s.presence = 0x03;
  s.instrState = 0x2000;
  s.kind = 4;
  s.execSystem = -1;
  s.signature = {0xA, 0xB, 0xC};
  s.savedRegion = 0xFFFF;
  const Bytes b = ZRSRBytes(s);
  ASSERT_EQ(b.size(), 96u);
  EXPECT_EQ(Slice(b, 0, 8), Bytes({0x07, 0x15, 0x80, 0x01, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(b[17], 0x03);
  EXPECT_EQ(Slice(b, 24, 16), Bytes({0, 0, 0x20, 0, 0, 0, 0, 1, 0, 1, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(GetBig32(b, 48), 0xCu);
  EXPECT_EQ(GetBig32(b, 68), 1u);
  EXPECT_EQ(Slice(b, 76, 2), Bytes({0xFF, 0xFF}));
}

TEST(VISettingsBytes, OlderFormOfAnyLength) {
  VISettings s;
  s.viWord1 = 0x1234;
  s.presence = kHasCode;
  s.kind = 6;
  const Bytes full = OldZRINBytes(s);
  ASSERT_EQ(full.size(), 476u);
  EXPECT_EQ(GetBig32(full, 16), 1u);
  EXPECT_EQ(GetBig32(full, 28), 0u);
  EXPECT_EQ(Slice(full, 44, 2), Bytes({0x12, 0x34}));
  EXPECT_EQ(Slice(full, 90, 2), Bytes({0x00, 0x06}));
  EXPECT_EQ(GetBig32(full, 96), kTestEngineVersion);
  EXPECT_EQ(GetBig32(full, 404), 0xFFFFFFFFu);
  EXPECT_EQ(GetBig32(full, 412), 1u);
  // Shorter resources are the same bytes cut off; longer ones zero-extended.
  EXPECT_EQ(OldZRINBytes(s, 45), Slice(full, 0, 45));
  const Bytes longer = OldZRINBytes(s, 500);
  EXPECT_EQ(Slice(longer, 0, 476), full);
  EXPECT_EQ(Slice(longer, 476, 24), Bytes(24, 0));
}

TEST(VIHeaps, FrontPanelHeap) {
  const Bytes image = FrontPanelHeap(1);
  ASSERT_EQ(image.size(), 304u);
  EXPECT_EQ(Slice(image, 4, 8), Bytes({'F', 'P', 'H', 'P', 0, 0, 0, 68}));     // root at 68
  EXPECT_EQ(Slice(image, 56, 12), Bytes({0, 0, 0, 0xA0, 0, 0, 0, 0, 0, 0, 0, 126}));
  EXPECT_EQ(GetBig32(image, 68), 228u);                                        // top object
  EXPECT_EQ(Slice(image, 216, 12), Bytes({0, 0, 0, 0x58, 0, 0, 0, 1, 0, 0, 0, 76}));  // load id 1
  EXPECT_EQ(GetBig32(image, 32), 303u);
}

TEST(VIHeaps, TypeHeapWithOneI32) {
  const Bytes image = TypeHeap({tdb::Scalar(0x03).Stored()});
  ASSERT_EQ(image.size(), 252u);
  EXPECT_EQ(Slice(image, 4, 4), Bytes({'D', 'T', 'H', 'P'}));
  EXPECT_EQ(GetBig32(image, 68 + 8), 244u);  // the type list
  EXPECT_EQ(Slice(image, 216, 16), Bytes({0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 131, 0x00, 0x04, 0x00, 0x03}));
  EXPECT_EQ(Slice(image, 232, 20), Bytes({0, 0, 0, 0x14, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 228}));
}

}  // namespace
